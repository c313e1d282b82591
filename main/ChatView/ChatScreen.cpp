#include "ChatView/ChatScreen.h"

#include "Allegati/Allegati.h"
#include "Buddy/Buddy.h"
#include "Chat/Chat.h"
#include "Core/L.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// Spaces and tabs only: a text of newlines still counts as something typed for the mic/send choice.
bool blank(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

ChatScreen::ChatScreen(QObject *parent) : ChatScreen(Chat::shared(), parent) {}

ChatScreen::ChatScreen(Chat &chat, QObject *parent) : QObject(parent), m_chat(chat) {
    for (auto signal : {&Chat::leftChanged, &Chat::replyToChanged, &Chat::branchChanged, &Chat::cChanged})
        connect(&chat, signal, this, &ChatScreen::changed);
    connect(&chat, &Chat::ripristinoChanged, this, &ChatScreen::ripristino);
    connect(&m_rec, &Registratore::changed, this, &ChatScreen::changed);
    connect(&m_rec, &Registratore::stato, &Buddy::shared(), &Buddy::stato);
    connect(&Lingua::shared(), &Lingua::changed, this, &ChatScreen::changed);
}

void ChatScreen::setText(const QString &text) {
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
    emit changed();
    m_chat.typed(text.size());
    // The mascot listens while the user types, unless it is showing the assistant at work.
    if (m_chat.state() == u"idle" || m_chat.state() == u"ascolta")
        Buddy::shared().stato(text.isEmpty() ? QStringLiteral("idle") : QStringLiteral("ascolta"));
}

// A failed send's text comes back into an empty field only; the session's copy is cleared either way.
void ChatScreen::ripristino() {
    const std::optional<QString> back = m_chat.ripristino();
    if (!back) return;
    if (m_text.isEmpty()) setText(*back);
    m_chat.setRipristino(std::nullopt);
}

bool ChatScreen::exhausted() const { return m_chat.left() == 0; }

bool ChatScreen::micMode() const { return blank(m_text) && !m_rec.on(); }

QString ChatScreen::placeholder() const { return exhausted() ? L::tomorrow() : L::message(); }

QString ChatScreen::sendIcon() const {
    return micMode() ? QStringLiteral("mic") : QStringLiteral("arrow.up");
}

bool ChatScreen::leftShown() const { return m_chat.left() && *m_chat.left() < 4; }

QString ChatScreen::leftLine() const { return leftShown() ? L::left(*m_chat.left()) : QString(); }

bool ChatScreen::replyShown() const { return m_chat.replyTo().has_value(); }

QString ChatScreen::replyAuthor() const {
    const auto &r = m_chat.replyTo();
    if (!r) return {};
    return r->mine() ? L::you() : L::lumetto();
}

QString ChatScreen::replyPreview() const {
    const auto &r = m_chat.replyTo();
    if (!r) return {};
    return r->ev.name.value_or(r->ev.text).left(140).replace(u'\n', u' ');
}

bool ChatScreen::replyDeeper() const {
    const auto &r = m_chat.replyTo();
    return r && !m_chat.c() && !r->isLocal();
}

bool ChatScreen::deepShown() const { return m_chat.branch() && m_chat.c(); }

QString ChatScreen::deepTitle() const { return deepShown() ? m_chat.branch()->title : QString(); }

bool ChatScreen::say(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || exhausted()) return false;
    m_chat.say(trimmed);
    return true;
}

void ChatScreen::submit() {
    say(m_text);
    setText(QString());
}

void ChatScreen::micOrSend() {
    if (exhausted()) return;
    if (m_rec.on())
        m_rec.ferma(true);
    else if (micMode())
        m_rec.avvia();
    else
        submit();
}

QStringList ChatScreen::filtri() const { return Allegati::filtri(); }

void ChatScreen::attach() {
    if (attachEnabled()) emit scegli();
}

void ChatScreen::scelto(const QUrl &url) {
    if (attachEnabled()) allegaFile(url);
}

bool ChatScreen::drop(const QList<QUrl> &urls, int offerte) {
    if (urls.isEmpty() || exhausted() || !(offerte & Qt::CopyAction)) return false;
    if (!QFileInfo(urls.first().toLocalFile()).isFile()) {
        m_chat.notice(L::canRead());
        return false;
    }
    allegaFile(urls.first());
    return true;
}

// The input text goes with the file; the field is emptied only if it still holds that text (the user
// may type while the file is read).
void ChatScreen::allegaFile(const QUrl &url) {
    QPointer<ChatScreen> self(this);
    const QString captured = m_text;
    Allegati::manda(m_chat, url, captured, [self, captured] {
        if (self && self->m_text == captured) self->setText(QString());
    });
}

void ChatScreen::closeReply() { m_chat.setReplyTo(std::nullopt); }

void ChatScreen::goDeeper() {
    if (replyDeeper()) m_chat.open(QString::number(m_chat.replyTo()->at));
}

void ChatScreen::backToChat() { m_chat.open(std::nullopt); }

void ChatScreen::leave() { m_rec.ferma(false); }
