// The notebook's scripted side: review cards from the flash cards in the notes, and the notes assistant.
// Everything here is a function of the text it is given, so the same notes get the same answer.
#include "JsonFields.h"
#include "Text.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the cards of both passes in cards() together, so six definitions leave no room for
// questions made from sentences.
constexpr std::size_t maxCards = 6;
// Once three notes are in, marginNotes() drops whatever comes later, so the order of its checks is
// their priority.
constexpr std::size_t maxNotes = 3;

std::vector<std::string> lines(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The sentences of a text as they stand in it (ends at . ! ? and line breaks), trimmed, of three
// words or more.
std::vector<std::string> sentences(const std::string &s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Runs one step past the last character, so a text without a closing mark still yields its
    // last sentence; the size test keeps that step from looking up a character.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && std::string_view(".!?\n").find(s[i]) == std::string_view::npos) continue;
        // The piece leaves out its end mark and is otherwise an unchanged stretch of the text,
        // which is what lets marginNotes() find it again in the notes.
        const std::string_view piece = text::trim(std::string_view(s).substr(start, i - start));
        // Headings and flash-card lines are passed over here, as are the empty pieces between the
        // dots of "...". The start still moves past them below.
        if (text::words(piece).size() >= 3 && !piece.starts_with('#') && !piece.starts_with("- **"))
            out.emplace_back(piece);
        start = i + 1;
    }
    return out;
}

// "term: definition", "term — definition" or "term - definition" on one line of the notes.
std::optional<std::pair<std::string, std::string>> definition(std::string_view line) {
    // Trimmed first, so that an indented heading, card or bullet is recognised by its prefix.
    line = text::trim(line);
    if (line.starts_with("- **") || line.starts_with('#')) return std::nullopt;
    if (line.starts_with("- ") || line.starts_with("* ")) line.remove_prefix(2);
    // The marks are tried in this order, not by where they stand: "a - b: c" gives the term "a -
    // b" and the definition "c". The spaces in them keep "10:30" and "e-mail" whole. A term of
    // more than six words sends the search on to the next mark.
    for (const std::string_view mark : {": ", " — ", " - "}) {
        const std::size_t at = line.find(mark);
        if (at == std::string_view::npos || at == 0) continue;
        const std::string_view term = text::trim(line.substr(0, at)),
                               rest = text::trim(line.substr(at + mark.size()));
        if (!rest.empty() && text::words(term).size() <= 6)
            return std::pair{std::string(term), std::string(rest)};
    }
    return std::nullopt;
}

// Each note quotes its phrase exactly as it stands in the notes. The remarks come from scope,
// which is the selection or the whole notes.
Json marginNotes(const std::string &notes, const std::string &scope) {
    Json out = Json::array();
    const std::vector<std::string> all = sentences(scope);
    // A phrase gets one note at most, and the first remark wins: an opening sentence of 25 words
    // is noted as the opening, not as too long. The search in the notes drops phrases of a
    // selection that the notes don't contain.
    auto note = [&](const std::string &phrase, const char *said) {
        if (out.size() >= maxNotes || notes.find(phrase) == std::string::npos) return;
        for (const Json &n : out)
            if (n["frase"] == phrase) return;
        out.push_back(Json{{"frase", phrase}, {"nota", said}});
    };
    // Slips Lumetto knows by heart, then the shape of the sentences.
    const std::pair<const char *, const char *> slips[] = {
        {"perchè", "si scrive «perché», con l'accento acuto"},
        {"qual'è", "«qual è» va senza apostrofo"},
        {"pò", "«po'» vuole l'apostrofo, non l'accento"},
        {"teh", "typo: «the»"},
        {"recieve", "i before e: «receive»"},
    };
    // The scope is searched here because note() looks in the whole notes: without this test a slip
    // outside the selection would be marked too.
    for (const auto &[slip, said] : slips)
        if (notes.find(slip) != std::string::npos && scope.find(slip) != std::string::npos) note(slip, said);
    if (!all.empty()) note(all.front(), "bell'attacco. ci metti un esempio tuo?");
    for (const std::string &s : all)
        if (text::words(s).size() > 20) note(s, "frase lunga: prova a spezzarla in due");
    for (const std::string &s : all)
        if (s.find_first_of("0123456789") != std::string::npos)
            note(s, "bene il numero, scrivi anche da dove viene");
    // With a single sentence the last is also the first, which has had its turn above.
    if (all.size() > 1) note(all.back(), "qui chiuderei con una domanda da farti prima della verifica");
    return out;
}

