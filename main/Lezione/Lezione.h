#pragma once
// The lesson session: everything a lesson is made of (the conversation, the elements and panels from the
// lesson server, the waiting state, the busy text, the drawing sheet `Tratti`) and the lesson server's
// address for the whole application. The lesson screen draws nothing but these fields.
//
// Every request carries the lesson generation it started in: `nuova`, `chiedi` and `riapri` begin a new
// one, and whatever an older request brings back is dropped, its busy text with it. Busy texts are held,
// not overwritten: each runner holds its own and lets it go, and `occupato` shows the newest one held.
#include "Core/Singleton.h"
#include "Lezione/Bolle.h"
#include "Lezione/ErroreLab.h"
#include "Lezione/Taccuino.h"
#include "Lezione/Tratti.h"
#include "board/Lavagna.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

// "lumetto.lezione": lesson requests that fail and answers dropped unread. Quiet by default.
Q_DECLARE_LOGGING_CATEGORY(lumettoLezione)

class Lezione : public QObject, public Singleton<Lezione> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString lab READ lab CONSTANT)
    Q_PROPERTY(bool acceso READ acceso NOTIFY accesoChanged)
    Q_PROPERTY(Bolle *bolle READ bolle CONSTANT)
    // The board's panels: the laid-out panels followed by the memory sheets, with `vistiFino` and `punta`.
    Q_PROPERTY(Vignette *tavola READ tavola CONSTANT)
    // No panels yet (memory sheets do not count): the board shows its placeholder.
    Q_PROPERTY(bool lavagnaVuota READ lavagnaVuota NOTIFY vignetteChanged)
    Q_PROPERTY(int vistiFino READ vistiFino NOTIFY vistiFinoChanged)
    Q_PROPERTY(QStringList punta READ punta NOTIFY puntaChanged)
    Q_PROPERTY(Attesa attesa READ attesa NOTIFY attesaChanged)
    Q_PROPERTY(QString modo READ modoTesto NOTIFY modoChanged)             // "" when none
    Q_PROPERTY(QString occupato READ occupatoTesto NOTIFY occupatoChanged) // "" when not busy
    Q_PROPERTY(bool impegnata READ impegnata NOTIFY occupatoChanged)
    Q_PROPERTY(QString avanzamento READ avanzamento NOTIFY avanzamentoChanged)
    Q_PROPERTY(QString id READ idTesto NOTIFY idChanged) // "" when none
    Q_PROPERTY(QString domanda READ domanda NOTIFY domandaChanged)
    // The drawing sheet: the board's `mano`.
    Q_PROPERTY(Tratti *tratti READ tratti CONSTANT)
    // The chips of the waiting state (labels in the interface language; `azione(i)` runs one).
    Q_PROPERTY(QStringList azioni READ etichette NOTIFY azioniChanged)
    Q_PROPERTY(QString segnaposto READ segnaposto NOTIFY azioniChanged)
    // The save button shows: a lesson with elements that did not come from the notebook.
    Q_PROPERTY(bool salvabile READ salvabile NOTIFY salvabileChanged)

