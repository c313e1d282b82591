#include "TestSupport.h"

#include "Chat/Chat.h"
#include "FakeServer.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>

namespace TestSupport {

QJsonObject item(qint64 at, const QString &from, const QString &text, const QString &type) {
    return {{"at", at}, {"from", from}, {"ev", QJsonObject{{"type", type}, {"text", text}}}};
}

QJsonObject echo(qint64 at, const QString &text, const QString &type) {
    QJsonObject o = item(at, QStringLiteral("me"), text, type);
    o.insert("local", true);
    return o;
}

QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QByteArray dataLine(const QJsonObject &event) { return "data: " + json(event) + '\n'; }

QJsonObject noticeEvent(const QString &text) { return {{"t", "notice"}, {"text", text}}; }

void appendRow(Chat &chat, const QJsonObject &object) {
    const std::optional<Item> record = Item::read(object);
    if (!record) qFatal("appendRow: not an item: %s", json(object).constData());
    chat.rowModel()->append(Row::item(*record));
}

bool openListening(Chat &chat, FakeServer &fake, const QByteArray &stateBody, std::optional<QString> c) {
    // The listener fetches the state once more when its stream has answered: the same state, so that
    // its merge changes nothing whenever it lands.
    const int fetches = fake.count(QStringLiteral("/api/state")) + 2;
    fake.queue("GET", "/api/state", {200, stateBody});
    fake.queue("GET", "/api/state", {200, stateBody});
    QCoro::waitFor(chat.open(std::move(c)));
    // That fetch follows the stream's answer: from then on the new stream is the only one open.
    return chat.loaded() && fake.waitFor(QStringLiteral("/api/state"), fetches) && fake.waitForStreams(1);
}

QStringList rowIds(const Chat &chat) {
    QStringList out;
    for (const Row &row : chat.rows())
        out.append(row.id());
    return out;
}

QStringList noticeTexts(const Chat &chat) {
    QStringList out;
    for (const Row &row : chat.rows())
        if (const Notice *n = row.asNotice()) out.append(n->text);
    return out;
}

} // namespace TestSupport
