#include "ChatView/ThreadModel.h"

#include "Allegati/Registratore.h"

#include "Chat/Chat.h"
#include "ChatView/ApriFile.h"
#include "ChatView/TestoChat.h"
#include "Core/L.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>

namespace {

enum Role {
    KindRole = Qt::UserRole + 1,
    KeyRole,
    IdentRole,
    TextRole,
    OptionsRole,
    MineRole,
    JoinedAboveRole,
    RadiiRole,
    OpacityRole,
    QuoteAuthorRole,
    QuoteTextRole,
    PictureRole,
    DocRole,
    FileRole,
    VoiceRole,
    PlayRole,
    BodyRole,
    ActionsRole,
    DeeperRole,
    BadgeTitleRole,
    BadgeAtRole,
    MenuRole,
    MoreRole,
    DeepChipRole,
    UpRole,
    DownRole,
    StarRole,
    PlayingRole,
    WholeRole,
};

QVariantMap toggle(const QString &icon, bool on) {
    return {{"icon", on ? icon + ".fill" : icon}, {"on", on}};
}

// What the bubble body holds below the quote, picture and document: one of these.
enum class Body { File, Voice, Text, Nothing };

Body bodyOf(const Item &item) {
    if (item.ev.type == u"file" && item.ev.name) return Body::File;
    if (item.ev.type == u"voice" || item.audio) return Body::Voice;
    if (!item.ev.text.isEmpty()) return Body::Text;
    return Body::Nothing;
}

QVariantMap chip(const QString &icon, const QString &title, const QString &sub) {
    return {{"icon", icon}, {"title", title}, {"sub", sub}};
}

QVariantMap docChip(const Doc &doc) {
    return chip(doc.kind ? doc.kind->left(4) : QStringLiteral("PDF"), doc.name,
                doc.pages > 0 ? QString::number(doc.pages) : QString());
}

// The pieces of a text between white space (ASCII, as a regular expression's \\s), counted without
// splitting it: a message may be megabytes.
qsizetype words(QStringView text) {
    qsizetype count = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool space = c == u' ' || (c >= u'\t' && c <= u'\r');
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

QVariantMap fileChip(const Item &item) {
    const QString name = item.ev.name.value_or(QString());
    const QStringList pieces = name.split(u'.', Qt::SkipEmptyParts);
    const QString icon = pieces.isEmpty() ? QString() : pieces.last().toUpper().left(4);
    return chip(icon, name, QString::number(words(item.ev.text)) + u' ' + L::words());
}

// A message text too long to lay out is shown cut, with this chip to read it whole as a text file.
QVariantMap wholeChip(const Item &item) {
    return chip(QStringLiteral("TXT"), L::wholeMessage(),
                QString::number(words(item.ev.text)) + u' ' + L::words());
}

// The quote shows two lines: a few hundred characters are plenty, and a server's megabytes are not laid
// out.
constexpr qsizetype quoteShown = 400;

// Top left, top right, bottom right, bottom left: 20 everywhere but the sender's side, whose bottom
// corner is always the tail (7) and whose top corner joins the bubble above.
QVariantList radii(bool mine, bool joinedAbove) {
    const int joined = joinedAbove ? 7 : 20;
    return mine ? QVariantList{20, joined, 7, 20} : QVariantList{joined, 20, 20, 7};
}

QVariantMap menuEntry(const QString &action, const QString &label) {
    return {{"action", action}, {"label", label}};
}

} // namespace

ThreadModel::ThreadModel(QObject *parent) : ThreadModel(Chat::shared(), parent) {}

ThreadModel::ThreadModel(Chat &chat, QObject *parent) : QAbstractListModel(parent), m_chat(chat) {
    ChatRows *rows = chat.rowModel();
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); });
    connect(rows, &QAbstractItemModel::modelReset, this, &ThreadModel::rowsReset);
    connect(
        rows, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &first, const QModelIndex &last) { rowsChanged(first.row(), last.row()); });
    // Scrolling: a new or removed row and the typing dots glide to the end, a load jumps there.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows, signal, this, [this] { emit toEnd(true); });
    connect(&chat, &Chat::typingChanged, this, [this] { emit toEnd(true); });
    connect(&chat, &Chat::loadedChanged, this, [this] { emit toEnd(false); });
    // Whether a deep dive is open and which deep dive each message opened reach every bubble; the rest
    // only the greeting, the last row's tail and the lines below it.
    for (auto signal : {&Chat::cChanged, &Chat::branchesChanged, &Chat::branchChanged})
        connect(&chat, signal, this, &ThreadModel::rebuild);
    for (auto signal : {&Chat::stateChanged, &Chat::typingChanged, &Chat::fillerChanged, &Chat::moreChanged,
                        &Chat::deepOfferChanged, &Chat::loadedChanged})
        connect(&chat, signal, this, &ThreadModel::refreshEnd);
    connect(&Lingua::shared(), &Lingua::changed, this, [this] {
        m_dayLabels.clear();
        rebuild();
        if (!m_entries.isEmpty()) emit dataChanged(index(0), index(int(m_entries.size()) - 1));
    });
    rowsReset();
}

