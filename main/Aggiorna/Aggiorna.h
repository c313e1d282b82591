#pragma once
// The self-update: the periodic check, the check the user asks for, the offer and the installation of a
// signed archive of the install folder (read the feed, verify and unpack beside the install folder off
// the GUI thread, and swap and relaunch through a small script once this process has ended).
#include "Core/Singleton.h"
#include "Kit/Avviso.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// "lumetto.aggiorna": update checks and installs that fail. Quiet by default.
Q_DECLARE_LOGGING_CATEGORY(lumettoAggiorna)

class Aggiorna : public QObject, public Singleton<Aggiorna> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The alert on show, for the alert window.
    Q_PROPERTY(Avviso *avviso READ avviso CONSTANT)

public:
    // Where this process stands: the chat server's address, the install folder (empty when run from a
    // build tree, which cannot update itself), the running version and the key updates are signed with.
    struct Ambiente {
        QString server;
        QString cartella;
        QString attuale;
        QByteArray chiave; // Ed25519 public key, 32 bytes; anything else trusts no archive
    };
    // What the feed offers. `note` is already in the interface language; `firma` is the decoded
    // signature (empty when the feed has none).
    struct Offerta {
        QString versione;
        QString url;
        QString note;
        QByteArray firma;
    };
    // Waits between two periodic checks; tests put their own clock here.
    using Pausa = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    // The application's instance uses the chat server and the install folder of this process; tests
    // make their own.
    explicit Aggiorna(Ambiente ambiente, QObject *parent = nullptr);

    // Starts the periodic check: one now, then each next one 6 hours after the previous one ended.
    // Does nothing after the first call.
    void avvia();
    bool avviato() const { return m_avviato; }
    // One check; `chiesto` when the user asked for it. A check asked while another one runs joins it
    // (which then reports as an asked one) and ends with it: one offer, one installation at a time.
    QCoro::Task<> controlla(bool chiesto);
    // Downloads, verifies and installs the offered archive; ends by asking the application to quit
    // (`riavvio`), or returns after telling the user why it could not.
    QCoro::Task<> installa(Offerta offerta);
    // For views: starts an asked check and returns.
    Q_INVOKABLE void startControlla();

    QString attuale() const { return m_ambiente.attuale; }
    const Ambiente &ambiente() const { return m_ambiente; }
    Avviso *avviso() { return &m_avviso; }
    void setPausa(Pausa pausa) { m_pausa = std::move(pausa); }
    // The key of this build (the build setting), once, before the first check.
    void setChiave(QByteArray chiave) { m_ambiente.chiave = std::move(chiave); }

    // True when version `a` is newer than `b`: dot-separated integers, empty pieces dropped, a piece
    // that is not a number counting 0, missing positions 0.
    static bool più(const QString &a, const QString &b);
    // The offer in a feed body, or nothing when the body is not a feed.
    static std::optional<Offerta> leggiFeed(const QByteArray &body);
    // Tests: runs on the thread that checks and unpacks an archive, as that work begins.
    void setSonda(std::function<void()> sonda) { m_sonda = std::move(sonda); }

    // The relaunch script: `sh -c SCRIPT NAME PID PROGRAM INSTALL_FOLDER NEW_FOLDER ARGS...`, PROGRAM
    // being the one that swaps the folders (`PROGRAM --installa-aggiornamento INSTALL_FOLDER NEW_FOLDER`).
    static QString scriptRilancio();
    // How often the periodic check runs.
    static constexpr std::chrono::hours periodo{6};

signals:
    // The relaunch script runs and waits for this process to end.
    void riavvio();
    // A check has ended (joined callers wake on it).
    void controllata();

private:
    friend Singleton<Aggiorna>;
    static Aggiorna *make();
    // The check itself; m_chiesto says whether it reports every outcome.
    QCoro::Task<> verifica();
    // An alert with the one default button.
    QCoro::Task<> avvisa(QString messaggio);

    Ambiente m_ambiente;
    Avviso m_avviso;
    Pausa m_pausa;
    std::function<void()> m_sonda;
    bool m_avviato = false;
    bool m_inCorso = false;
    bool m_chiesto = false; // the running check reports as an asked one
};
