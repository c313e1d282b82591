#pragma once
// What the chat window's end-to-end tests do with the conversation: type a message and send it with
// Return, and wait until the server has it and the assistant has answered.
#include "Chat/Chat.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <optional>

namespace ChatE2e {

// The user's message as the server confirmed it.
inline std::optional<Item> confirmedMine(const QString &text) {
    for (const Item &i : Chat::shared().items())
        if (i.mine() && !i.isLocal() && i.ev.text == text) return i;
    return std::nullopt;
}

// The server has the message and the assistant has finished answering it.
inline bool answered(const QString &text) {
    return QTest::qWaitFor(
        [&] {
            const Chat &chat = Chat::shared();
            return confirmedMine(text) && !chat.items().last().mine() && !chat.typing() &&
                   chat.state() == u"idle";
        },
        20000);
}

// Types into the compose field and presses Return; false when the field never takes the keys.
[[nodiscard]] inline bool typeAndReturn(QQuickWindow *window, const QString &text) {
    QQuickItem *field = window->findChild<QQuickItem *>("field");
    field->forceActiveFocus();
    // The keys reach the field only once its window is active as well.
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, 15000)) return false;
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    return true;
}

} // namespace ChatE2e