// The entries of a row depend on the row above it (separator, join) and on being the last (tail): a
// change of rows redoes them and the rows on either side.
void ThreadModel::rowsInserted(int first, int last) {
    const qsizetype added = last - first + 1;
    const qsizetype above = first > 0 ? 1 : 0, below = first < m_idents.size() ? 1 : 0;
    m_idents.insert(first, added, 0);
    for (qsizetype i = first; i <= last; ++i)
        m_idents[i] = m_nextIdent++;
    m_counts.insert(first, added, 0); // no entries yet
    refresh(first - above, above + added + below, above + added + below);
}

void ThreadModel::rowsRemoved(int first, int last) {
    const qsizetype removed = last - first + 1;
    const qsizetype above = first > 0 ? 1 : 0, below = last + 1 < m_idents.size() ? 1 : 0;
    for (int i = first; i <= last; ++i)
        delete m_players.take(m_idents.at(i));
    m_idents.remove(first, removed);
    refresh(first - above, above + removed + below, above + below);
}

void ThreadModel::rowsChanged(int first, int last) {
    const qsizetype rows = last - first + 1 + (last + 1 < m_idents.size() ? 1 : 0);
    refresh(first, rows, rows, {first, last});
}

void ThreadModel::rowsReset() {
    qDeleteAll(m_players);
    m_players.clear();
    m_idents.clear();
    for (qsizetype i = 0; i < m_chat.rows().size(); ++i)
        m_idents.append(m_nextIdent++);
    rebuild();
}

void ThreadModel::refreshEnd() {
    const qsizetype last = m_idents.isEmpty() ? 0 : 1;
    refresh(m_idents.size() - last, last, last);
}

QString ThreadModel::dayOf(qint64 at) {
    const QDate today = QDate::currentDate();
    if (m_labelsDay != today) {
        m_dayLabels.clear();
        m_labelsDay = today;
    }
    const QDate d = QDateTime::fromMSecsSinceEpoch(at).date();
    auto it = m_dayLabels.find(d);
    if (it == m_dayLabels.end()) it = m_dayLabels.insert(d, TestoChat::dayLabel(at, today).toUpper());
    return *it;
}

