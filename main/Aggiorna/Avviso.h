#pragma once
// An alert that a coroutine awaits: the caller is parked until the alert window answers with the index
// of the button pressed (-1 when the window was closed without one). Alerts asked for while one is on
// show wait their turn. Nothing here runs a nested event loop.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <coroutine>

class Avviso : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the update's alert")

    Q_PROPERTY(bool aperto READ aperto NOTIFY changed)
    Q_PROPERTY(QString messaggio READ messaggio NOTIFY changed)
    Q_PROPERTY(QString dettaglio READ dettaglio NOTIFY changed)
    Q_PROPERTY(QStringList bottoni READ bottoni NOTIFY changed)

public:
    using QObject::QObject;

    // Shows the alert and returns the button pressed. `bottoni` empty: one button with the default word.
    QCoro::Task<int> chiedi(QString messaggio, QString dettaglio, QStringList bottoni);
    // The answer of the alert on show.
    Q_INVOKABLE void rispondi(int bottone);
    // Brings the alert on show back to the front.
    void richiama() {
        if (aperto()) emit richiamato();
    }

    bool aperto() const { return !m_coda.isEmpty(); }
    QString messaggio() const { return aperto() ? m_coda.first().messaggio : QString(); }
    QString dettaglio() const { return aperto() ? m_coda.first().dettaglio : QString(); }
    QStringList bottoni() const { return aperto() ? m_coda.first().bottoni : QStringList(); }

signals:
    void changed();
    void richiamato();

private:
    struct Attesa {
        QString messaggio, dettaglio;
        QStringList bottoni;
        std::coroutine_handle<> handle{};
        int *risposta = nullptr;
    };
    friend struct AvvisoAwaiter;
    QList<Attesa> m_coda;
};
