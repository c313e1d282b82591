/*
 * Answers the chat header from the session at the moment of each read, and funnels three change
 * signals into one, so a bound view reads its properties again whichever of them fired.
 */
#include "ChatView/Who.h"

#include "Chat/Chat.h"
#include "Core/L.h"

#include <QQmlEngine>

namespace {
const QString facePath = QStringLiteral(":/lumetto.png");
}

Who *Who::create(QQmlEngine *, QJSEngine *) {
    static Who *instance = new Who(Chat::shared());
    // Without this the QML engine could delete the object that the static pointer still names.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

Who::Who(Chat &chat, QObject *parent) : QObject(parent), m_chat(chat) {
    connect(&chat, &Chat::stateChanged, this, &Who::changed);
    connect(&chat, &Chat::cChanged, this, &Who::changed);
    connect(&Lingua::shared(), &Lingua::changed, this, &Who::changed);
}

const QImage &Who::face() {
    static const QImage image(facePath);
    return image;
}

// ":/lumetto.png" becomes "qrc:/lumetto.png", the form QML loads.
QUrl Who::faceUrl() { return face().isNull() ? QUrl() : QUrl(QStringLiteral("qrc") + facePath); }

QString Who::stateLine() const { return L::state().value(m_chat.state()).toUpper(); }

QString Who::stato() const { return m_chat.state(); }

bool Who::deep() const { return m_chat.c().has_value(); }