std::string addition(const std::string &scope) {
    const std::vector<std::string> all = sentences(scope);
    // Also the case for a text that holds just headings, cards or fragments under three words,
    // since sentences() leaves those out.
    if (all.empty())
        return "Da dove parto: scrivi una frase su cosa vuoi ricordare, poi ci lavoriamo insieme.";
    return "In breve: " + text::shorten(all.front(), 140) +
           "\n- un esempio che conosci già\n- la domanda che ti farebbe il prof";
}

Json cards(const std::string &scope) {
    Json out = Json::array();
    // Definitions come first because they give a ready front and back; sentences fill the places
    // that are left.
    for (const std::string &line : lines(scope)) {
        if (out.size() >= maxCards) break;
        if (const auto d = definition(line)) out.push_back(Json{{"fronte", d->first}, {"retro", d->second}});
    }
    for (const std::string &s : sentences(scope)) {
        if (out.size() >= maxCards) break;
        const std::vector<std::string> w = text::words(s);
        // Six words leave at least three for the question. Sentences that read as a definition are
        // skipped, so they don't come back as a second card.
        if (w.size() < 6 || definition(s)) continue;
        std::string start;
        // The half is rounded down: of seven words the front shows three, and the back holds the
        // whole sentence.
        for (std::size_t i = 0; i < w.size() / 2; ++i)
            start += (i ? " " : "") + w[i];
        out.push_back(Json{{"fronte", "Come continua: «" + start + "…»?"}, {"retro", s}});
    }
    return out;
}

} // namespace

std::optional<Json> notesHelp(const Json &request) {
    const auto action = field::string(request, "azione");
    const auto notes = field::string(request, "testo");
    const auto selection = field::string(request, "selezione");
    // A missing field, like an unknown action below, gives nothing; an empty selection is valid
    // and stands for the whole notes.
    if (!action || !notes || !selection) return std::nullopt;
    const std::string &scope = selection->empty() ? *notes : *selection;
    // All three keys are there from the start, so a caller finds the same shape whichever one the
    // action fills.
    Json proposal{{"note", Json::array()}, {"aggiunta", ""}, {"carte", Json::array()}};
    if (*action == "correggi")
        proposal["note"] = marginNotes(*notes, scope);
    else if (*action == "completa")
        proposal["aggiunta"] = addition(scope);
    else if (*action == "flashcard")
        proposal["carte"] = cards(scope);
    else
        return std::nullopt;
    return proposal;
}

// The concepts of the flash cards written in the notes ("- **front** — back" lines), by folder; the
// counts come from the card's text, so they stay put from one request to the next.
Json reviewCards(const fs::path &root) {
    Json today = Json::array(), all = Json::array();
    std::error_code error;
    // With the error code, a missing folder ends the loop before it starts and gives two empty
    // lists; a failure while advancing keeps the cards found so far.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = fs::relative(it->path(), root).generic_string();
        // is_regular_file() follows links, so a link to a file has to be ruled out by itself.
        if (!it->is_regular_file() || it->is_symlink() || name.ends_with(".lezione.json")) continue;
        std::ifstream in(it->path(), std::ios::binary);
        // The topic is the folder path below the root: "storia/roma/note.md" gives "storia/roma",
        // and a file directly in the root gives "appunti".
        const std::string topic =
            name.find('/') == std::string::npos ? "appunti" : name.substr(0, name.rfind('/'));
        for (std::string line; std::getline(in, line) && all.size() < 500;) {
            if (!line.starts_with("- **")) continue;
            // The search starts after the opening "- **"; a closing mark found right there means
            // an empty front.
            const std::size_t end = line.find("**", 4);
            if (end == std::string::npos || end == 4) continue;
            const std::string idea = line.substr(4, end - 4);
            // Topic and front make the hash, so rewording the back keeps the counts, while moving
            // the card to another folder changes them.
            const std::uint32_t h = text::hash(topic + '|' + idea);
            // Seen runs from 1 to 5 and right from 0 to seen. A hash of 8 gives 4 seen and 1
            // right, which is due today; 13 gives 4 and 2, which isn't, as half right is enough.
            const std::int64_t seen = 1 + h % 5, right = (h / 5) % (seen + 1);
            const Json card{{"concetto", idea}, {"argomento", topic}, {"viste", seen}, {"giuste", right}};
            all.push_back(card);
            if (right * 2 < seen) today.push_back(card);
        }
    }
    return Json{{"oggi", today}, {"tutti", all}};
}
