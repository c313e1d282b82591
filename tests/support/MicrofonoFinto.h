#pragma once
// A microphone for tests: a private PulseAudio server in a temporary folder whose default input is a
// source fed with a 440 Hz tone (a null sink "mic_feed" played into by pacat, its monitor remapped into
// the source "virt_mic", since monitors are not offered as inputs) and whose default output is a null
// sink. start() points this process at it (PULSE_SERVER): call it before anything of QtMultimedia runs.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class MicrofonoFinto {
public:
    MicrofonoFinto() = default;
    ~MicrofonoFinto();
    MicrofonoFinto(const MicrofonoFinto &) = delete;
    MicrofonoFinto &operator=(const MicrofonoFinto &) = delete;

    // Starts the server and the tone and waits until the source delivers audio; false (with the reason
    // in `errore`) when that fails.
    bool start();
    QString errore;

private:
    QProcessEnvironment ambiente() const;
    bool comando(const QString &program, const QStringList &args, QByteArray *out = nullptr);

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_feeder;
};
