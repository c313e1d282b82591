#pragma once
// An alert that a coroutine awaits: the caller is parked until the alert window answers with the index
// of the button pressed (-1 when the window was closed without one) and, for an alert with a text field,
// the field's text. Alerts asked for while one is on show wait their turn. Nothing here runs a nested
// event loop.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <coroutine>
#include <optional>

class Avviso : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an alert belongs to its session")

    Q_PROPERTY(bool aperto READ aperto NOTIFY changed)
    Q_PROPERTY(QString messaggio READ messaggio NOTIFY changed)
    Q_PROPERTY(QString dettaglio READ dettaglio NOTIFY changed)
    Q_PROPERTY(QStringList bottoni READ bottoni NOTIFY changed)
    // Whether the alert on show asks for a text, and the text its field starts with.
    Q_PROPERTY(bool conCampo READ conCampo NOTIFY changed)
    Q_PROPERTY(QString campo READ campo NOTIFY changed)

public:
    // `ok`: the one button of an alert asked for without buttons.
    explicit Avviso(QString ok, QObject *parent = nullptr) : QObject(parent), m_ok(std::move(ok)) {}

    struct Risposta {
        int bottone = -1;
        QString testo;
    };

    // Shows the alert and returns the button pressed. `bottoni` empty: the one default button.
    QCoro::Task<int> chiedi(QString messaggio, QString dettaglio, QStringList bottoni);
    // The same with a one-line text field holding `iniziale`; returns the button and the field's text.
    QCoro::Task<Risposta> chiediTesto(QString messaggio, QString dettaglio, QString iniziale,
                                      QStringList bottoni);
    // The answer of the alert on show.
    Q_INVOKABLE void rispondi(int bottone, const QString &testo = QString());
    // Brings the alert on show back to the front.
    void richiama() {
        if (aperto()) emit richiamato();
    }

    bool aperto() const { return !m_coda.isEmpty(); }
    QString messaggio() const { return aperto() ? m_coda.first().messaggio : QString(); }
    QString dettaglio() const { return aperto() ? m_coda.first().dettaglio : QString(); }
    QStringList bottoni() const { return aperto() ? m_coda.first().bottoni : QStringList(); }
    bool conCampo() const { return aperto() && m_coda.first().campo.has_value(); }
    QString campo() const { return conCampo() ? *m_coda.first().campo : QString(); }

signals:
    void changed();
    void richiamato();

private:
    struct Attesa {
        QString messaggio, dettaglio;
        QStringList bottoni;
        std::optional<QString> campo;
        std::coroutine_handle<> handle{};
        Risposta *risposta = nullptr;
    };
    friend struct AvvisoAwaiter;
    QCoro::Task<Risposta> attendi(Attesa attesa);

    const QString m_ok;
    QList<Attesa> m_coda;
};
