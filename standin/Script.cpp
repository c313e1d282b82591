/*
 * Picks a canned reply to one message by simple text tests and a hash of its words, in Italian or
 * English. answer() hashes the raw text, settles the language, then walks one chain of cases:
 * voice note, bare attachment, deep-dive request, starter, file, question, personal fact, small
 * talk. The first case that fits writes the messages, so their order is part of the behaviour. The
 * hash stands in for chance in the delay, filler, canned lines and gesture. Nothing here changes
 * between calls, as the tables are constant.
 */
#include "Script.h"

#include "Text.h"

#include <algorithm>
#include <array>
#include <set>

namespace script {

namespace {

// A text in both languages; the answer picks one.
struct Both {
    const char *en;
    const char *it;
    // Copies the chosen literal into a string the caller owns, so it can be joined to other text
    // or moved into JSON.
    std::string in(bool italian) const { return italian ? it : en; }
};

Json bubble(std::string text) { return Json{{"type", "bubble"}, {"text", std::move(text)}}; }

Json question(std::string text, const std::vector<std::string> &chips) {
    return Json{{"type", "question"}, {"text", std::move(text)}, {"quick_replies", chips}};
}

// The three conversation starters the app offers, in both languages.
struct Starter {
    // Compared whole with the output of plain(), so both forms must be lower case with no final
    // "." or "!". A final "?" stays, because plain() keeps it.
    Both said;
    Both answer;
    std::array<Both, 3> replies;
};
const std::array<Starter, 3> starters{{
    {{"what can you do?", "cosa sai fare?"},
     {"I can explain things simply, quiz you before a test, help you plan your study, or just chat. where do "
      "we "
      "start?",
      "ti spiego le cose in modo semplice, ti interrogo prima di una verifica, ti aiuto a organizzare lo "
      "studio, "
      "o chiacchieriamo. da dove partiamo?"},
     {{{"explain something", "spiegami qualcosa"},
       {"quiz me", "interrogami"},
       {"plan my study", "organizza lo studio"}}}},
    {{"help me decide something", "aiutami a decidere una cosa"},
     {"sure. what are the options?", "certo. quali sono le opzioni?"},
     {{{"two options", "due opzioni"},
       {"more than two", "più di due"},
       {"not sure yet", "non lo so ancora"}}}},
    {{"just chatting", "due chiacchiere"},
     {"nice, I like that. how's your day going?", "volentieri. come va la giornata?"},
     {{{"good", "bene"}, {"so-so", "così così"}, {"tiring", "stancante"}}}},
}};

struct Asked {
    Both text;
    // answer() reads entries 0 and 1 by index, so a change of size here needs a change there.
    std::array<Both, 2> replies;
};
// Picked by the hash modulo the size: adding or removing an entry changes which question a given
// message gets.
const std::array<Asked, 3> questions{{
    {{"good question. short answer first, or a worked example?",
      "bella domanda. prima la risposta breve o un esempio svolto?"},
     {{{"short answer", "risposta breve"}, {"worked example", "esempio svolto"}}}},
    {{"depends a bit. is it for school or just curiosity?",
      "dipende un po'. è per la scuola o per curiosità?"},
     {{{"for school", "per la scuola"}, {"just curious", "per curiosità"}}}},
    {{"let's see. do you want the idea behind it, or how to use it?",
      "vediamo. vuoi capire l'idea o come si usa?"},
     {{{"the idea", "l'idea"}, {"how to use it", "come si usa"}}}},
}};

const std::array<Both, 4> replies{{
    {"got it.", "ricevuto."},
    {"ok, makes sense.", "ok, ha senso."},
    {"nice, I like where this is going.", "bello, mi piace dove sta andando."},
    {"I hear you.", "ti capisco."},
}};
const std::array<Both, 2> followUps{{
    {"tell me a bit more and we'll figure it out together.", "dimmi un po' di più e ci ragioniamo insieme."},
    {"want me to turn that into a quick plan?", "vuoi che ne facciamo un piano veloce?"},
}};
const std::array<Both, 3> fillers{{
    {"let me think…", "ci penso un attimo…"},
    {"one sec…", "un secondo…"},
    {"hmm, thinking…", "mmm, ci penso…"},
}};
const std::array<const char *, 4> gestures{{"nod", "wave", "think", "smile"}};

// Lower-case whole words, since looksItalian() lowers the text before the lookup. Some accented
// words also appear without the accent, as "perché" and "perche", for people who type without it.
// No word is in both sets, so one word never votes for both languages.
const std::set<std::string> italianWords{"ciao",        "cosa",
                                         "che",         "perché",
                                         "perche",      "grazie",
                                         "sono",        "sei",
                                         "aiutami",     "aiuto",
                                         "voglio",      "vorrei",
                                         "non",         "della",
                                         "delle",       "dello",
                                         "degli",       "una",
                                         "chiacchiere", "fare",
                                         "sai",         "dimmi",
                                         "anche",       "più",
                                         "piu",         "ho",
                                         "hai",         "mi",
                                         "ti",          "questo",
                                         "questa",      "quello",
                                         "quella",      "approfondisci",
                                         "buongiorno",  "buonasera",
                                         "studiare",    "studio",
                                         "compiti",     "il",
                                         "lo",          "gli",
                                         "di",          "da",
                                         "per",         "del",
                                         "nel",         "sul",
                                         "è",           "io",
                                         "tu",          "noi",
                                         "voi",         "oggi",
                                         "domani",      "ieri",
                                         "bene",        "molto",
                                         "poco",        "tutto",
                                         "niente",      "qualcosa",
                                         "quando",      "dove",
                                         "chi",         "quale",
                                         "quanto",      "allora",
                                         "però",        "ma",
                                         "spiegami",    "verifica",
                                         "esame",       "scuola",
                                         "ricordi",     "ricorda",
                                         "decidere",    "scegliere",
                                         "chiamo",      "piace",
                                         "mio",         "mia",
                                         "miei",        "tuo",
                                         "tua",         "cerca",
                                         "notizie"};
const std::set<std::string> englishWords{
    "the",       "is",       "are",    "you",    "what", "how",    "i",     "my",     "me",   "and",   "to",
    "of",        "it",       "this",   "that",   "can",  "do",     "help",  "please", "just", "about", "with",
    "for",       "i'm",      "don't",  "why",    "when", "hi",     "hello", "thanks", "want", "need",  "know",
    "something", "chatting", "decide", "deeper", "go",   "search", "file",  "have",   "like"};

// Compares whole words, so "research" does not count as "search". The case must match too: the
// caller passes words from plain(), already lowered, and the wanted words are lower case.
bool containsWord(const std::vector<std::string> &words, std::initializer_list<std::string_view> wanted) {
    return std::any_of(words.begin(), words.end(), [&](const std::string &w) {
        return std::find(wanted.begin(), wanted.end(), w) != wanted.end();
    });
}

// The user's words turned to face them: "my exam" becomes "your exam".
std::string facingUser(std::string_view rest, bool italian) {
    // Keys are lower case, and each word is looked up once, so a replacement is not itself
    // replaced: "me" becomes "you" and stays so.
    static const std::vector<std::pair<std::string, std::string>> en{
        {"i", "you"},      {"i'm", "you're"}, {"me", "you"},          {"my", "your"},
        {"mine", "yours"}, {"am", "are"},     {"myself", "yourself"}, {"i've", "you've"}};
    static const std::vector<std::pair<std::string, std::string>> it{
        {"mio", "tuo"}, {"mia", "tua"},  {"miei", "tuoi"}, {"mie", "tue"}, {"mi", "ti"},
        {"io", "tu"},   {"sono", "sei"}, {"ho", "hai"},    {"me", "te"}};
    const auto &table = italian ? it : en;
    std::string out;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        // For the last word find() gives npos, and min() turns that into the end of the text.
        const std::size_t end = std::min(rest.find(' ', pos), rest.size());
        const std::string word(rest.substr(pos, end - pos));
        // Only the comparison is lowered: a word with no entry keeps its capitals, so names
        // survive. Punctuation stuck to a word is part of it, so "my," is not swapped.
        const auto swap = std::find_if(table.begin(), table.end(),
                                       [&](const auto &p) { return p.first == text::lower(word); });
        out += swap != table.end() ? swap->second : word;
        // A space is written back only where one was read. Two spaces in a row give an empty word
        // between them, so the spacing comes out as it went in.
        if (end < rest.size()) out += ' ';
        pos = end + 1;
    }
    return out;
}

// A fact the user told about themselves, facing them ("you're studying physics"), or nothing.
std::optional<std::string> fact(std::string_view said, bool italian) {
    // `words` is matched at the start of the lowered text and replaced by `facing`. Its final
    // space makes it end on a whole word, so "my " does not match "myself".
    struct Opening {
        std::string_view words;
        std::string_view facing;
    };
    static const std::vector<Opening> en{{"remember that ", ""},     {"i'm ", "you're "},
                                         {"i am ", "you're "},       {"my ", "your "},
                                         {"i like ", "you like "},   {"i love ", "you love "},
                                         {"i study ", "you study "}, {"i have ", "you have "}};
    static const std::vector<Opening> it{
        {"ricorda che ", ""},       {"ricordati che ", ""}, {"sono ", "sei "}, {"mi chiamo ", "ti chiami "},
        {"mi piace ", "ti piace "}, {"studio ", "studi "},  {"ho ", "hai "},   {"il mio ", "il tuo "},
        {"la mia ", "la tua "}};
    std::string_view trimmed = text::trim(said);
    while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == '!'))
        trimmed.remove_suffix(1);
    // Matching uses this lowered copy, while the result is cut from `trimmed` to keep capitals.
    // The cut uses the opening's length, so text::lower() must not change the number of bytes in
    // that part.
    const std::string lowered = text::lower(trimmed);
    for (const Opening &opening : italian ? it : en) {
        // An opening with nothing after it tells no fact. "my ." gets here as "my ", because the
        // full stop goes after the trim.
        if (!lowered.starts_with(opening.words) || lowered.size() == opening.words.size()) continue;
        return std::string(opening.facing) + facingUser(trimmed.substr(opening.words.size()), italian);
    }
    return std::nullopt;
}

