#pragma once
// The one chat session: which conversation is open, its thread, what the assistant remembers, the deep
// dives, the daily quota as the server reports it, the assistant's activity and the composer's state.
// It builds every chat request and follows the server's event stream.
#include "Chat/ChatRows.h"
#include "Chat/Records.h"
#include "Core/Singleton.h"
#include "Platform/Await.h"
#include "Platform/Http.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <limits>
#include <optional>

class QJsonDocument;

// "lumetto.chat.stream": event-stream lines dropped unread and streams given up. Quiet by default.
Q_DECLARE_LOGGING_CATEGORY(lumettoChatStream)
class QNetworkReply;

class Chat : public QObject, public Singleton<Chat> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString server READ server CONSTANT)
    Q_PROPERTY(QVariant c READ cValue NOTIFY cChanged)
    Q_PROPERTY(ChatRows *rows READ rowModel CONSTANT)
    Q_PROPERTY(QVariantList memories READ memoryList NOTIFY memoriesChanged)
    Q_PROPERTY(QVariantList branches READ branchList NOTIFY branchesChanged)
    Q_PROPERTY(QVariant branch READ branchValue NOTIFY branchChanged)
    Q_PROPERTY(QVariant left READ leftValue NOTIFY leftChanged)
    Q_PROPERTY(QVariant limit READ limitValue NOTIFY limitChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool typing READ typing NOTIFY typingChanged)
    Q_PROPERTY(QVariant filler READ fillerValue NOTIFY fillerChanged)
    Q_PROPERTY(bool more READ more NOTIFY moreChanged)
    Q_PROPERTY(bool deepOffer READ deepOffer NOTIFY deepOfferChanged)
    Q_PROPERTY(bool needsHuman READ needsHuman WRITE setNeedsHuman NOTIFY needsHumanChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    // A session on the given server address. The application uses shared(); tests make their own.
    explicit Chat(QString server, QObject *parent = nullptr);
    ~Chat() override;

    // The built-in server address (a build setting), the last link of every address chain.
    static QString defaultServer();
    // The address chain: LUMETTO_SERVER, else the "server" default, else the built-in address.
    static QString configuredServer();

    // --- fields
    const QString &server() const { return m_server; }
    const std::optional<QString> &c() const { return m_c; }
    ChatRows *rowModel() { return &m_rows; }
    const QList<Row> &rows() const { return m_rows.rows(); }
    QList<Item> items() const; // the messages of the thread, notices skipped
    const QList<Memory> &memories() const { return m_memories; }
    const QList<Branch> &branches() const { return m_branches; }
    const std::optional<Branch> &branch() const { return m_branch; }
    std::optional<qint64> left() const { return m_left; }
    std::optional<qint64> limit() const { return m_limit; }
    const QString &state() const { return m_state; }
    bool typing() const { return m_typing; }
    const std::optional<QString> &filler() const { return m_filler; }
    bool more() const { return m_more; }
    bool deepOffer() const { return m_deepOffer; }
    const std::optional<Item> &replyTo() const { return m_replyTo; }
    void setReplyTo(std::optional<Item> item);
    bool needsHuman() const { return m_needsHuman; }
    void setNeedsHuman(bool v);
    bool loaded() const { return m_loaded; }
    const std::optional<QString> &ripristino() const { return m_ripristino; }
    void setRipristino(std::optional<QString> text);

    // --- operations
    // The URL of a chat request for the open conversation: server + path, plus the selector "c".
    QUrl url(const QString &path) const;
    // Switches to conversation c (nothing: the main chat). Starts the new listener, then returns when the
    // state fetch has settled, whether or not the stream has answered yet.
    QCoro::Task<> open(std::optional<QString> c);
    Q_INVOKABLE void startOpen(const QVariant &c); // c null or undefined: the main chat
    // Appends a numbered notice row.
    void notice(const QString &text);
    // The JSON POST of every chat request that changes something: body plus "tz", 60 s time-out. The
    // reply object gets "status" (the HTTP status, 0 without one); a failed exchange gives
    // {"status": 0, "code": "offline"}. It never fails.
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body);
    // Sends one user message: local echo at once, waits for a pending typing ping, posts, runs the
    // human check and one retry on "robot", turns an error code into a notice and restores the draft.
    QCoro::Task<> say(QString text, std::optional<QString> image = std::nullopt, QJsonObject extra = {},
                      std::optional<Ev> local = std::nullopt, std::optional<Doc> doc = std::nullopt);
    // How one send treats what belongs to the main window's composer (a send from another window, the
    // screen-helper panel, leaves both alone).
    struct Invio {
        bool risposta = true;   // the message answers the composer's reply target, which it clears
        bool ripristina = true; // a failure puts the text back into `ripristino`
    };
    // say() with those choices; the notice of a failed send (also added to the thread), or nothing.
    QCoro::Task<std::optional<QString>> say(QString text, Invio invio);
    // A typing ping at most every 1.5 s while the draft changes; one at once when it is emptied.
    Q_INVOKABLE void typed(qint64 len);

    // Message actions.
    QCoro::Task<> rate(Item item, qint64 v);
    QCoro::Task<> star(Item item);
    QCoro::Task<> forget(Memory memory);
    QCoro::Task<> reset();
    // The body of a file the server gave with a message, or nothing (any status but 200, any failure).
    QCoro::Task<std::optional<QByteArray>> download(QString path);
    Q_INVOKABLE void startForget(const QString &id); // the memory with this id
    Q_INVOKABLE void startReset();

    // The human check: parks the caller until the check ends; the token, or nothing when cancelled.
    QCoro::Task<std::optional<QString>> chiediUmano();
    // Ends the check and resumes every parked caller, in arrival order, with the same token.
    void humanDone(std::optional<QString> token);
    Q_INVOKABLE void humanDone(const QVariant &token); // for views: a string token, or nothing
    qsizetype humanWaiting() const { return m_human.size(); }

    // Applies one line of the event stream (the listener's step for each line read).
    void applyLine(QByteArrayView line);

    // How long the listener waits before it reconnects.
    static constexpr std::chrono::milliseconds reconnectPause{2000};
    // Another pause for the listeners started from now on (tests that reconnect many times).
    void setReconnectPause(std::chrono::milliseconds pause) { m_reconnectPause = pause; }
    // No data for this long ends a stream read.
    static constexpr std::chrono::milliseconds streamTimeout{120000};
    // Opening hands the thread's rows to the views in slices of about this much work each (the first
    // slice has a fixed size, the next ones are sized on what the one before cost).
    static constexpr std::chrono::milliseconds sliceBudget{20};
    static constexpr qsizetype firstSlice = 500;
    static constexpr qsizetype maxSlice = 50000;
    // An opening of more rows than this hands the memory it used in passing back to the system.
    static constexpr qsizetype trimAfter = 20000;
    // The reader hands a long conversation's rows over in blocks of this many; while they are placed, the
    // memory of every so many blocks is handed back.
    static constexpr qsizetype readBlock = 4096;
    static constexpr qsizetype trimEveryBlocks = 8;
    // The time-out of every other request (the state fetch, posts, downloads); tests shorten it.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

