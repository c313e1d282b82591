#pragma once
// The name prompt and the one-message alert that the notebook and the lessons share. Each is a coroutine
// that parks its caller until the dialog window answers; the window is made when the first dialog shows.
#include "Core/Singleton.h"
#include "Kit/Avviso.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

class Dialoghi : public QObject, public Singleton<Dialoghi> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Avviso *avviso READ avviso CONSTANT)

public:
    Avviso *avviso() { return &m_avviso; }

private:
    friend Singleton<Dialoghi>;
    static Dialoghi *make();
    Dialoghi();

    Avviso m_avviso;
};

// Asks for a name: the message, the informative text and the field's initial text, with "OK" and
// "Annulla". The typed text trimmed at both ends, or nothing when cancelled or empty.
QCoro::Task<std::optional<QString>> chiediNome(QString messaggio, QString info, QString iniziale);
// One message with its single button; returns once it is dismissed.
QCoro::Task<> avvisa(QString testo);
// A message, an informative text and buttons; the index of the button pressed, -1 when closed.
QCoro::Task<int> chiediScelta(QString messaggio, QString info, QStringList bottoni);
