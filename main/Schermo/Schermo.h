#pragma once
// The screen-helper session: the panel's bubbles, the guided task the server is running, the busy flag,
// the armed target and the marks, and the step loop that sends a picture of the primary screen and the
// labels of the user's application with the user's text, then applies the answer.
#include "Core/Singleton.h"
#include "Platform/Await.h"
#include "Platform/Clic.h"
#include "Platform/Desktop.h"
#include "Platform/Http.h"
#include "Schermo/Passo.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

// "lumetto.schermo": screen-help steps that fail and answers dropped unread. Quiet by default.
Q_DECLARE_LOGGING_CATEGORY(lumettoSchermo)

class QQmlEngine;
class QJSEngine;
class QQuickWindow;
class QTimer;
class QWindow;
class Disegno;

// One bubble of the panel.
struct VoceSchermo {
    QUuid id = QUuid::createUuid();
    qint64 at = 0;
    bool mia = false; // the user's own text
    QString testo;
};

class Schermo : public QObject, public Singleton<Schermo> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QVariantList voci READ vociList NOTIFY vociChanged)
    Q_PROPERTY(QVariant sessione READ sessioneValue NOTIFY sessioneChanged)
    Q_PROPERTY(bool occupato READ occupato NOTIFY occupatoChanged)
    Q_PROPERTY(bool aperto READ aperto NOTIFY apertoChanged)
    Q_PROPERTY(qint64 apertoDa READ apertoDa NOTIFY apertoChanged)
    Q_PROPERTY(QVariantList segni READ segniList NOTIFY segniChanged)
    Q_PROPERTY(bool smisto READ smisto NOTIFY smistoChanged)

public:
    // What the session needs of the desktop and of the chat; the application's come from make().
    struct Parti {
        QString chatServer;                                         // the fallback base address
        std::shared_ptr<Desktop> desktop;                           // nothing outside X11
        std::shared_ptr<AccessibleWords> words;                     // may be nothing
        std::function<QCoro::Task<std::optional<QString>>()> umano; // the shared human check
        bool finestre = false;                                      // shows the panel and the overlay
        std::shared_ptr<Clic> clic;                                 // presses anywhere; may be nothing
        bool wayland = waylandSession(); // other applications are out of reach: no step can see them
    };
    explicit Schermo(Parti parti, QObject *parent = nullptr);
    ~Schermo() override;
    // The human check the session waits on when the server asks for one (the application hands it the
    // chat's shared check).
    void setUmano(std::function<QCoro::Task<std::optional<QString>>()> ask) {
        m_parti.umano = std::move(ask);
    }

    // --- fields
    const QList<VoceSchermo> &voci() const { return m_voci; }
    const std::optional<QString> &sessione() const { return m_sessione; }
    bool occupato() const { return m_occupato; }
    bool aperto() const { return m_aperto; }
    qint64 apertoDa() const { return m_apertoDa; }
    const std::optional<Riquadro> &bersaglio() const { return m_bersaglio; }
    const QList<Segno> &segni() const { return m_segni; }
    bool smisto() const { return m_smisto > 0; }
    // The most recently active window of another application.
    const std::optional<AppWindow> &ultimaApp() const { return m_ultimaApp; }

    // The base address of both requests: LUMETTO_SCHERMO when set (even empty), else the chat server.
    // Read for every request.
    QString server() const;

    // Start hook, once: follows the active window, watches presses anywhere on the screen and turns the
    // accessibility bus on.
    void avvia();
    bool avviato() const { return m_avviato; }

    // The panel: shown, and closed (which cancels a running step and clears the target and the marks).
    Q_INVOKABLE void apri();
    Q_INVOKABLE void chiudi();
    // Opens the panel on a fresh guided task started from `testo` (a lesson hands one over).
    Q_INVOKABLE void chiedi(const QString &testo);

    // The panel's drag handle: pressed, the pointer moved, released. Only such a drag saves the position.
    Q_INVOKABLE void trascina();
    Q_INVOKABLE void segui();
    Q_INVOKABLE void lascia();
    bool trascinando() const { return m_trascina; }
    // The drag is the window manager's (not the handle's own following of the pointer).
    bool trascinaSistema() const { return m_trascina && m_sistema; }
    // Where the panel's top-left corner goes: the saved spot, else 22 % down the visible area with the
    // left edge 240 left of its middle; a saved spot off every screen is pulled into the visible area.
    static QPoint posto(std::optional<QPointF> salvato, const QRect &visibile, const QList<QRect> &schermi,
                        const QSize &dimensione);
    QQuickWindow *pannello() const;
    Disegno *overlay() const;
    QWindow *principale() const; // the window the last opening hid
    // A press anywhere at `posizione` (root-window pixels): presses on our own windows do not count,
    // presses through the overlay do.
    void premuto(QPoint posizione);

    // One step with the text, unless the panel is closed or a step runs; true when it started.
    Q_INVOKABLE bool passo(const QString &testo);
    // Forgets the guided task: no session id, no target, no marks.
    Q_INVOKABLE void nuova();
    // A mouse-down in another application at `pointer` (global, logical pixels): a hit in the widened
    // target sends "fatto" after a short pause.
    void cliccato(QPointF pointer);
    // Where a typed text went: nowhere (empty), a step that started, a step refused (panel closed or a
    // step running), or the chat, which the caller sends it to.
    enum class Esito { Vuoto, Passo, Rifiutato, Chat };
    // Routes a text: the next step, a new guided task, or the chat.
    QCoro::Task<Esito> smista(QString testo);

    // --- the two requests
    // The step endpoint: the reply (status and body) or a transport failure.
    QCoro::Task<Http::Reply> manda(QJsonObject body);
    // The routing endpoint: true for a request about the screen, false for the chat, nothing when there
    // is no usable answer.
    QCoro::Task<std::optional<bool>> serveSchermo(QString testo);

    // The picture of the primary screen without this process's windows: the Base64 JPEG and the
    // screen's width-to-height ratio; or the text of the bubble that says why there is none.
    struct Foto {
        QString base64;
        double aspetto = 0;
    };
    std::variant<Foto, QString> cattura();
    // The primary screen in root-window pixels, the space of the picture and of the labels.
    static QRect primario();

    static constexpr std::chrono::milliseconds stepTimeout{90000};
    static constexpr std::chrono::milliseconds routeTimeout{8000};
    static constexpr auto stepPath = "/api/schermo";
    // Pauses: after handing the focus back, for the screen to redraw without our windows (when a
    // picture cannot leave them out by itself), and before the automatic "fatto". Tests may shorten them.
    std::chrono::milliseconds pausaFuoco{300};
    std::chrono::milliseconds pausaFoto{200};
    std::chrono::milliseconds pausaFatto{1200};