public:
    // What the lesson waits for: a question, the yes or no to a proposed one, the first reply (`Attende`),
    // the next step, an answer, a drawing, or a new lesson after the end. A reply names it ("attesa"); a
    // word the app does not know is `Altro`, which offers no chips and takes any text as a turn.
    enum class Attesa { Domanda, Conferma, Attende, Avanti, Risposta, Disegno, Fine, Altro };
    Q_ENUM(Attesa)
    static Attesa attesaDi(const QString &parola);

    // A session on the given lesson server address. The application uses shared(); tests make their own.
    explicit Lezione(QString lab, QObject *parent = nullptr);

    // The address chain, evaluated once when the shared session is made: LUMETTO_LAB, the "lab" default,
    // LUMETTO_SERVER, the "server" default, the chat server's built-in address. A present but empty
    // value counts as set.
    static QString configuredLab();

    // --- what the session is given
    using Dormi = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // The pauses of the probe and of the paced lines; the default suspends on a monotonic clock.
    void setDormi(Dormi dormi) { m_dormi = std::move(dormi); }
    void setTaccuino(Taccuino taccuino) { m_taccuino = std::move(taccuino); }
    // Off-screen picture of panels framed to a width with a margin on a white ground; `foto` the lines
    // drawn instead of the session's. A null image when it could not be made.
    using Fotografo = std::function<QImage(const std::vector<Vignetta> &, double larghezza, double margine,
                                           std::optional<std::vector<Linea>> foto)>;
    void setFotografo(Fotografo f) { m_fotografo = std::move(f); }
    // Where the check line goes (standard output by default).
    void setStampa(std::function<void(const QString &)> stampa) { m_stampa = std::move(stampa); }
    // The time-out of every lesson request.
    std::chrono::milliseconds tempoMassimo{std::chrono::seconds(300)};
    // The private folder of the last-panel dump.
    static QString cartellaUltima();
    static QString fileUltima() { return cartellaUltima() + QStringLiteral("/lumetto-ultima-vignetta.json"); }

    // --- fields
    const QString &lab() const { return m_lab; }
    bool acceso() const { return m_acceso; }
    Bolle *bolle() { return &m_bolle; }
    const QList<Battuta> &battute() const { return m_bolle.righe(); }
    const std::vector<El> &elementi() const { return m_elementi; }
    QJsonArray elementiJson() const;
    const std::vector<Vignetta> &vignette() const { return m_vignette; }
    const std::vector<Vignetta> &fogli() const { return m_fogli; }
    Vignette *tavola() { return &m_tavola; }
    bool lavagnaVuota() const { return m_vignette.empty(); }
    int vistiFino() const { return m_vistiFino; }
    const QStringList &punta() const { return m_punta; }
    Attesa attesa() const { return m_attesa; }
    const std::optional<QString> &modo() const { return m_modo; }
    QString modoTesto() const { return m_modo.value_or(QString()); }
    std::optional<QString> occupato() const;
    QString occupatoTesto() const { return occupato().value_or(QString()); }
    bool impegnata() const { return !m_impegni.isEmpty(); }
    const QString &avanzamento() const { return m_avanzamento; }
    const std::optional<QString> &id() const { return m_id; }
    QString idTesto() const { return m_id.value_or(QString()); }
    const QString &domanda() const { return m_domanda; }
    Tratti *tratti() { return &m_tratti; }
    bool salvabile() const;
    // A lesson is under way: it waits for something other than a question, the yes or no to a proposed
    // one, or a new lesson after the end.
    bool inCorso() const;
    // A "sistema" line in the lesson's conversation.
    void avvisa(const QString &testo);

    // --- availability (the demo lesson named by LUMETTO_GESSO_DEMO, else the probe until 200 or 404)
    QCoro::Task<> controlla();

    // --- one lesson request: POST lab + path with a JSON body
    // The answer as an object, or the lab's error (also for an "error" key in a successful answer).
    using Esito = Http::Esito<QJsonObject>;
    QCoro::Task<Esito> post(QString percorso, QJsonObject corpo);

    // --- waiting states and typed turns
    struct Azione {
        QString etichetta;
        std::function<void()> fai;
    };
    std::vector<Azione> azioni();
    QStringList etichette();
    Q_INVOKABLE void azione(int indice);
    QString segnaposto() const;
    QCoro::Task<> invia(QString testo);
    // Whether invia would take the text (add it as a line or send it): not while busy, not while the
    // question waits for its yes or no, and not a blank question.
    bool prende(const QString &testo) const;
    // invia, not awaited; whether the text was taken (the field keeps what was not).
    Q_INVOKABLE bool startInvia(const QString &testo);
    QCoro::Task<> inizia();
    Q_INVOKABLE void nuova();
    Q_INVOKABLE void chiedi(const QString &domanda);

    // --- applying a reply
    QCoro::Task<> mostra(QJsonObject r);
    QCoro::Task<> parla(QStringList righe);
    void stato(const QJsonObject &r);
    // The pause after a line: 300 ms and 18 per character (grapheme), at most 1800.
    static std::chrono::milliseconds pausaDopo(const QString &riga);
    static constexpr std::chrono::milliseconds pausaVignette{1500};
    // What one reply may bring at most: lines shown, new elements, marks on a sheet.
    static constexpr int maxRighe = 100, maxElementi = 500, maxSegni = 200;
    // What a whole lesson may hold. Replies add elements only up to it and a reopened lesson keeps as
    // many, so a lesson the app saved always reopens whole; a reopen lays the whole lesson out at once, and
    // a lesson this long of ordinary panels still lays out within a short block of the GUI thread.
    static constexpr int maxElementiLezione = 1'000;

    // --- the panel check: the reply, or the same with the server's redone panel
    QCoro::Task<QJsonObject> guardata(QJsonObject r);

    // --- sending the drawing sheet's new lines
    QCoro::Task<> mandaDisegno(QString nota);
    Q_INVOKABLE void disegno(const QString &nota); // mandaDisegno, not awaited

    // --- saving and reopening
    QCoro::Task<> salva();
    Q_INVOKABLE void startSalva();
    QCoro::Task<> riapri(QByteArray byte);
    // The proposed file name for a question: "lezioni/" + name + ".lezione.json".
    static QString proposta(const QString &domanda);

    static constexpr std::chrono::milliseconds probeTimeout{4000};
    static constexpr std::chrono::milliseconds pausaProbe{5000};

