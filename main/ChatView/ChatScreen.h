#pragma once
// What the chat screen decides: the input text and what sends it, the quota state of every compose
// control, the remaining-messages line, the reply and deep-dive banners, the mascot while the user types
// and the draft a failed send gives back. ChatView.qml draws it.
#include "Allegati/Registratore.h"
#include "Core/L.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Chat;

class ChatScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The input text, bound both ways to the field.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(Registratore *rec READ rec CONSTANT)
    // The file picker's name filters.
    Q_PROPERTY(QStringList filtri READ filtri CONSTANT)
    // The server reported no messages left today: field, attach, mic/send, drop and chips refuse.
    Q_PROPERTY(bool exhausted READ exhausted NOTIFY changed)
    // The input text (spaces and tabs trimmed, newlines kept) is empty and nothing records.
    Q_PROPERTY(bool micMode READ micMode NOTIFY changed)
    Q_PROPERTY(bool attachEnabled READ attachEnabled NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString sendIcon READ sendIcon NOTIFY changed)
    // The seconds recorded, as "0:07".
    Q_PROPERTY(QString recTime READ recTime NOTIFY changed)
    Q_PROPERTY(bool leftShown READ leftShown NOTIFY changed)
    Q_PROPERTY(QString leftLine READ leftLine NOTIFY changed)
    // The reply banner: shown while a message is the reply target.
    Q_PROPERTY(bool replyShown READ replyShown NOTIFY changed)
    Q_PROPERTY(QString replyAuthor READ replyAuthor NOTIFY changed)
    Q_PROPERTY(QString replyPreview READ replyPreview NOTIFY changed)
    Q_PROPERTY(bool replyDeeper READ replyDeeper NOTIFY changed)
    // The deep-dive banner: needs both the open deep dive and its selector.
    Q_PROPERTY(bool deepShown READ deepShown NOTIFY changed)
    Q_PROPERTY(QString deepTitle READ deepTitle NOTIFY changed)
    Q_PROPERTY(QString deepLabel READ deepLabel NOTIFY changed)

public:
    explicit ChatScreen(QObject *parent = nullptr); // on the shared chat session
    explicit ChatScreen(Chat &chat, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    Registratore *rec() { return &m_rec; }
    QStringList filtri() const;

    bool exhausted() const;
    bool micMode() const;
    bool attachEnabled() const { return !exhausted() && !m_rec.on(); }
    QString placeholder() const;
    QString sendIcon() const;
    QString recTime() const { return QStringLiteral("0:%1").arg(m_rec.secondi(), 2, 10, QLatin1Char('0')); }
    bool leftShown() const;
    QString leftLine() const;
    bool replyShown() const;
    QString replyAuthor() const;
    QString replyPreview() const;
    bool replyDeeper() const;
    bool deepShown() const;
    QString deepTitle() const;
    QString deepLabel() const { return QStringLiteral("🔎 ") + L::deepTitle(); }

    // The one send path of typed text (field, button, chips): trimmed, refused when empty or when the
    // quota is exhausted. True when it went out. It never changes the input text.
    Q_INVOKABLE bool say(const QString &text);
    // Return in the field and the send button: sends the input text and empties the field.
    Q_INVOKABLE void submit();
    // The mic/send button: records in mic mode, sends otherwise, stops and sends a recording.
    Q_INVOKABLE void micOrSend();
    // The attach button: asks the view for its file picker (scegli), whose choice comes to scelto().
    Q_INVOKABLE void attach();
    Q_INVOKABLE void scelto(const QUrl &url);
    // A drop of files: sends the first as an attachment. False (rejected, and the drag's source told
    // nothing was done) without a URL or quota, when the first is no file (a folder: the user is told),
    // or when the source does not offer a copy: the file is read after the drop, and a source told it
    // was moved may delete it. `offerte` holds the source's Qt::DropActions.
    Q_INVOKABLE bool drop(const QList<QUrl> &urls, int offerte = Qt::CopyAction);
    Q_INVOKABLE void closeReply();
    Q_INVOKABLE void goDeeper();
    Q_INVOKABLE void backToChat();
    // The compose area leaves: a recording in progress, or one about to start, is discarded.
    Q_INVOKABLE void leave();

signals:
    void textChanged();
    void changed();
    void scegli();

private:
    void ripristino();
    void allegaFile(const QUrl &url);

    Chat &m_chat;
    QString m_text;
    Registratore m_rec{m_chat};
};
