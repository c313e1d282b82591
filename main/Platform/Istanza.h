#pragma once
// One running instance per user session. The first process listens on a local socket in the user's
// runtime folder (private to the user); a later one hands its request over and ends: `lumetto` asks the
// running instance to come to the front, `lumetto --toggle` to run the global shortcut's action (the way
// in where no key grab is possible, bound in the desktop's own shortcut settings).
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

class Istanza : public QObject {
    Q_OBJECT

public:
    enum class Richiesta { Mostra, Alterna };

    // `nome`: the socket's file name inside the runtime folder.
    explicit Istanza(QString nome = QStringLiteral("lumetto.socket"), QObject *parent = nullptr);

    // Hands `richiesta` to a running instance; true when one took it (this process should then end).
    bool inoltra(Richiesta richiesta) const;
    // Becomes the running instance; false when the socket cannot be made.
    bool ascolta();

    // The socket's full path.
    QString percorso() const;

    // The request of a line on the wire, or nothing for anything else.
    static std::optional<Richiesta> leggi(const QByteArray &line);

signals:
    void richiesta(Istanza::Richiesta richiesta);

private:
    void accogli();

    QString m_nome;
    QLocalServer m_server;
};