QDate ThreadModel::localDay(qint64 at) {
    // Each conversion to local time asks the system for its time zone (a file lookup): neighbouring
    // messages nearly always fall on the day of the one before, whose bounds are kept.
    if (at < m_dayStart || at >= m_dayEnd) {
        m_day = QDateTime::fromMSecsSinceEpoch(at).date();
        m_dayStart = m_day.startOfDay().toMSecsSinceEpoch();
        m_dayEnd = m_day.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return m_day;
}

ThreadModel::Context ThreadModel::context() const {
    return {.deep = m_chat.c().has_value(), .quiet = m_chat.state() == u"idle" && !m_chat.typing()};
}

QList<ThreadModel::Entry> ThreadModel::head() {
    QList<Entry> out;
    const QList<Row> &rows = m_chat.rows();
    const bool noItems = std::none_of(rows.cbegin(), rows.cend(), [](const Row &r) { return r.asItem(); });
    if (!m_chat.loaded() || !noItems) return out;
    const bool deep = m_chat.c().has_value();
    out.append(
        {.kind = Kind::Day, .slot = Slot::Greeting, .text = dayOf(QDateTime::currentMSecsSinceEpoch())});
    m_hello = Item{};
    m_hello.from = QStringLiteral("ai");
    if (const auto &branch = m_chat.branch()) {
        m_hello.ev =
            Ev{QStringLiteral("bubble"), L::deepHello(branch->title.left(80)), std::nullopt, std::nullopt};
        out.append({.kind = Kind::Bubble, .slot = Slot::Greeting, .deep = deep, .text = m_hello.ev.text});
    } else {
        m_hello.ev = Ev{QStringLiteral("question"), L::hello(), std::nullopt, std::nullopt};
        out.append({.kind = Kind::Bubble, .slot = Slot::Greeting, .deep = deep, .text = m_hello.ev.text});
        out.append({.kind = Kind::Chips, .slot = Slot::Greeting});
    }
    return out;
}

QList<ThreadModel::Entry> ThreadModel::trailer() const {
    QList<Entry> out;
    if (const auto &filler = m_chat.filler())
        out.append({.kind = Kind::Filler, .slot = Slot::End, .text = *filler});
    if (m_chat.typing()) out.append({.kind = Kind::Dots, .slot = Slot::End});
    return out;
}

int ThreadModel::rowEntries(qsizetype i, const Context &ctx, QList<Entry> &out) {
    const qsizetype before = out.size();
    const QList<Row> &rows = m_chat.rows();
    const qint64 ident = m_idents.at(i);
    if (const Notice *notice = rows.at(i).asNotice()) {
        out.append({.kind = Kind::Notice, .ident = ident, .row = i, .text = notice->text});
        return 1;
    }
    const Item &x = *rows.at(i).asItem();
    const Item *p = i > 0 ? rows.at(i - 1).asItem() : nullptr;
    if (!p || localDay(p->at) != localDay(x.at))
        out.append({.kind = Kind::Day, .ident = ident, .row = i, .text = dayOf(x.at)});
    else if (p->mine() != x.mine())
        out.append({.kind = Kind::Gap, .ident = ident, .row = i});
    out.append({.kind = Kind::Bubble,
                .joinedAbove = p && p->mine() == x.mine(),
                .deep = ctx.deep,
                .ident = ident,
                .row = i});
    if (i == rows.size() - 1 && !x.mine()) {
        // The tail under the last message, when it is the assistant's.
        if (x.ev.quick_replies && x.ev.type == u"question")
            out.append({.kind = Kind::Chips, .slot = Slot::Tail, .ident = ident, .row = i});
        else if (ctx.quiet && x.ev.type == u"bubble" && (m_chat.more() || (m_chat.deepOffer() && !ctx.deep)))
            out.append({.kind = Kind::Offer,
                        .slot = Slot::Tail,
                        .deep = ctx.deep,
                        .more = m_chat.more(),
                        .deepOffer = m_chat.deepOffer() && !ctx.deep,
                        .ident = ident,
                        .row = i});
        if (ctx.quiet || x.fb)
            out.append({.kind = Kind::Rate, .slot = Slot::Tail, .deep = ctx.deep, .ident = ident, .row = i});
    }
    return int(out.size() - before);
}

void ThreadModel::rebuild() {
    // The deep dive each message opened: the first branch with its time, in the main chat only.
    m_badges.clear();
    if (!m_chat.c())
        for (const Branch &b : m_chat.branches())
            if (!m_badges.contains(b.at)) m_badges.insert(b.at, b);
    const Context ctx = context();
    QList<Entry> all = head();
    m_head = all.size();
    m_counts.clear();
    m_counts.reserve(m_idents.size());
    for (qsizetype i = 0; i < m_idents.size(); ++i)
        m_counts.append(rowEntries(i, ctx, all));
    const QList<Entry> below = trailer();
    m_trailer = below.size();
    all.append(below);
    apply(0, m_entries.size(), std::move(all));
    // The deep dives, the language or whether one is open reach what every bubble shows, and the entries
    // hold no copy of it to compare: all of them are told.
    if (!m_entries.isEmpty()) emit dataChanged(index(0), index(int(m_entries.size()) - 1));
}

qsizetype ThreadModel::entryOf(qsizetype row) const {
    // Summed from the nearer end: the rows that change are nearly always the last ones.
    qsizetype at = 0;
    if (row <= m_counts.size() / 2) {
        at = m_head;
        for (qsizetype i = 0; i < row; ++i)
            at += m_counts.at(i);
    } else {
        at = m_entries.size() - m_trailer;
        for (qsizetype i = row; i < m_counts.size(); ++i)
            at -= m_counts.at(i);
    }
    return at;
}

void ThreadModel::refresh(qsizetype row, qsizetype oldRows, qsizetype newRows, Rows changed) {
    const Context ctx = context();
    // From the bottom up, so that the positions still to change hold.
    QList<Entry> below = trailer();
    const qsizetype belowSize = below.size();
    apply(m_entries.size() - m_trailer, m_trailer, std::move(below));
    m_trailer = belowSize;

    const qsizetype at = entryOf(row);
    qsizetype oldCount = 0;
    for (qsizetype i = row; i < row + oldRows; ++i)
        oldCount += m_counts.at(i);
    QList<Entry> next;
    QList<int> counts;
    counts.reserve(newRows);
    for (qsizetype i = row; i < row + newRows; ++i)
        counts.append(rowEntries(i, ctx, next));
    // The entries below name their rows' new positions before any view hears of the change.
    renumber(at + oldCount, row + oldRows, newRows - oldRows);
    apply(at, oldCount, std::move(next), changed);
    m_counts.remove(row, oldRows);
    m_counts.insert(row, newRows, 0);
    std::copy(counts.cbegin(), counts.cend(), m_counts.begin() + row);

    QList<Entry> above = head();
    const qsizetype aboveSize = above.size();
    apply(0, m_head, std::move(above));
    m_head = aboveSize;
}

void ThreadModel::renumber(qsizetype from, qsizetype row, qsizetype shift) {
    // Rows come and go near the end nearly always, so few entries follow. (With no shift the entries may
    // still name their rows' old positions: rows were put in above them.)
    qsizetype e = from;
    for (qsizetype i = row; i < m_counts.size(); ++i)
        for (int k = 0; k < m_counts.at(i); ++k)
            m_entries[e++].row = i + shift;
}

void ThreadModel::apply(qsizetype at, qsizetype oldSize, QList<Entry> next, Rows changedRows) {
    // The entries hold no copy of the message to compare: those that draw a changed one are told.
    const auto same = [&](const Entry &old, const Entry &now) {
        const bool draws = now.slot == Slot::Tail || (now.kind == Kind::Bubble && now.slot == Slot::Row);
        return old.sameLook(now) && !(draws && now.row >= changedRows.first && now.row <= changedRows.last);
    };
    const qsizetype newSize = next.size();
    const auto old = [&](qsizetype i) -> const Entry & { return m_entries.at(at + i); };
    qsizetype prefix = 0;
    while (prefix < oldSize && prefix < newSize && old(prefix).sameKey(next.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           old(oldSize - 1 - suffix).sameKey(next.at(newSize - 1 - suffix)))
        ++suffix;

    // Entries kept on both sides whose content differs: changes at their (new) position.
    // Every kept entry takes its new self, which may name its row at another position.
    QList<qsizetype> changed;
    // A changed one learns its row at once and the rest of itself with its change.
    for (qsizetype i = 0; i < prefix; ++i) {
        if (!same(old(i), next.at(i))) {
            changed.append(i);
            m_entries[at + i].row = next.at(i).row;
        } else {
            m_entries[at + i] = std::move(next[i]);
        }
    }
    for (qsizetype j = 0; j < suffix; ++j) {
        const qsizetype o = at + oldSize - 1 - j, n = newSize - 1 - j;
        if (!same(m_entries.at(o), next.at(n))) {
            changed.append(n);
            m_entries[o].row = next.at(n).row;
        } else {
            m_entries[o] = std::move(next[n]);
        }
    }

    const qsizetype removed = oldSize - prefix - suffix, inserted = newSize - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, int(at + prefix), int(at + prefix + removed - 1));
        m_entries.remove(at + prefix, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(at + prefix), int(at + prefix + inserted - 1));
        m_entries.insert(at + prefix, inserted, Entry{});
        std::move(next.begin() + prefix, next.begin() + prefix + inserted, m_entries.begin() + at + prefix);
        endInsertRows();
    }
    for (qsizetype i : changed) {
        m_entries[at + i] = std::move(next[i]);
        emit dataChanged(index(int(at + i)), index(int(at + i)));
    }
}

int ThreadModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QHash<int, QByteArray> ThreadModel::roleNames() const {
    return {{KindRole, "kind"},
            {KeyRole, "key"},
            {IdentRole, "ident"},
            {TextRole, "text"},
            {OptionsRole, "options"},
            {MineRole, "mine"},
            {JoinedAboveRole, "joinedAbove"},
            {RadiiRole, "radii"},
            {OpacityRole, "bubbleOpacity"},
            {QuoteAuthorRole, "quoteAuthor"},
            {QuoteTextRole, "quoteText"},
            {PictureRole, "picture"},
            {DocRole, "doc"},
            {FileRole, "file"},
            {VoiceRole, "voice"},
            {PlayRole, "playable"},
            {BodyRole, "body"},
            {ActionsRole, "actions"},
            {DeeperRole, "deeper"},
            {BadgeTitleRole, "badgeTitle"},
            {BadgeAtRole, "badgeAt"},
            {MenuRole, "menu"},
            {MoreRole, "more"},
            {DeepChipRole, "deepChip"},
            {UpRole, "up"},
            {DownRole, "down"},
            {StarRole, "star"},
            {PlayingRole, "playIcon"},
            {WholeRole, "whole"}};
}

QVariant ThreadModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const Entry &e = m_entries.at(index.row());
    static const Item none;
    const Item *drawn = itemOf(e);
    const Item &x = drawn ? *drawn : none;
    const Body body = bodyOf(x);
    switch (role) {
    case KindRole:
        return int(e.kind); // ThreadModel.Kind in the views
    case KeyRole:
        return keyOf(e);
    case IdentRole:
        return e.ident;
    case TextRole:
        if (e.kind == Kind::Bubble) return body == Body::Text ? TestoChat::linked(x.ev.text) : QString();
        return e.text;
    case OptionsRole:
        return optionsOf(e);
    case MineRole:
        return x.mine();
    case JoinedAboveRole:
        return e.joinedAbove;
    case RadiiRole:
        return radii(x.mine(), e.joinedAbove);
    case OpacityRole:
        return x.isLocal() ? 0.85 : 1.0;
    case QuoteAuthorRole:
        if (!x.reply) return QString();
        return x.reply->from == u"ai" ? L::lumetto() : L::you();
    case QuoteTextRole:
        if (!x.reply) return QString();
        return x.reply->text.size() > quoteShown && x.reply->text.at(quoteShown - 1).isHighSurrogate()
                   ? x.reply->text.left(quoteShown - 1)
                   : x.reply->text.left(quoteShown);
    case PictureRole:
        // Only a data URL that decodes reaches the view, so a broken one shows nothing.
        return x.image && !TestoChat::dataImage(*x.image).isNull() ? *x.image : QString();
    case DocRole:
        return x.doc ? QVariant(docChip(*x.doc)) : QVariant();
    case FileRole:
        return body == Body::File ? QVariant(fileChip(x)) : QVariant();
    case VoiceRole:
        if (body != Body::Voice) return QVariant();
        return x.ev.text == u"…" ? QString() : TestoChat::linked(x.ev.text);
    case PlayRole:
        return body == Body::Voice && x.audio.has_value();
    case BodyRole:
        return body == Body::Text;
    case ActionsRole:
        return !x.isLocal() && x.at > 0;
    case DeeperRole:
        return !e.deep;
    case BadgeTitleRole: {
        const Branch *badge = badgeOf(e);
        return badge ? badge->title : QString();
    }
    case BadgeAtRole: {
        const Branch *badge = badgeOf(e);
        return badge ? badge->at : 0;
    }
    case MenuRole: {
        QVariantList menu{menuEntry("reply", L::reply()), menuEntry("copy", L::copy())};
        if (!e.deep && !x.isLocal()) menu.append(menuEntry("deep", L::deep()));
        if (e.deep && !x.mine()) menu.append(menuEntry("star", L::star()));
        return menu;
    }
    case MoreRole:
        return e.more ? L::more() : QString();
    case DeepChipRole:
        return e.deepOffer ? QStringLiteral("🔎 ") + L::deep().toLower() : QString();
    // A thumb shows filled while it is the rating; the star only in a deep dive.
    case UpRole:
        return toggle(QStringLiteral("hand.thumbsup"), x.fb == 1);
    case DownRole:
        return toggle(QStringLiteral("hand.thumbsdown"), x.fb == -1);
    case StarRole:
        if (!e.deep) return QVariant();
        return toggle(QStringLiteral("star"), x.star == true);
    case PlayingRole:
        return m_players.contains(e.ident) && m_players.value(e.ident)->playing()
                   ? QStringLiteral("pause.fill")
                   : QStringLiteral("play.fill");
    case WholeRole:
        return body == Body::Text && x.ev.text.size() > Collegamenti::mostShown ? QVariant(wholeChip(x))
                                                                                : QVariant();
    default:
        return {};
    }
}

