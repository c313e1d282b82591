#include "Allegati/Registratore.h"

#include "Chat/Chat.h"
#include "Core/L.h"
#include "Platform/Await.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QStandardPaths>

using namespace std::chrono_literals;

namespace {

constexpr qint64 MINIMO_MS = 700;
constexpr int MASSIMO_S = 60;
// Qt 6.4's GStreamer recorder now and then starts its audio source before the encoder's branch is
// running, and that source then flushes and delivers nothing; a fresh pipeline usually does not. So a
// start that brings no audio in time is tried again, a few times; after 20 s in all the device counts
// as one that does not deliver.
constexpr auto ATTESA_AVVIO = 5s;
constexpr int TENTATIVI = 4;

// Captures between their stop and their end, in every recorder: the application waits for them when it
// quits.
int inArresto = 0;

qint64 steadyMs() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

} // namespace

// One recording: the capture chain and the file it writes, removed with it.
struct Registratore::Cattura {
    QMediaCaptureSession session;
    QAudioInput input;
    QMediaRecorder recorder;
    QString file;
    QTimer attesa; // the pending start's limit

    ~Cattura() {
        QObject::disconnect(&recorder, nullptr, nullptr, nullptr);
        if (recorder.recorderState() != QMediaRecorder::StoppedState) recorder.stop();
        if (!file.isEmpty()) QFile::remove(file);
    }
};

Registratore::Registratore(Chat &chat, QObject *parent)
    : QObject(parent), m_chat(chat), m_orologio(steadyMs) {
    m_tick.setInterval(250ms);
    connect(&m_tick, &QTimer::timeout, this, &Registratore::tick);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Registratore::primaDiUscire);
}

// Qt's GStreamer recorder corrupts memory when it is destroyed before it has stopped (closing the
// window in the middle of a note did that), so a capture still running is taken apart only once it has
// stopped, as every other capture is. Its file goes at once too, in case it is not written again.
Registratore::~Registratore() {
    if (!m_cattura) return;
    QFile::remove(m_cattura->file);
    fermato(std::exchange(m_cattura, nullptr)); // nothing waits: the capture goes once it has stopped
}

