#pragma once
// What the chat tab decides (the tab until the chat window lands): each row's line and look, the
// activity line under the thread and the mascot's backdrop. ChatView.qml binds to it.
#include <QIdentityProxyModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Chat;

// The thread's rows with the line each shows: "You: …" or "Lumetto: …" for a message, "· …" for a
// notice. Notices are drawn muted and italic, local echoes faded. A language change rewrites every line.
class ChatLines : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat tab makes its lines")

public:
    enum Role {
        LineRole = Qt::UserRole + 100,
        NoticeRole,     // the row is a notice
        RowOpacityRole, // 0.55 for a local echo still being sent, else 1
    };

    explicit ChatLines(QAbstractItemModel *rows, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class ChatTab : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ChatLines *lines READ lines CONSTANT)
    // The line under the thread: the server's filler while there is one, else the activity label.
    Q_PROPERTY(QString stateLine READ stateLine NOTIFY changed)
    Q_PROPERTY(bool stateShown READ stateShown NOTIFY changed)
    // A deep dive is open: the mascot sits on the deep backdrop.
    Q_PROPERTY(bool deep READ deep NOTIFY changed)

public:
    explicit ChatTab(QObject *parent = nullptr); // on the shared chat session
    explicit ChatTab(Chat &chat, QObject *parent = nullptr);

    ChatLines *lines() { return &m_lines; }
    QString stateLine() const;
    bool stateShown() const;
    bool deep() const;

signals:
    void changed();

private:
    Chat &m_chat;
    ChatLines m_lines;
};
