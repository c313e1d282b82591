/*
 * Turns the chat session's rows and state into what the tab draws. ChatLines sits over the chat's
 * row model, computes its extra roles on request and passes other roles through, so no row text is
 * stored here. ChatTab holds that proxy, reads the session on each call and folds the chat and
 * language signals into one changed signal.
 */
#include "App/ChatTab.h"

#include "Chat/Chat.h"
#include "Chat/L.h"

ChatLines::ChatLines(QAbstractItemModel *rows, QObject *parent) : QIdentityProxyModel(parent) {
    setSourceModel(rows);
    connect(&Lingua::shared(), &Lingua::changed, this, [this] {
        // An empty model has no last row to name, so nothing is emitted. Only LineRole holds
        // translated words.
        if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {LineRole});
    });
}

QVariant ChatLines::data(const QModelIndex &index, int role) const {
    const auto source = [&](int sourceRole) { return QIdentityProxyModel::data(index, sourceRole); };
    const bool notice = source(ChatRows::KindRole).toString() == u"notice";
    switch (role) {
    case LineRole: {
        const QString text = source(ChatRows::TextRole).toString();
        if (notice) return QString(QStringLiteral("· ") + text);
        const bool mine = source(ChatRows::FromRole).toString() == u"me";
        return QString((mine ? L::you() : L::lumetto()) + QStringLiteral(": ") + text);
    }
    case NoticeRole:
        return notice;
    case RowOpacityRole:
        return source(ChatRows::LocalRole).toBool() ? 0.55 : 1.0;
    default:
        return source(role);
    }
}

QHash<int, QByteArray> ChatLines::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(LineRole, "line");
    names.insert(NoticeRole, "notice");
    names.insert(RowOpacityRole, "rowOpacity");
    return names;
}

ChatTab::ChatTab(QObject *parent) : ChatTab(Chat::shared(), parent) {}

// m_lines is a member that also has this as its QObject parent: members are destroyed first, so it
// leaves the child list before the parent deletes its children.
ChatTab::ChatTab(Chat &chat, QObject *parent)
    : QObject(parent), m_chat(chat), m_lines(chat.rowModel(), this) {
    for (auto signal :
         {&Chat::fillerChanged, &Chat::stateChanged, &Chat::typingChanged, &Chat::branchChanged})
        connect(&chat, signal, this, &ChatTab::changed);
    connect(&Lingua::shared(), &Lingua::changed, this, &ChatTab::changed);
}

QString ChatTab::stateLine() const {
    if (m_chat.filler()) return *m_chat.filler();
    return L::state().value(m_chat.state());
}

// A state by itself does not show the line: it takes typing or a filler.
bool ChatTab::stateShown() const { return m_chat.typing() || m_chat.filler().has_value(); }

bool ChatTab::deep() const { return m_chat.branch().has_value(); }
