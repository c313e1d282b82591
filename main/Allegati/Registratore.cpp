#include "Allegati/Registratore.h"

#include "Chat/Chat.h"
#include "Chat/L.h"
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
// A start whose first audio has not come by then is a device that does not deliver.
constexpr auto ATTESA_AVVIO = 5s;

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
}

Registratore::~Registratore() = default;

bool Registratore::inAvvio() const { return m_cattura && !m_on; }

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
    if (m_cattura) return; // recording, or a start is pending
    if (!aac()) {
        m_chat.notice(L::noAac());
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        m_chat.notice(L::cantHear());
        return;
    }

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
        if (ms > 0 && inAvvio()) parti();
    });
    connect(&c->recorder, &QMediaRecorder::errorOccurred, this, &Registratore::fallita);
    c->attesa.setSingleShot(true);
    c->attesa.setInterval(ATTESA_AVVIO);
    connect(&c->attesa, &QTimer::timeout, this, &Registratore::fallita);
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
void Registratore::fallita() {
    if (!m_cattura) return;
    const bool wasOn = m_on;
    // The recorder is reporting: it goes once its signal has returned, and is heard no more.
    std::shared_ptr<Cattura> c = std::exchange(m_cattura, nullptr);
    QObject::disconnect(&c->recorder, nullptr, this, nullptr);
    QObject::disconnect(&c->attesa, nullptr, this, nullptr);
    QTimer::singleShot(0, this, [c] {});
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
    if (!m_cattura) return;
    std::shared_ptr<Cattura> c = std::exchange(m_cattura, nullptr);
    if (!m_on) return; // a pending start, dropped with its capture
    m_on = false;
    m_tick.stop();
    emit stato(QStringLiteral("idle"));
    emit changed();
    if (manda && m_orologio() - m_inizio >= MINIMO_MS) invia(&m_chat, std::move(c));
}

// The file is whole once the recorder has stopped; then it goes as a data URL.
QCoro::Task<> Registratore::invia(QPointer<Chat> chat, std::shared_ptr<Cattura> c) {
    QObject::disconnect(&c->recorder, nullptr, nullptr, nullptr);
    c->recorder.stop();
    QTimer limite;
    limite.setSingleShot(true);
    limite.start(10s);
    while (c->recorder.recorderState() != QMediaRecorder::StoppedState && limite.isActive())
        co_await AnySignal()
            .on(&c->recorder, &QMediaRecorder::recorderStateChanged)
            .on(&limite, &QTimer::timeout);
    if (!chat || c->recorder.recorderState() != QMediaRecorder::StoppedState) co_return;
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
