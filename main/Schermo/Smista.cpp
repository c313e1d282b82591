/*
 * Routes a typed text in two stages, keeping no state beyond the compiled patterns. subito settles
 * what the text and session alone can decide; its nullopt leaves the choice to dopo, which takes
 * the endpoint's verdict or falls back on perSchermo.
 */
#include "Schermo/Smista.h"

#include "Platform/Graphemes.h"

#include <QRegularExpression>

namespace Smista {

namespace {

// Word boundaries follow Unicode ("è" and "à" are letters).
QRegularExpression unicode(const QString &pattern,
                           QRegularExpression::PatternOptions extra = QRegularExpression::NoPatternOption) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
}

} // namespace

std::optional<Dove> subito(const QString &testo, bool inSessione) {
    // Anchored at the start only, so longer sentences count too: during a session "dove si trova
    // il file" gives Passo.
    static const QRegularExpression risposta =
        unicode(QStringLiteral("^(fatto|ok|fatto!|non lo trovo|non c'è|dove|non vedo|ho fatto)"),
                QRegularExpression::CaseInsensitiveOption);
    if (testo.isEmpty()) return Dove::Niente;
    if (inSessione && risposta.match(testo).hasMatch()) return Dove::Passo;
    return std::nullopt;
}

Dove dopo(std::optional<bool> endpoint, const QString &testo, const QStringList &apps) {
    // The argument of value_or is evaluated first, so the local guess runs even when the endpoint
    // has answered.
    return endpoint.value_or(perSchermo(testo, apps)) ? Dove::NuovaSessione : Dove::Chat;
}

bool perSchermo(const QString &testo, const QStringList &apps) {
    static const QRegularExpression comeDove = unicode(QStringLiteral(
        "\\b(come (si |posso |faccio a |faccio |devo )?|dove (si |trovo |sta |è |e )|aiutami a |fammi vedere "
        "|mostrami |non trovo |non riesco a )"));
    // The stem "cartell" covers singular and plural, while the closing boundary on "app" keeps
    // "appena" out.
    static const QRegularExpression cose = unicode(QStringLiteral(
        "\\b(mac|macbook|computer|schermo|finder|dock|menu|finestra|impostazioni|preferenze|wi-?fi|bluetooth|"
        "tastiera|mouse|trackpad|scrivania|cartell|file|app\\b|applicazion|scorciatoia|tasto|icona|barra|"
        "safari|chrome|mail|foto|note|pages|keynote|numbers|word|excel|powerpoint|photoshop|illustrator|"
        "indesign|figma|terminale|spotlight|airdrop|stampante|sfondo|notifiche|password|backup)"));
    const QString l = testo.toLower();
    const bool a = comeDove.match(l).hasMatch();
    for (const QString &app : apps) {
        const QString n = app.toLower();
        if (graphemes(n) < 3) continue; // a name of two characters would match almost anything
        // A named application replaces the word list below, but the how-or-where phrase is still
        // required.
        if (l.contains(n)) return a;
        // Single words of a name count from four characters: "Text Editor" is found through
        // "editor" alone.
        for (const QString &part : n.split(u' ', Qt::SkipEmptyParts))
            if (graphemes(part) >= 4 && l.contains(part)) return a;
    }
    return a && cose.match(l).hasMatch();
}

} // namespace Smista