const Item *ThreadModel::itemOf(const Entry &e) const {
    if (e.kind != Kind::Bubble && e.kind != Kind::Offer && e.kind != Kind::Rate) return nullptr;
    if (e.slot == Slot::Greeting) return &m_hello;
    const QList<Row> &rows = m_chat.rows();
    return e.row >= 0 && e.row < rows.size() ? rows.at(e.row).asItem() : nullptr;
}

QStringList ThreadModel::optionsOf(const Entry &e) const {
    if (e.kind != Kind::Chips) return {};
    if (e.slot == Slot::Greeting) return L::starters();
    const QList<Row> &rows = m_chat.rows();
    const Item *x = e.row >= 0 && e.row < rows.size() ? rows.at(e.row).asItem() : nullptr;
    return x && x->ev.quick_replies ? *x->ev.quick_replies : QStringList();
}

const Branch *ThreadModel::badgeOf(const Entry &e) const {
    if (e.kind != Kind::Bubble || e.slot != Slot::Row) return nullptr;
    const Item *x = itemOf(e);
    if (!x) return nullptr;
    const auto it = m_badges.constFind(x->at);
    return it == m_badges.cend() ? nullptr : &*it;
}

QString ThreadModel::keyOf(const Entry &e) {
    static const char kinds[] = {'d', 's', 'b', 'n', 'c', 'o', 'r', 'f', 't'};
    const char kind = kinds[int(e.kind)];
    switch (e.slot) {
    case Slot::Greeting:
        return QString(QLatin1Char('g')) + QLatin1Char(kind);
    case Slot::Tail:
        return QString(QLatin1Char('t')) + QLatin1Char(kind);
    case Slot::End:
        return QString(QLatin1Char(kind));
    case Slot::Row:
        break;
    }
    return QLatin1Char(kind) + QString::number(e.ident);
}