signals:
    void accesoChanged();
    void bolleChanged();
    void elementiChanged();
    void vignetteChanged();
    void fogliChanged();
    void vistiFinoChanged();
    void puntaChanged();
    void attesaChanged();
    void modoChanged();
    void occupatoChanged();
    void avanzamentoChanged();
    void idChanged();
    void domandaChanged();
    void azioniChanged();
    void salvabileChanged();
    // A reply asks for the screen helper with this request.
    void schermo(const QString &richiesta);
    // The demo lesson is loaded: the lesson screen should show it.
    void demoCaricata();

private:
    friend Singleton<Lezione>;
    static Lezione *make();

    struct Impegno {
        quint64 n;
        QString testo;
    };

    bool caricaDemo(QJsonObject &demo);
    QCoro::Task<> caricaIcone(const std::vector<El> &elementi);
    void scriviUltima(const QJsonObject &r);

    // Field writes: equal values of comparable fields notify nobody; the lists always notify.
    void setAcceso(bool v);
    void setElementi(std::vector<El> v);
    void setVignette(std::vector<Vignetta> v);
    void setFogli(std::vector<Vignetta> v);
    void setVistiFino(int v);
    void setPunta(QStringList v);
    void setAttesa(Attesa v);
    void setModo(std::optional<QString> v);
    void setAvanzamento(QString v);
    void setId(std::optional<QString> v);
    void setDomanda(QString v);
    void aggiungiBolle(const QList<Battuta> &b);
    void sostituisciBolle(QList<Battuta> b);
    void dice(const QStringList &righe);
    void aggiornaTavola();
    void salvabileForse(bool prima);

    quint64 occupa(const QString &testo);
    void libera(quint64 n);

    QCoro::Task<> dormi(std::chrono::milliseconds quanto);
    QCoro::Task<QString> fonteId();
    void apriNelQuaderno(std::optional<QString> nome);
    void aggiornaQuaderno();

    const QString m_lab;
    bool m_acceso = false;
    Bolle m_bolle;
    std::vector<El> m_elementi;
    Impaginatore m_impaginatore;
    std::vector<Vignetta> m_vignette;
    std::vector<Vignetta> m_fogli;
    Vignette m_tavola;
    int m_vistiFino = 0;
    QStringList m_punta;
    Attesa m_attesa = Attesa::Domanda;
    std::optional<QString> m_modo;
    QList<Impegno> m_impegni;
    quint64 m_prossimoImpegno = 1;
    QString m_avanzamento;
    std::optional<QString> m_id;
    QString m_domanda;
    Tratti m_tratti;
    quint64 m_generazione = 0;

    Dormi m_dormi;
    Taccuino m_taccuino;
    Fotografo m_fotografo;
    std::function<void(const QString &)> m_stampa;
};
