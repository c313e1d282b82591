#pragma once
// The bug report form: the text, whether to attach a picture of the main window, the status line and
// the sending flag. `invia` posts one JSON object to the chat server's /api/bug; only a 200 counts as
// arrived (the text is then cleared), anything else keeps the text for another try.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QWindow;

class Segnalazione : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString testo READ testo WRITE setTesto NOTIFY testoChanged)
    Q_PROPERTY(bool foto READ foto WRITE setFoto NOTIFY fotoChanged)
    Q_PROPERTY(QString stato READ stato NOTIFY statoChanged)
    Q_PROPERTY(bool manda READ manda NOTIFY mandaChanged)
    // Send is offered: not sending, and the text holds more than white space.
    Q_PROPERTY(bool puoMandare READ puoMandare NOTIFY puoMandareChanged)

public:
    explicit Segnalazione(QObject *parent = nullptr);

    const QString &testo() const { return m_testo; }
    void setTesto(const QString &testo);
    bool foto() const { return m_foto; }
    void setFoto(bool foto);
    const QString &stato() const { return m_stato; }
    bool manda() const { return m_manda; }
    bool puoMandare() const { return !m_manda && !m_testo.trimmed().isEmpty(); }

    // Sends the report; the form follows through its fields.
    QCoro::Task<> invia();
    Q_INVOKABLE void startInvia();

    // How long the server has to answer (30 s; tests shorten it).
    void setAttesa(std::chrono::milliseconds attesa) { m_attesa = attesa; }
    // The server that takes the report (the chat server; tests give another).
    void setServer(const QString &server) { m_server = server; }

    // The request body: the text as typed, "app", "versione", "sistema", "lingua", and "immagine" when
    // a picture is given.
    static QJsonObject corpo(const QString &testo, const std::optional<QString> &immagine);
    // "data:image/jpeg;base64,…" of the first visible, framed top-level window wider than 500 points that
    // is not the settings window; nothing when there is none or its picture fails.
    static std::optional<QString> fotoFinestra();
    // The distribution's name and the kernel's version.
    static QString sistema();

signals:
    void testoChanged();
    void fotoChanged();
    void statoChanged();
    void mandaChanged();
    void puoMandareChanged();

private:
    void setStato(const QString &stato);
    void setManda(bool manda);

    QString m_testo;
    bool m_foto = true;
    QString m_stato;
    bool m_manda = false;
    std::chrono::milliseconds m_attesa = std::chrono::seconds(30);
    std::optional<QString> m_server;
};
