#pragma once
// The screen-helper session: the panel's bubbles, the guided task the server is running, the busy flag,
// the armed target and the marks, and the step loop that sends a picture of the primary screen and the
// labels of the user's application with the user's text, then applies the answer.
#include "Core/Singleton.h"
#include "Platform/Await.h"
#include "Platform/Desktop.h"
#include "Platform/Http.h"
#include "Schermo/Passo.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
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

class QQmlEngine;
class QJSEngine;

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
    };
    explicit Schermo(Parti parti, QObject *parent = nullptr);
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

    // Start hook, once: follows the active window and turns the accessibility bus on.
    void avvia();
    bool avviato() const { return m_avviato; }

    // The panel: shown, and closed (which cancels a running step and clears the target and the marks).
    Q_INVOKABLE void apri();
    Q_INVOKABLE void chiudi();

    // One step with the text, unless the panel is closed or a step runs.
    Q_INVOKABLE void passo(const QString &testo);
    // Forgets the guided task: no session id, no target, no marks.
    Q_INVOKABLE void nuova();
    // A mouse-down in another application at `pointer` (global, logical pixels): a hit in the widened
    // target sends "fatto" after a short pause.
    void cliccato(QPointF pointer);
    // Where a typed text goes: the next step, a new guided task, or the chat (through allaChat).
    Q_INVOKABLE void instrada(const QString &testo);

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
    // Pauses: after handing the focus back, and before the automatic "fatto". Tests may shorten them.
    std::chrono::milliseconds pausaFuoco{300};
    std::chrono::milliseconds pausaFatto{1200};

signals:
    void vociChanged();
    void sessioneChanged();
    void occupatoChanged();
    void apertoChanged();
    void segniChanged();
    void smistoChanged();
    // A typed text that is not about the screen: App sends it to the chat.
    void allaChat(const QString &testo);

private:
    friend Singleton<Schermo>;
    static Schermo *make();

    QCoro::Task<> step(QString testo, QPointer<CancelToken> token);
    QCoro::Task<> route(QString testo);
    // Applies a 200 reply; false when it does not read as an answer.
    bool applica(const Passo &passo);
    void fallisci(const QPointer<CancelToken> &token, const QString &bubble);
    void aggiungi(bool mia, const QString &testo);
    void setSessione(std::optional<QString> s);
    void setOccupato(bool v);
    void setSegni(QList<Segno> s);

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
};