// The application quits once its event loop has ended, and the recorder with it: a note still being
// recorded is dropped, and every capture is given the time to stop (up to fermato's limit) while events
// still flow.
void Registratore::primaDiUscire() {
    ferma(false);
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(10s);
    while (inArresto > 0 && limite.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

bool Registratore::inAvvio() const { return (m_cattura && !m_on) || m_rinviato; }

bool Registratore::aac() {
    return QMediaFormat(QMediaFormat::Mpeg4Audio)
        .supportedAudioCodecs(QMediaFormat::Encode)
        .contains(QMediaFormat::AudioCodec::AAC);
}

QString Registratore::cartella() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/lumetto");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

void Registratore::avvia() {
    if (m_cattura || m_rinviato) return; // recording, or a start is pending
    if (!aac()) {
        m_chat.notice(L::noAac());
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        m_chat.notice(L::cantHear());
        return;
    }

    // The device is free for a new recording once the last one has stopped.
    if (m_smontando > 0)
        m_rinviato = device;
    else
        apri(device, 1);
}

// One attempt at a start; another follows when it brings no audio in time (see TENTATIVI).
void Registratore::apri(const QAudioDevice &device, int tentativo) {
    auto c = std::make_shared<Cattura>();
    static int numero = 0;
    c->file = cartella() +
              QStringLiteral("/vocale-%1-%2.m4a").arg(QCoreApplication::applicationPid()).arg(++numero);
    QFile::remove(c->file);
    c->input.setDevice(device);
    c->session.setAudioInput(&c->input);
    c->session.setRecorder(&c->recorder);
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    c->recorder.setMediaFormat(format);
    c->recorder.setAudioSampleRate(44100);
    c->recorder.setAudioChannelCount(1);
    c->recorder.setAudioBitRate(48000);
    c->recorder.setEncodingMode(QMediaRecorder::AverageBitRateEncoding);
    c->recorder.setOutputLocation(QUrl::fromLocalFile(c->file));

    // Recording begins with the first audio; an error first (or nothing at all) is a missing microphone.
    connect(&c->recorder, &QMediaRecorder::durationChanged, this, [this](qint64 ms) {
        if (ms > 0 && m_cattura && !m_on) parti();
    });
    connect(&c->recorder, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString &why) { fallita(why); });
    c->attesa.setSingleShot(true);
    c->attesa.setInterval(ATTESA_AVVIO);
    connect(&c->attesa, &QTimer::timeout, this, [this, device, tentativo] {
        if (tentativo >= TENTATIVI) return fallita(QStringLiteral("no audio came"));
        m_rinviato = device;
        m_prossimo = tentativo + 1;
        smonta(std::exchange(m_cattura, nullptr));
    });
    m_cattura = c;
    c->attesa.start();
    c->recorder.record();
}

void Registratore::parti() {
    m_cattura->attesa.stop();
    m_on = true;
    m_secondi = 0;
    m_inizio = m_orologio();
    m_tick.start();
    emit stato(QStringLiteral("ascolta"));
    emit changed();
}

// The device would not record: one notice, whatever the recorder reports after it.
void Registratore::fallita(const QString &why) {
    if (!m_cattura) return;
    qInfo("recording failed: %s", qPrintable(why));
    const bool wasOn = m_on;
    // The recorder is reporting: it is heard no more, and taken apart once its signal has returned.
    std::shared_ptr<Cattura> c = std::exchange(m_cattura, nullptr);
    QObject::disconnect(&c->recorder, nullptr, this, nullptr);
    QObject::disconnect(&c->attesa, nullptr, this, nullptr);
    QTimer::singleShot(0, qApp, [self = QPointer(this), c] {
        if (self)
            self->smonta(c);
        else
            fermato(c); // the recorder went meanwhile; the capture still stops before it goes
    });
    m_tick.stop();
    m_on = false;
    if (wasOn) {
        emit stato(QStringLiteral("idle"));
        emit changed();
    }
    m_chat.notice(L::cantHear());
}

void Registratore::tick() {
    if (!m_on) return;
    const int s = int((m_orologio() - m_inizio) / 1000);
    if (s != m_secondi) {
        m_secondi = s;
        emit changed();
    }
    if (m_secondi >= MASSIMO_S) ferma(true);
}

void Registratore::ferma(bool manda) {
    m_rinviato.reset();
    if (!m_cattura) return;
    std::shared_ptr<Cattura> c = std::exchange(m_cattura, nullptr);
    if (!m_on) {
        smonta(std::move(c)); // a pending start
        return;
    }
    m_on = false;
    m_tick.stop();
    emit stato(QStringLiteral("idle"));
    emit changed();
    if (manda && m_orologio() - m_inizio >= MINIMO_MS)
        invia(&m_chat, std::move(c));
    else
        smonta(std::move(c));
}

// The file is whole, and the device free for the next recording, once the recorder has stopped. A
// recorder that has not stopped after 10 s is let go all the same.
QCoro::Task<bool> Registratore::fermato(std::shared_ptr<Cattura> c) {
    ++inArresto;
    QObject::disconnect(&c->recorder, nullptr, nullptr, nullptr);
    QObject::disconnect(&c->attesa, nullptr, nullptr, nullptr);
    c->attesa.stop();
    c->recorder.stop();
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(10s);
    while (c->recorder.recorderState() != QMediaRecorder::StoppedState && limite.isActive())
        co_await AnySignal()
            .on(&c->recorder, &QMediaRecorder::recorderStateChanged)
            .on(&limite, &QTimer::timeout);
    --inArresto;
    co_return c->recorder.recorderState() == QMediaRecorder::StoppedState;
}

QCoro::Task<> Registratore::smonta(std::shared_ptr<Cattura> c) {
    if (!c) co_return;
    QPointer<Registratore> self(this);
    ++m_smontando;
    co_await fermato(c);
    c.reset();
    if (!self || --self->m_smontando > 0 || !self->m_rinviato) co_return;
    const QAudioDevice device = *std::exchange(self->m_rinviato, std::nullopt);
    self->apri(device, std::exchange(self->m_prossimo, 1));
}

// Once the file is whole it goes as a data URL.
QCoro::Task<> Registratore::invia(QPointer<Chat> chat, std::shared_ptr<Cattura> c) {
    const bool whole = co_await fermato(c);
    if (!chat || !whole) co_return;
    QFile file(c->file);
    if (!file.open(QIODevice::ReadOnly)) co_return;
    const QString audio =
        QStringLiteral("data:audio/mp4;base64,") + QString::fromLatin1(file.readAll().toBase64());
    file.close();
    QJsonObject extra;
    extra.insert(QStringLiteral("audio"), audio);
    const Ev echo{QStringLiteral("voice"), QString(), std::nullopt, std::nullopt};
    c.reset(); // the file goes now
    co_await chat->say(QString(), std::nullopt, extra, echo);
}
