#pragma once
// The voice-note recorder the compose area owns: AAC in MPEG-4 (44.1 kHz, mono, 48 kbit/s) from the
// default audio input, a 0.25 s tick that counts whole seconds, a stop with send at 60 s, and nothing
// sent under 0.7 s. A note goes to the chat as an "audio" data URL with an empty text and a voice echo.
//
// A start is pending from avvia() until the first audio arrives; a second avvia() meanwhile starts
// nothing, and ferma() ends a pending start as well as a recording. When the application quits, a note
// being recorded is dropped.
#include <QAudioDevice>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Chat;

class Registratore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The compose area owns its recorder")
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(int secondi READ secondi NOTIFY changed)

public:
    explicit Registratore(Chat &chat, QObject *parent = nullptr);
    ~Registratore() override;

    bool on() const { return m_on; }
    int secondi() const { return m_secondi; }
    bool inAvvio() const;

    Q_INVOKABLE void avvia();
    // Stops a recording (or a pending start); with `manda`, a recording of at least 0.7 s is sent.
    Q_INVOKABLE void ferma(bool manda);

    // Milliseconds of a steady clock; tests move it on by hand.
    void setOrologio(std::function<qint64()> orologio) { m_orologio = std::move(orologio); }
    // Whether the MPEG-4 AAC encoder exists: without it the media stack writes MP3 without a word.
    static bool aac();
    // The private folder the recordings are written in (0700, under the user's runtime folder).
    static QString cartella();

signals:
    void changed();
    // The mascot's state: "ascolta" while recording, "idle" after.
    void stato(const QString &state);

private:
    struct Cattura;
    void apri(const QAudioDevice &device, int tentativo);
    void parti();
    void tick();
    void fallita(const QString &why);
    void primaDiUscire();
    static QCoro::Task<bool> fermato(std::shared_ptr<Cattura> cattura);
    QCoro::Task<> smonta(std::shared_ptr<Cattura> cattura);
    static QCoro::Task<> invia(QPointer<Chat> chat, std::shared_ptr<Cattura> cattura);

    Chat &m_chat;
    std::shared_ptr<Cattura> m_cattura;
    bool m_on = false;
    int m_secondi = 0;
    qint64 m_inizio = 0;
    QTimer m_tick;
    std::function<qint64()> m_orologio;
    // Captures still stopping, and a start waiting for them (with the attempt it will be).
    int m_smontando = 0;
    std::optional<QAudioDevice> m_rinviato;
    int m_prossimo = 1;
};