std::optional<Item> ThreadModel::itemOf(qint64 ident) const {
    const qsizetype i = m_idents.indexOf(ident);
    if (i < 0) return std::nullopt;
    if (const Item *item = m_chat.rows().at(i).asItem()) return *item;
    return std::nullopt;
}

void ThreadModel::reply(qint64 ident) {
    if (auto x = itemOf(ident)) m_chat.setReplyTo(*x);
}

void ThreadModel::copy(qint64 ident) {
    if (auto x = itemOf(ident)) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(x->ev.text);
    }
}

void ThreadModel::deeper(qint64 ident) {
    if (auto x = itemOf(ident); x && !x->isLocal()) m_chat.open(QString::number(x->at));
}

void ThreadModel::star(qint64 ident) {
    if (auto x = itemOf(ident)) m_chat.star(*x);
}

void ThreadModel::rate(qint64 ident, int thumb) {
    if (auto x = itemOf(ident)) m_chat.rate(*x, x->fb == thumb ? 0 : thumb);
}

void ThreadModel::openBranch(qint64 at) { m_chat.open(QString::number(at)); }

void ThreadModel::openFile(qint64 ident) {
    if (auto x = itemOf(ident)) ApriFile::shared().apri(m_chat, *x);
}

void ThreadModel::openWhole(qint64 ident) {
    auto x = itemOf(ident);
    if (!x) return;
    x->ev.name = QStringLiteral("Lumetto.txt");
    ApriFile::shared().apri(m_chat, *x);
}

