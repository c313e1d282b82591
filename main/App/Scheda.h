#pragma once
// The selected tab of the main window, stored under "scheda": exactly "chat" is the chat tab; every
// other value ("aulario" from the tab switch, "lezioni" from the demo lesson, anything else) counts as
// the study tab. Absent reads as "chat".
#include "Core/Singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class Scheda : public QObject, public Singleton<Scheda> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString valore READ valore NOTIFY changed)
    Q_PROPERTY(bool chat READ chat NOTIFY changed)

public:
    QString valore() const;
    bool chat() const { return isChat(valore()); }
    static bool isChat(const QString &valore) { return valore == u"chat"; }

    Q_INVOKABLE void scegli(const QString &valore);

signals:
    void changed();

private:
    friend Singleton<Scheda>;
    Scheda();
};
