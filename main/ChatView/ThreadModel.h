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
    enum class Kind : quint8 { Day, Gap, Bubble, Notice, Chips, Offer, Rate, Filler, Dots };
    Q_ENUM(Kind)

    // Where an entry stands: in the greeting, among the rows, in the tail under the last message, or
    // below (the filler line and the dots).
    enum class Slot : quint8 { Greeting, Row, Tail, End };

    // One display entry. It keeps no copy of its message: a thread of half a million messages would hold
    // every record twice. `row` names the session row it draws, `ident` that row's identity.
    struct Entry {
        Kind kind = Kind::Day;
        Slot slot = Slot::Row;
        bool joinedAbove = false;
        bool deep = false;      // a deep dive is open
        bool more = false;      // the offer row's "tell me more"
        bool deepOffer = false; // the offer row's "go deeper"
        qint64 ident = -1;      // -1: the greeting, or below the rows
        qsizetype row = -1;     // the session row, -1 for none
        QString text{};         // the day label, notice, filler or greeting text
        // The same place in the thread: a view's delegate stays with it.
        bool sameKey(const Entry &o) const {
            return kind == o.kind && slot == o.slot && (slot != Slot::Row || ident == o.ident);
        }
        // What the entry shows, besides the message it draws.
        bool sameLook(const Entry &o) const {
            return sameKey(o) && ident == o.ident && joinedAbove == o.joinedAbove && deep == o.deep &&
                   more == o.more && deepOffer == o.deepOffer && text == o.text;
        }
    };

    explicit ThreadModel(QObject *parent = nullptr); // on the shared chat session
    explicit ThreadModel(Chat &chat, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry> &entries() const { return m_entries; }
    // The message an entry draws (a bubble, the offer and rating rows), or nothing.
    const Item *itemOf(const Entry &e) const;
    // The chips of a chips entry.
    QStringList optionsOf(const Entry &e) const;
    // The deep dive a bubble's message opened, in the main chat.
    const Branch *badgeOf(const Entry &e) const;
    // The key a view knows an entry by.
    static QString keyOf(const Entry &e);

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
    // Session rows, first to last.
    struct Rows {
        qsizetype first, last;
    };
    static constexpr Rows noRows{0, -1};
    // Rows [row, row + oldRows) of the entries give way to the entries of the session's rows
    // [row, row + newRows); the greeting above and the filler and dots below are redone too. The entries
    // of the session rows in `changed` are told of a change even where they look the same (they hold no
    // copy of the message to compare). The work grows with the rows named, not with the thread.
    void refresh(qsizetype row, qsizetype oldRows, qsizetype newRows, Rows changed = noRows);
    // The last row's tail and what follows it (the assistant's activity changed).
    void refreshEnd();
    Context context() const;
    QList<Entry> head();
    QList<Entry> trailer() const;
    // Appends the entries of session row i and returns how many.
    int rowEntries(qsizetype i, const Context &ctx, QList<Entry> &out);
    // Entries [at, at + oldCount) become `next`, signalled as the smallest removes, inserts and changes.
    // Kept entries that draw one of the `changed` rows count as changed.
    void apply(qsizetype at, qsizetype oldCount, QList<Entry> next, Rows changed = noRows);
    // Entries from `from` on, which belong to the rows counted from `row` on in m_counts, name those rows'
    // positions: their count there plus `shift`.
    void renumber(qsizetype from, qsizetype row, qsizetype shift);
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
    Item m_hello;                   // the greeting's message
    qint64 m_nextIdent = 1;
    QHash<QDate, QString> m_dayLabels; // of the current language and day
    QDate m_labelsDay;
    QDate m_day; // the local day last asked for, from m_dayStart up to m_dayEnd
    qint64 m_dayStart = 0, m_dayEnd = 0;
    QHash<qint64, Lettore *> m_players;
    QSet<qint64> m_fetching;
};
// It holds no pointer into itself, so a long thread's entries grow by moving their memory.
Q_DECLARE_TYPEINFO(ThreadModel::Entry, Q_RELOCATABLE_TYPE);
