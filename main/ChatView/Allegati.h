#pragma once
// Attachments and voice notes as the compose area calls them. For now they post nothing: the attach
// button, a file drop and the mic reach these, and the attachments work fills them in.
#include "Core/Singleton.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Allegati : public Singleton<Allegati> {
public:
    // Picks a file and sends it with the input text; `svuota` empties the input text when it went out.
    void scegli(const QString &text, std::function<void()> svuota);
    // Sends a dropped file with the input text, as scegli() does.
    void manda(const QUrl &url, const QString &text, std::function<void()> svuota);

    // What reached the stand-ins so far (for tests).
    QList<QUrl> mandati;
    int scelte = 0;

private:
    friend Singleton<Allegati>;
    Allegati() = default;
};

// The voice-note recorder the compose area owns; it never records yet.
class Registratore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The compose area owns its recorder")
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(int secondi READ secondi NOTIFY changed)

public:
    using QObject::QObject;
    bool on() const { return false; }
    int secondi() const { return 0; }
    Q_INVOKABLE void avvia() {}
    Q_INVOKABLE void ferma(bool manda) { Q_UNUSED(manda); }

signals:
    void changed();
};