std::string capitalised(std::string s) {
    // Changes plain ASCII letters only. The first byte of an accented letter such as "è" is
    // outside a to z, so it is left whole.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
    return s;
}

// The message as the script compares it: lowered, trimmed, without closing punctuation.
std::string plain(std::string_view said) {
    std::string s = text::lower(text::trim(said));
    // Takes off a whole run, so "Go deeper!!" compares as "go deeper". A message of dots alone
    // ends up empty, and answer() then treats it as having no text. "?" is kept, since starters
    // may end with it.
    while (!s.empty() && (s.back() == '.' || s.back() == '!'))
        s.pop_back();
    return s;
}

} // namespace

// Each known word is one vote, repeats included. "ciao can you help" scores 1 to 3 and is English.
// A tie is English too, and so is text with no known words or none at all.
bool looksItalian(std::string_view said) {
    int italian = 0, english = 0;
    for (const std::string &word : text::words(text::lower(said))) {
        if (italianWords.contains(word)) ++italian;
        if (englishWords.contains(word)) ++english;
    }
    return italian > english;
}

Answer answer(const Message &message) {
    // Taken from the text as typed, not from plain(), so a change of case or punctuation can
    // change the picks below.
    const std::uint32_t h = text::hash(message.text);
    const std::string said = plain(message.text);
    const std::vector<std::string> words = text::words(said);

    Answer out;
    out.italian = message.voice ? message.italianBefore : looksItalian(message.text);
    const bool it = out.italian;
    // The remainder is 0 to 600, so the delay runs from 600 to 1200 ms: a hash of 1000 leaves 399
    // and waits 999 ms.
    out.delay = std::chrono::milliseconds(600 + h % 601);
    out.filler = fillers[h % fillers.size()].in(it);
    // Set apart from the chain below, so it can accompany whichever reply is chosen. Words of both
    // languages are looked for, whatever language was detected.
    out.search =
        containsWord(words, {"search", "news", "latest", "weather", "cerca", "notizie", "meteo", "ultime"});

    // Both languages are tried whatever looksItalian() said; the form that matches then decides
    // the language.
    const auto starter = std::find_if(starters.begin(), starters.end(), [&](const Starter &s) {
        return said == s.said.en || said == s.said.it;
    });

    // An attachment is acknowledged first, saying what arrived.
    if (message.received) out.messages.push_back(bubble(it ? message.received->it : message.received->en));

    if (message.voice) {
        out.messages.push_back(
            bubble(Both{"I can't listen to voice notes here yet: can you type the key part?",
                        "qui non riesco ancora ad ascoltare il vocale: mi scrivi la parte importante?"}
                       .in(it)));
    } else if (message.received && said.empty()) {
        // Reached only after the acknowledgement has been added, so the user sees what arrived and
        // then this question.
        out.messages.push_back(bubble(Both{"what should I do with it?", "cosa ne faccio?"}.in(it)));
    } else if (said == "go deeper" || said == "approfondisci") {
        // Tested before lastAnswer, so inside a deep dive the reply is the same whether or not
        // there is an earlier answer, and no second one is opened.
        if (message.inDeepDive) {
            out.messages.push_back(bubble(Both{"we're already in a deep dive: ask me anything about it.",
                                               "siamo già in un approfondimento: chiedimi pure."}
                                              .in(it)));
        } else if (!message.lastAnswer) {
            out.messages.push_back(
                bubble(Both{"nothing to go deeper on yet: ask me something first.",
                            "non c'è ancora niente da approfondire: prima chiedimi qualcosa."}
                           .in(it)));
        } else {
            const std::string title = text::shorten(message.lastAnswer->text, 48);
            // Keeps the earlier answer's `at`, which ties the deep dive to that message. The title
            // is copied, not moved, because the bubble below quotes it.
            out.deepDive = Said{message.lastAnswer->at, title};
            out.messages.push_back(
                bubble(it ? "c'è un approfondimento su “" + title + "”: aprilo con “Approfondisci” su quella risposta."
                          : "there's a deep dive on “" + title + "”: open it with “Go deeper” on that answer."));
        }
    } else if (starter != starters.end()) {
        // An exact match is firmer evidence than the word count, so it sets the language of the
        // answer, its chips and out.italian.
        const bool starterIt = said == starter->said.it;
        out.italian = starterIt;
        std::vector<std::string> chips;
        for (const Both &reply : starter->replies)
            chips.push_back(reply.in(starterIt));
        out.messages.push_back(question(starter->answer.in(starterIt), std::move(chips)));
    } else if (said.find("file") != std::string::npos) {
        // Cut from the original message rather than `said`, so the notes quote the user's own
        // capitals and punctuation. This case comes before the question mark test, so "can you
        // make a file?" gets a file and not a question.
        const std::string excerpt = text::shorten(text::trim(message.text), 200);
        out.messages.push_back(
            bubble(Both{"here's a small summary file.", "ecco un piccolo file di appunti."}.in(it)));
        out.messages.push_back(Json{
            {"type", "file"},
            {"text", it ? "Appunti di Lumetto\n\nHai scritto: " + excerpt +
                              "\n\n- un'idea per riga\n- ridillo con parole tue\n- ripassalo domani\n"
                        : "Lumetto notes\n\nYou wrote: " + excerpt +
                              "\n\n- one idea per line\n- say it in your own words\n- go over it tomorrow\n"},
            {"name", it ? "appunti.txt" : "notes.txt"}});
    } else if (text::trim(message.text).ends_with('?')) {
        // Starters that end in "?" were taken by an earlier case, so they never get one of these
        // generic questions.
        const Asked &asked = questions[h % questions.size()];
        out.messages.push_back(
            question(asked.text.in(it), {asked.replies[0].in(it), asked.replies[1].in(it)}));
    } else if (std::optional<std::string> learnt = fact(message.text, it)) {
        out.memory = capitalised(*learnt);
        out.messages.push_back(
            bubble(it ? "me lo ricordo: " + *learnt + "." : "I'll remember that " + *learnt + "."));
    } else {
        out.messages.push_back(bubble(replies[h % replies.size()].in(it)));
        // Uses other bits of the hash than the reply above, so the two picks vary separately. With
        // a hash of 769 the reply is entry 1, 769 >> 8 is 3, which is odd, so a follow-up is
        // added, and 769 >> 9 is 1, the second one.
        if ((h >> 8) % 2) out.messages.push_back(bubble(followUps[(h >> 9) % followUps.size()].in(it)));
    }

    // Every third message the assistant shows how it feels and offers more or a deep dive, by turns.
    if (message.number % 3 == 0) {
        out.corpo = gestures[(h >> 4) % gestures.size()];
        // Message 3 gives 1 and offers more, message 6 gives 2 and offers a deep dive, message 9
        // gives 3 and offers more again.
        const bool more = (message.number / 3) % 2 == 1;
        // Joy stays within 0.50 to 0.99 and curiosity within 0.40 to 0.99. A hash of 769 gives
        // 0.69 and 0.52.
        const Json feelings{{"joy", 0.5 + double(h % 50) / 100.0},
                            {"curiosity", 0.4 + double((h >> 6) % 60) / 100.0}};
        // Within a deep dive another cannot be offered, so on message 6 both flags are false
        // there.
        out.feel = Json{{"s", feelings}, {"more", more}, {"deep", !more && !message.inDeepDive}};
    }
    // Each case above adds at least one message, so there is always a last one to carry `corpo`.
    return out;
}

} // namespace script
