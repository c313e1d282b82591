/*
 * Gives the app's texts in Italian or English, chosen at the moment of the call. The choice comes
 * from it(), which derives the language from the settings or the system and keeps it until the
 * settings' write count moves or the system language is overridden. Tables for both languages are
 * built once, so a switch only changes which one is returned. Text already fetched keeps its
 * language: callers ask again when Lingua signals a change, which Testi passes on.
 */
#include "Core/L.h"
#include "Core/Words.h"

#include "Core/Defaults.h"

#include <QCborValue>
#include <QJSEngine>
#include <QLocale>

#include <array>

namespace {
std::optional<QString> systemLanguageOverride;
// The language of the moment, read again after any write of the settings or a change of the system
// language: every text goes through it, and a settings read per text costs more than the rest of
// applying a stream event.
std::optional<bool> cachedIt;
// The write count cachedIt was derived at. Starting at 0 does no harm, since an empty cachedIt
// forces the first read.
quint64 cachedAtWrite = 0;

QString systemLanguage() {
    if (systemLanguageOverride) return *systemLanguageOverride;
    // The code carries no territory, so it_IT and it_CH both give "it".
    return QLocale::languageToCode(QLocale::system().language());
}
} // namespace

namespace L {

void setSystemLanguage(std::optional<QString> code) {
    systemLanguageOverride = std::move(code);
    // An override leaves the write count alone, so the cache is emptied by hand, and before
    // refresh(), so that a listener reading a text gets the new language.
    cachedIt.reset();
    Lingua::shared().refresh();
}

bool it() {
    const Defaults &defaults = Defaults::shared();
    if (!cachedIt || cachedAtWrite != defaults.writes()) {
        cachedAtWrite = defaults.writes();
        const QString lingua = defaults.string(QStringLiteral("lingua")).value_or(QStringLiteral("auto"));
        // Absent or "auto" follows the system; otherwise "it" alone means Italian, and "fr" gives
        // English.
        cachedIt = lingua == u"auto" ? systemLanguage() == u"it" : lingua == u"it";
    }
    return *cachedIt;
}

QString s(const QString &en, const QString &itText) { return it() ? itText : en; }

namespace {
struct Pair {
    QStringView en, it;
};
// The empty u"" joins the literal beside it and makes it UTF-16, so the list must hold string
// literals, not expressions.
#define LUMETTO_TEXT_PAIR(name, en, itText) constexpr Pair name##Text{u"" en, u"" itText};
LUMETTO_TEXTS(LUMETTO_TEXT_PAIR)
#undef LUMETTO_TEXT_PAIR
} // namespace

// Takes the same list entries as the pairs above but uses the name alone; the texts fall into the
// dots.
#define LUMETTO_TEXT_FUNCTION(name, ...)                                                                     \
    QString name() { return (it() ? name##Text.it : name##Text.en).toString(); }
LUMETTO_TEXTS(LUMETTO_TEXT_FUNCTION)
#undef LUMETTO_TEXT_FUNCTION
#define LUMETTO_FIXED_FUNCTION(name, text)                                                                   \
    QString name() { return QStringLiteral(text); }
LUMETTO_FIXED_TEXTS(LUMETTO_FIXED_FUNCTION)
#undef LUMETTO_FIXED_FUNCTION

namespace {
// The chat server's error codes, and their notices in the same order.
constexpr QLatin1StringView noticeCodes[] = {QLatin1StringView("tired"), QLatin1StringView("slow"),
                                             QLatin1StringView("robot"), QLatin1StringView("offline")};
using NoticeTexts = std::array<QString, std::size(noticeCodes)>;

// Matched to noticeCodes by position: a new code needs its text at the same index in both arrays.
// Too many texts fail to compile, but too few leave empty strings.
const NoticeTexts &noticeTexts(bool italian) {
    static const NoticeTexts en{
        QStringLiteral("Too many people chatting with Lumetto today and he's out of energy. Come back "
                       "tomorrow to keep going."),
        QStringLiteral("One message at a time: give Lumetto a moment."),
        QStringLiteral("Quick check to make sure you're human \u2014 try again."),
        offlineText.en.toString(),
    };
    static const NoticeTexts itTexts{
        QStringLiteral("Oggi troppe persone hanno scritto a Lumetto e ha finito le energie. Torna domani "
                       "per continuare."),
        QStringLiteral("Un messaggio alla volta: lascia respirare Lumetto."),
        QStringLiteral("Controllo veloce per capire che sei umano \u2014 riprova."),
        offlineText.it.toString(),
    };
    return italian ? itTexts : en;
}

QHash<QString, QString> noticeTable(bool italian) {
    QHash<QString, QString> table;
    for (size_t i = 0; i < std::size(noticeCodes); ++i)
        table.insert(noticeCodes[i], noticeTexts(italian)[i]);
    return table;
}
} // namespace

const QHash<QString, QString> &notice() {
    static const QHash<QString, QString> en = noticeTable(false), itTable = noticeTable(true);
    return it() ? itTable : en;
}

// Null for an unknown code. "robot" is at index 2 and gives the third text. The pointer stays
// valid after a language switch but still names the old language's text.
const QString *notice(const QCborValue &code) {
    static const Words codes(noticeCodes);
    const qsizetype i = codes.indexOf(code);
    return i < 0 ? nullptr : &noticeTexts(it())[size_t(i)];
}

// Both tables need the same keys, or a state loses its label in one language. "cerca" gives
// "searching the web", which Who puts in upper case.
const QHash<QString, QString> &state() {
    static const QHash<QString, QString> en{{"pensa", "thinking"},     {"ripianifica", "thinking"},
                                            {"scrive", "typing"},      {"ascolta", "listening"},
                                            {"registra", "recording"}, {"cerca", "searching the web"}};
    static const QHash<QString, QString> itTable{{"pensa", "ci pensa"},       {"ripianifica", "ci pensa"},
                                                 {"scrive", "sta scrivendo"}, {"ascolta", "ti ascolta"},
                                                 {"registra", "registra"},    {"cerca", "cerca sul web"}};
    return it() ? itTable : en;
}

const QStringList &starters() {
    static const QStringList en{"what can you do?", "help me decide something", "just chatting"};
    static const QStringList itList{"cosa sai fare?", "aiutami a decidere una cosa", "due chiacchiere"};
    return it() ? itList : en;
}

QString limit(qint64 n) {
    const QString num = QString::number(n);
    return s("That's it for today: " + num + " messages a day in the beta. Lumetto will be here tomorrow.",
             "Per oggi basta: nella beta sono " + num + " messaggi al giorno. Lumetto ti aspetta domani.");
}

// 0 has its own sentence, 1 gives "1 message left today" and 3 gives "3 messages left today"; in
// Italian both noun and participle change.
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

Lingua::Lingua() {
    // Defaults raises its write count before it signals, so a listener that calls it() from here
    // already gets the new language.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == u"lingua") emit changed();
    });
}

Testi::Testi(QObject *parent) : QObject(parent) {
    connect(&Lingua::shared(), &Lingua::changed, this, &Testi::changed);
}
