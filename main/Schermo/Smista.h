#pragma once
// Where a text typed in the screen-helper panel goes: the next step of the guided task, a new guided
// task, or the chat. The first decision needs nothing but the text and the session; the rest asks the
// routing endpoint and, when it gives no answer, guesses locally.
#include <QString>
#include <QStringList>

#include <optional>

namespace Smista {

enum class Dove {
    Niente,        // nothing to send
    Passo,         // the next step of the running guided task
    NuovaSessione, // a new guided task
    Chat,          // an ordinary chat message
};

// The decision before asking the endpoint (`testo` trimmed): nothing for an empty text, the next step
// for a short reply ("fatto", "ok", "non lo trovo"...) while a guided task runs; else no decision.
std::optional<Dove> subito(const QString &testo, bool inSessione);
// The decision after asking: the endpoint's answer, else the local guess.
Dove dopo(std::optional<bool> endpoint, const QString &testo, const QStringList &apps);

// The local guess: the text asks how or where (in Italian) and names a thing of the computer or a
// running application (`apps`: their display names).
bool perSchermo(const QString &testo, const QStringList &apps);

} // namespace Smista
