#include "Platform/Istanza.h"

#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace {
// A request is one short line; anything longer is not one of ours.
constexpr qint64 rigaMassima = 32;
constexpr int attesaMs = 2000;
} // namespace

Istanza::Istanza(QString nome, QObject *parent) : QObject(parent), m_nome(std::move(nome)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &Istanza::accogli);
}

QString Istanza::percorso() const {
    // Only the user's own runtime folder: without one there is no single instance, rather than a
    // socket in a folder other users can write to.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + u'/' + m_nome;
}

std::optional<Istanza::Richiesta> Istanza::leggi(const QByteArray &line) {
    if (line == "mostra\n") return Richiesta::Mostra;
    if (line == "alterna\n") return Richiesta::Alterna;
    return std::nullopt;
}

bool Istanza::inoltra(Richiesta richiesta) const {
    if (percorso().isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(percorso());
    if (!socket.waitForConnected(attesaMs)) return false;
    socket.write(richiesta == Richiesta::Alterna ? "alterna\n" : "mostra\n");
    if (!socket.waitForBytesWritten(attesaMs)) return false;
    // An instance is there: a busy one takes the request when it gets to it. Its answer only tells
    // that the line has been read before this end of the socket goes away.
    socket.waitForReadyRead(attesaMs);
    return true;
}

bool Istanza::ascolta() {
    const QString path = percorso();
    if (path.isEmpty()) return false;
    // Listening replaces a socket file of the same name, so first make sure nobody answers on it: a
    // file left by a process that died can go.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(attesaMs)) return false;
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void Istanza::accogli() {
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its line is dropped.
        QTimer::singleShot(attesaMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > rigaMassima) socket->abort();
                return;
            }
            const std::optional<Richiesta> r = leggi(socket->readLine(rigaMassima + 1));
            if (!r) {
                socket->abort();
                return;
            }
            socket->write("ok\n");
            socket->disconnectFromServer();
            emit richiesta(*r);
        });
    }
}
