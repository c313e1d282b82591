#pragma once
// The thread as the chat window draws it: the session's rows flattened into display entries (greeting,
// day separators, spacers, bubbles, notices, the tail under the last message, the filler line and the
// typing dots). Every change of the session is applied as the smallest inserts, removes and changes, and
// each row keeps one identity for as long as it stays in the thread, also when the server's copy
// replaces its echo, so a delegate's own state (a bubble's player) never moves to another message.
#include "Chat/Records.h"

#include <QAbstractListModel>
#include <QAudioOutput>
#include <QBuffer>
#include <QHash>
#include <QMediaPlayer>
#include <QSet>
#include <QTemporaryFile>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Chat;

// The player of one voice note, on the bytes the server gave (from a file of the private recordings
// folder: the media stack will not play MPEG-4 from memory).
class Lettore : public QObject {
    Q_OBJECT
public:
    Lettore(QByteArray bytes, QObject *parent);
    bool playing() const;
    void toggle();
signals:
    void changed();

private:
    QTemporaryFile m_file;
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

class ThreadModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Kind { Day, Gap, Bubble, Notice, Chips, Offer, Rate, Filler, Dots };

    // One display entry. `ident` names the session row it belongs to (-1: the greeting, or nothing).
    struct Entry {
        QString key{};
        Kind kind = Kind::Day;
        qint64 ident = -1;
        QString text{};        // the day label, notice or filler text
        QStringList options{}; // the chips of a question or of the starters
        Item item{};           // bubbles and the tail
        bool joinedAbove = false;
        bool deep = false;      // a deep dive is open
        bool more = false;      // the offer row's "tell me more"
        bool deepOffer = false; // the offer row's "go deeper"
        QString badgeTitle{};   // the deep dive this message opened: its title and time
        qint64 badgeAt = 0;
        bool operator==(const Entry &) const = default;
    };

    explicit ThreadModel(QObject *parent = nullptr); // on the shared chat session
    explicit ThreadModel(Chat &chat, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry> &entries() const { return m_entries; }

    // Actions of a bubble, by its row identity. A row that has left the thread does nothing.
    Q_INVOKABLE void reply(qint64 ident);
    Q_INVOKABLE void copy(qint64 ident);
    Q_INVOKABLE void deeper(qint64 ident);
    Q_INVOKABLE void star(qint64 ident);
    // Thumbs up (1) or down (-1): sends that rating, or 0 when the message already has it.
    Q_INVOKABLE void rate(qint64 ident, int thumb);
    Q_INVOKABLE void openBranch(qint64 at);
    // Saves and opens the file a message offers.
    Q_INVOKABLE void openFile(qint64 ident);
    // Saves and opens the whole text of a message shown cut, as a text file.
    Q_INVOKABLE void openWhole(qint64 ident);
    // A context-menu entry ("reply", "copy", "deep", "star").
    Q_INVOKABLE void choose(qint64 ident, const QString &action);
    // Plays or pauses a voice note; the first tap fetches it, once.
    Q_INVOKABLE void play(qint64 ident);

    // The item of a row identity, or nothing when it has left the thread.
    std::optional<Item> itemOf(qint64 ident) const;

signals:
    // Scroll to the end, gliding or at once.
    void toEnd(bool animated);

private:
    // What the entries of every row depend on beyond the rows around it.
    struct Context {
        bool deep = false;
        bool quiet = false; // the assistant neither works nor types
    };

    void redraw(qint64 ident);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    void rowsReset();
    // Everything again (the conversation, its deep dives or the language changed).
    void rebuild();
    // Rows [row, row + oldRows) of the entries give way to the entries of the session's rows
    // [row, row + newRows); the greeting above and the filler and dots below are redone too. The work
    // grows with the rows named, not with the thread.
    void refresh(qsizetype row, qsizetype oldRows, qsizetype newRows);
    // The last row's tail and what follows it (the assistant's activity changed).
    void refreshEnd();
    Context context() const;
    QList<Entry> head();
    QList<Entry> trailer() const;
    // Appends the entries of session row i and returns how many.
    int rowEntries(qsizetype i, const Context &ctx, QList<Entry> &out);
    // Entries [at, at + oldCount) become `next`, signalled as the smallest removes, inserts and changes.
    void apply(qsizetype at, qsizetype oldCount, QList<Entry> next);
    // The position of the first entry of session row i (the end of the rows for i == their count).
    qsizetype entryOf(qsizetype row) const;
    QString dayOf(qint64 at);
    // The local day of a message time.
    QDate localDay(qint64 at);

    Chat &m_chat;
    QList<Entry> m_entries;
    QList<qint64> m_idents;         // one identity per session row, in the session's order
    QList<int> m_counts;            // how many entries each session row has, in the session's order
    qsizetype m_head = 0;           // entries of the greeting, before the rows
    qsizetype m_trailer = 0;        // entries of the filler and the dots, after the rows
    QHash<qint64, Branch> m_badges; // the deep dive each message opened, in the main chat
    qint64 m_nextIdent = 1;
    QHash<QDate, QString> m_dayLabels; // of the current language and day
    QDate m_labelsDay;
    QDate m_day; // the local day last asked for, from m_dayStart up to m_dayEnd
    qint64 m_dayStart = 0, m_dayEnd = 0;
    QHash<qint64, Lettore *> m_players;
    QSet<qint64> m_fetching;
};
// Its members (Qt's strings and lists, optionals, an Item) hold no pointer into themselves, so a long
// thread's entries grow by moving their memory instead of every entry.
Q_DECLARE_TYPEINFO(ThreadModel::Entry, Q_RELOCATABLE_TYPE);