void ThreadModel::choose(qint64 ident, const QString &action) {
    if (action == u"reply")
        reply(ident);
    else if (action == u"copy")
        copy(ident);
    else if (action == u"deep")
        deeper(ident);
    else if (action == u"star")
        star(ident);
}

void ThreadModel::redraw(qint64 ident) {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (const Entry &e = m_entries.at(i);
            e.kind == Kind::Bubble && e.slot == Slot::Row && e.ident == ident)
            emit dataChanged(index(int(i)), index(int(i)));
}

// A player belongs to its row's identity: made by the first tap once the audio has arrived, reused by
// later taps, dropped with the row. Taps while the audio is on its way start nothing more.
void ThreadModel::play(qint64 ident) {
    if (Lettore *player = m_players.value(ident)) {
        player->toggle();
        return;
    }
    const auto x = itemOf(ident);
    if (!x || !x->audio || m_fetching.contains(ident)) return;
    m_fetching.insert(ident);
    const QString path = x->audio->startsWith(u'/') ? *x->audio : u'/' + *x->audio;
    [](QPointer<ThreadModel> self, qint64 ident, QString path) -> QCoro::Task<> {
        const std::optional<QByteArray> bytes = co_await self->m_chat.download(path);
        if (!self) co_return;
        self->m_fetching.remove(ident);
        if (!bytes || !self->m_idents.contains(ident)) co_return;
        auto *player = new Lettore(*bytes, self);
        self->m_players.insert(ident, player);
        connect(player, &Lettore::changed, self, [self, ident] {
            if (self) self->redraw(ident);
        });
        player->toggle();
    }(this, ident, path);
}

Lettore::Lettore(QByteArray bytes, QObject *parent)
    : QObject(parent), m_file(Registratore::cartella() + QStringLiteral("/voce-XXXXXX.m4a")) {
    if (m_file.open()) {
        m_file.write(bytes);
        m_file.close();
    }
    m_player.setAudioOutput(&m_output);
    m_player.setSource(QUrl::fromLocalFile(m_file.fileName()));
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &Lettore::changed);
}

bool Lettore::playing() const { return m_player.playbackState() == QMediaPlayer::PlayingState; }

void Lettore::toggle() {
    if (playing())
        m_player.pause();
    else
        m_player.play();
}
