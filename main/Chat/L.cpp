/*
 * Chooses between English and Italian for the chat interface's wording. The fixed texts and the
 * composed sentences go through s(), while the tables and a few counted phrases branch on it()
 * directly, so it() is the one place where the language is decided. That decision rests on the
 * "lingua" setting and, when it says "auto", on the system language or its override. Lingua
 * carries the other half: it signals that texts already read may be out of date, and readers then
 * have to call the functions again.
 */
#include "Chat/L.h"

#include "Core/Defaults.h"

#include <QJSEngine>
#include <QLocale>

namespace {
// While this is empty the real locale decides; any value held here, even an empty string, replaces
// it.
std::optional<QString> systemLanguageOverride;

// Only the language part of the locale counts: Italian gives "it" whether the territory is Italy
// or Switzerland.
QString systemLanguage() {
    if (systemLanguageOverride) return *systemLanguageOverride;
    return QLocale::languageToCode(QLocale::system().language());
}
} // namespace

namespace L {

// The override is stored before the refresh, because directly connected listeners run inside the
// signal and would otherwise read the old language again.
void setSystemLanguage(std::optional<QString> code) {
    systemLanguageOverride = std::move(code);
    Lingua::shared().refresh();
}

// A setting that was never stored counts as "auto". The comparison is exact and English is the
// fallback, so "en", "fr" and "IT" all give false.
bool it() {
    const QString lingua =
        Defaults::shared().string(QStringLiteral("lingua")).value_or(QStringLiteral("auto"));
    if (lingua == u"auto") return systemLanguage() == u"it";
    return lingua == u"it";
}

QString s(const QString &en, const QString &itText) { return it() ? itText : en; }

QString offline() {
    return s("Can't reach Lumetto. Check your connection.",
             "Non riesco a raggiungere Lumetto. Controlla la connessione.");
}
QString message() { return s("Message Lumetto", "Scrivi a Lumetto"); }
QString tomorrow() { return s("Back tomorrow", "Ci vediamo domani"); }
QString hello() {
    return s("hi, I'm Lumetto. short answers, like texting a friend. what's up?",
             "ciao, sono Lumetto. risposte corte, come in chat con un amico. dimmi");
}
QString remember() { return s("What I remember", "Cosa ricordo"); }
QString keep() {
    return s("I only keep what helps me help you. Remove anything, anytime.",
             "Tengo solo quello che mi serve per aiutarti. Puoi togliere tutto, quando vuoi.");
}
QString nothing() {
    return s("Nothing yet. I'll remember only what helps.", "Ancora niente. Ricordo solo quello che serve.");
}
QString deepLabel() { return s("Deep dives", "Approfondimenti"); }
QString deep() { return s("Go deeper", "Approfondisci"); }
QString deepTitle() { return s("Deep dive", "Approfondimento"); }
QString main() { return s("Main chat", "Chat principale"); }
QString back() { return s("Back to chat", "Torna alla chat"); }
QString attach() { return s("Send a photo or file", "Manda una foto o un file"); }
QString star() { return s("Let the main chat know this", "Fallo sapere alla chat principale"); }
QString reply() { return s("Reply", "Rispondi"); }
QString copy() { return s("Copy", "Copia"); }
QString forget() { return s("Forget this", "Dimentica"); }
QString del() { return s("Delete my chat", "Cancella la chat"); }
QString confirm() {
    return s(
        "Delete the whole chat and everything Lumetto remembers about you? This can't be undone.",
        "Cancellare tutta la chat e tutto quello che Lumetto ricorda di te? Non si può tornare indietro.");
}
QString you() { return s("You", "Tu"); }
QString today() { return s("Today", "Oggi"); }
QString yesterday() { return s("Yesterday", "Ieri"); }
QString more() { return s("tell me more", "dimmi di più"); }
QString good() { return s("Good answer", "Risposta utile"); }
QString bad() { return s("Bad answer", "Risposta sbagliata"); }
QString human() { return s("Quick check that you're human", "Controllo veloce: sei umano?"); }
QString cancel() { return s("Cancel", "Annulla"); }

// The keys are looked up by code and must be the same in both tables; Lingua::notice() turns an
// unknown one into an empty string. The "offline" sentences also appear in offline(), so a change
// of wording belongs in both places.
QHash<QString, QString> notice() {
    if (it())
        return {
            {"tired", "Oggi troppe persone hanno scritto a Lumetto e ha finito le energie. Torna domani per "
                      "continuare."},
            {"slow", "Un messaggio alla volta: lascia respirare Lumetto."},
            {"robot", "Controllo veloce per capire che sei umano \u2014 riprova."},
            {"offline", "Non riesco a raggiungere Lumetto. Controlla la connessione."},
        };
    return {
        {"tired", "Too many people chatting with Lumetto today and he's out of energy. Come back tomorrow to "
                  "keep going."},
        {"slow", "One message at a time: give Lumetto a moment."},
        {"robot", "Quick check to make sure you're human \u2014 try again."},
        {"offline", "Can't reach Lumetto. Check your connection."},
    };
}

// The keys stay the same in either language and only the labels change. "pensa" and "ripianifica"
// share a label on purpose of display: a reader sees no difference between the two states.
QHash<QString, QString> state() {
    if (it())
        return {{"pensa", "ci pensa"},     {"ripianifica", "ci pensa"}, {"scrive", "sta scrivendo"},
                {"ascolta", "ti ascolta"}, {"registra", "registra"},    {"cerca", "cerca sul web"}};
    return {{"pensa", "thinking"},    {"ripianifica", "thinking"}, {"scrive", "typing"},
            {"ascolta", "listening"}, {"registra", "recording"},   {"cerca", "searching the web"}};
}

QStringList starters() {
    if (it()) return {"cosa sai fare?", "aiutami a decidere una cosa", "due chiacchiere"};
    return {"what can you do?", "help me decide something", "just chatting"};
}

// QString::number writes bare digits without grouping, so 1000 appears as "1000" in both
// languages.
QString limit(qint64 n) {
    const QString num = QString::number(n);
    return s("That's it for today: " + num + " messages a day in the beta. Lumetto will be here tomorrow.",
             "Per oggi basta: nella beta sono " + num + " messaggi al giorno. Lumetto ti aspetta domani.");
}

// Zero has its own sentence; after that the plural starts at 2. So 1 gives "1 message left today"
// or "1 messaggio rimasto oggi", and 3 gives "3 messages left today" or "3 messaggi rimasti oggi".
QString left(qint64 n) {
    if (n == 0) return s("No messages left today", "Messaggi finiti per oggi");
    const QString num = QString::number(n);
    if (it()) return num + (n >= 2 ? " messaggi rimasti" : " messaggio rimasto") + " oggi";
    return num + " message" + (n >= 2 ? "s" : "") + " left today";
}

QString deepHello(const QString &title) {
    return s("let's dig into \"" + title + "\". what do you want to understand better?",
             "approfondiamo \"" + title + "\". cosa vuoi capire meglio?");
}

} // namespace L

// Defaults reports changes to every setting, so the key is filtered to keep unrelated ones from
// making all texts be read again. A new system language does not arrive this way; it needs
// refresh().
Lingua::Lingua() {
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"lingua") emit changed();
    });
}