signals:
    void cChanged();
    void memoriesChanged();
    void branchesChanged();
    void branchChanged();
    void leftChanged();
    void limitChanged();
    void stateChanged();
    void typingChanged();
    void fillerChanged();
    void moreChanged();
    void deepOfferChanged();
    void replyToChanged();
    void needsHumanChanged();
    void loadedChanged();
    void ripristinoChanged();

    // What the mascot reacts to (the application connects these to it): an assistant's message arrived,
    // with the string the server gave for the mascot, if any, and the message's type; the assistant's
    // feelings, a JSON object or array; a mood to show for `ms` milliseconds.
    void arrivato(const std::optional<QString> &corpo, const QString &tipo);
    void feel(const QJsonValue &feelings);
    void mood(const QString &name, qint64 ms);

private:
    friend Singleton<Chat>;
    static Chat *make();
    // GET of the state of the open conversation: the state, or nothing when the fetch failed (no HTTP
    // status, an HTTP error status, a body that is not a state) or the body was null. Only the messages
    // later than `newerThan` are kept.
    QCoro::Task<std::optional<State>> fetchState(qint64 newerThan = std::numeric_limits<qint64>::min());
    // The same with the messages handed over as thread rows in blocks, which the opening then frees one
    // by one as it places them, instead of in the state's list.
    using Blocks = QList<QList<Row>>;
    QCoro::Task<std::optional<State>> fetchState(qint64 newerThan, Blocks *blocks);
    // post() to a URL given in full.
    QCoro::Task<QJsonObject> postTo(QUrl url, QJsonObject body);
    void listen();
    QCoro::Task<> runListener(QPointer<CancelToken> token);
    QCoro::Task<> readStream(QPointer<QNetworkReply> reply, QPointer<CancelToken> token);
    // Brings in the messages the thread lacks. True when a state was fetched and merged, so the thread
    // is complete as of that fetch.
    QCoro::Task<bool> resync(QPointer<CancelToken> token);
    void arrived(Item item);
    QCoro::Task<std::optional<QString>> askHuman();
    QCoro::Task<std::optional<QString>> sayWith(QString text, std::optional<QString> image, QJsonObject extra,
                                                std::optional<Ev> local, std::optional<Doc> doc, Invio invio);
    // The notice of a failed send, or nothing when it went through.
    std::optional<QString> settle(const QJsonObject &reply, qint64 at, const QString &text, bool shown,
                                  bool ripristina);
    qsizetype findRow(const Item &item) const;
    // Applies the event a stream line holds, parsed: a JSON object.
    void applyEvent(const QJsonDocument &line);

    // Field writers: store and notify, unless the value equals the current one.
    void setC(std::optional<QString> v);
    void setMemories(QList<Memory> v);
    void setBranches(QList<Branch> v);
    void setBranch(std::optional<Branch> v);
    void setLeft(std::optional<qint64> v);
    void setLimit(std::optional<qint64> v);
    void setState(const QString &v);
    void setTyping(bool v);
    void setFiller(std::optional<QString> v);
    void setMore(bool v);
    void setDeepOffer(bool v);
    void setLoaded(bool v);

    QVariant cValue() const;
    QVariantList memoryList() const;
    QVariantList branchList() const;
    QVariant branchValue() const;
    QVariant leftValue() const;
    QVariant limitValue() const;
    QVariant fillerValue() const;

    const QString m_server;
    std::optional<QString> m_c;
    ChatRows m_rows;
    QList<Memory> m_memories;
    QList<Branch> m_branches;
    std::optional<Branch> m_branch;
    std::optional<qint64> m_left;
    std::optional<qint64> m_limit;
    QString m_state = QStringLiteral("idle");
    bool m_typing = false;
    std::optional<QString> m_filler;
    bool m_more = false;
    bool m_deepOffer = false;
    std::optional<Item> m_replyTo;
    bool m_needsHuman = false;
    bool m_loaded = false;
    std::optional<QString> m_ripristino;
    qint64 m_notices = 0;

    // Callers parked on the human check, in arrival order.
    struct Parked {
        std::coroutine_handle<> handle;
        std::optional<QString> *result;
    };
    QList<Parked> m_human;
    friend struct HumanAwaiter;
    std::optional<std::chrono::steady_clock::time_point> m_typingAt; // none: no ping yet (the distant past)
    std::optional<QCoro::Task<>> m_typingReq;
    // The `at` of the last echo: each echo's is later, so no two sends share an echo identity.
    qint64 m_lastEchoAt = 0;
    std::chrono::milliseconds m_timeout = Http::defaultTimeout;

    // Each open() bumps the generation; a fetch that settles for an older generation applies nothing.
    quint64 m_generation = 0;
    // The running listener's token: cancelling it ends the listener at its next wait.
    QPointer<CancelToken> m_listener;
    std::chrono::milliseconds m_reconnectPause = reconnectPause;
};