signals:
    void vociChanged();
    void sessioneChanged();
    void occupatoChanged();
    void apertoChanged();
    void segniChanged();
    void smistoChanged();

private:
    friend Singleton<Schermo>;
    static Schermo *make();

    QCoro::Task<> step(QString testo, QPointer<CancelToken> token);
    // Applies a 200 reply; false when it does not read as an answer.
    bool applica(const Passo &passo);
    void fallisci(const QPointer<CancelToken> &token, const QString &bubble);
    void aggiungi(bool mia, const QString &testo);
    void setSessione(std::optional<QString> s);
    void setOccupato(bool v);
    void setSegni(QList<Segno> s);
    void mostraFinestre();
    void nascondiFinestre();
    void creaPannello();
    void sagoma();    // the overlay's kind (shaped without a compositor) and visibility
    void impila();    // the overlay under the panel, above everything else
    void angoli();    // the panel's rounded corners without a compositor
    void nascondiPerFoto(bool nascondi); // our windows out of the picture when it cannot leave them out
    void mosso();  // the panel moved
    void guarda(); // a look at the pointer during a drag
    void salva();

    QVariantList vociList() const;
    QVariant sessioneValue() const;
    QVariantList segniList() const;

    Parti m_parti;
    QList<VoceSchermo> m_voci;
    std::optional<QString> m_sessione;
    bool m_occupato = false;
    bool m_aperto = false;
    qint64 m_apertoDa = 0;
    std::optional<Riquadro> m_bersaglio;
    QList<Segno> m_segni;
    int m_smisto = 0;
    std::optional<AppWindow> m_ultimaApp;
    bool m_avviato = false;
    QPointer<CancelToken> m_passoTask; // the running step's cancellation
    QPointer<Disegno> m_overlay;
    bool m_ciecoDetto = false; // the user has been told that the controls' names are out of reach
    QPointer<QQuickWindow> m_pannello;
    QPointer<QWindow> m_principale; // the window the last opening hid
    QPoint m_cima;                  // the panel's top-left corner
    bool m_trascina = false;        // a drag by the handle is under way
    bool m_sistema = false;         // the window manager moves the window for it
    QPoint m_presa, m_cimaPresa;    // where the pointer and the panel were when it began
    QTimer *m_guarda = nullptr;     // follows the pointer and the button while the drag lasts
    QElapsedTimer m_fermo;          // since when the pointer is away and the window still where it was
};
