#pragma once
// Helpers shared by the chat tests: JSON forms of messages and events, and opening a session on the
// fake server with its listener connected.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class Chat;
class FakeServer;

namespace TestSupport {

// An item object as the server sends it: {"at", "from", "ev": {"type", "text"}}.
QJsonObject item(qint64 at, const QString &from, const QString &text = QStringLiteral("x"),
                 const QString &type = QStringLiteral("bubble"));
// The same, marked as the local echo the sending code appends.
QJsonObject echo(qint64 at, const QString &text = QStringLiteral("x"),
                 const QString &type = QStringLiteral("bubble"));

QByteArray json(const QJsonObject &object);
// One stream line carrying the event: "data: {...}\n".
QByteArray dataLine(const QJsonObject &event);
// A "notice" event with a text and no code: its row shows where a line was applied.
QJsonObject noticeEvent(const QString &text);

// Puts an item into the thread as it stands (the way sending appends its echo).
void appendRow(Chat &chat, const QJsonObject &item);

// Opens conversation `c` with the fake answering `stateBody` to the state fetches, and waits until the
// listener's stream is open and its own state fetch has been asked for. False when any does not happen.
bool openListening(Chat &chat, FakeServer &fake, const QByteArray &stateBody = "{}",
                   std::optional<QString> c = std::nullopt);

QStringList rowIds(const Chat &chat);
QStringList noticeTexts(const Chat &chat);

} // namespace TestSupport
