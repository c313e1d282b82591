/*
 * Sorts questions that concern the screen from the rest, and plays a short guided task that points
 * at a label on it. Both routes parse JSON and answer JSON; the sorting looks for key phrases and
 * keeps no state. A guided step first checks its fields, then passes the human check and the
 * scripted failures, and then finds or makes its task. The first step looks for a posted label
 * that the user's text names, and the second closes the task. The task table and the counters are
 * shared by all requests, so one mutex guards them in step().
 */
#include "Schermo.h"

#include "Script.h"
#include "Text.h"

#include <algorithm>

using httplib::Request;
using httplib::Response;

namespace {

// Labels and tasks kept per request and in all: enough for any screen, small enough to stay cheap.
constexpr std::size_t maxLabels = 6000;
// At this size step() erases one entry before it adds another, so abandoned tasks can't make the
// table grow without end.
constexpr std::size_t maxTasks = 1000;

bool contains(const std::string &haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

void reply(Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

Json error(std::string text) { return Json{{"error", std::move(text)}}; }

// Whether the text starts like Base64 of a JPEG file ("/9j/" is FF D8 FF), without a data-URL prefix.
bool jpegBase64(const std::string &s) { return s.starts_with("/9j/") && s.size() % 4 == 0; }

// The coordinates go back to the client in the unit they came in; nothing here converts them.
struct Label {
    std::string t;
    double x, y, w, h;
};

// The posted label that the text names, the longest when several do.
std::optional<Label> named(const Json &parole, const std::string &said) {
    std::optional<Label> best;
    std::size_t seen = 0;
    for (const Json &p : parole) {
        // Malformed entries count towards the cap too, which bounds the work and not just the
        // matches.
        if (++seen > maxLabels) break;
        const std::optional<std::string> t = field::string(p, "t");
        const Json *x = field::find(p, "x"), *y = field::find(p, "y"), *w = field::find(p, "w"),
                   *h = field::find(p, "h");
        // An incomplete entry is skipped without failing the request. Texts under two bytes are
        // left out, as a single letter would turn up in almost any sentence.
        if (!t || t->size() < 2 || !x || !y || !w || !h || !x->is_number() || !y->is_number() ||
            !w->is_number() || !h->is_number())
            continue;
        // The label is lowered here but the sentence is not, so callers pass it in lower case. For
        // "apri file", the label "Apri file" beats "File"; between equal lengths the one posted
        // first stays.
        if (!contains(said, text::lower(*t)) || (best && best->t.size() >= t->size())) continue;
        best = Label{*t, x->get<double>(), y->get<double>(), w->get<double>(), h->get<double>()};
    }
    return best;
}

} // namespace

SchermoRoutes::SchermoRoutes(HumanCheck &tokens, int checkEvery, int failEvery)
    : m_tokens(tokens), m_checkEvery(checkEvery), m_failEvery(failEvery) {}

// The guided route's handler keeps a pointer to this object, which must therefore outlive the
// server's use of it.
void SchermoRoutes::install(httplib::Server &server) {
    server.Post("/api/smista", [](const Request &req, Response &res) {
        const std::optional<Json> in = parseJson(req.body);
        const std::optional<std::string> testo = in ? field::string(*in, "testo") : std::nullopt;
        if (!testo) return reply(res, 400, error("\"testo\" is missing"));
        reply(res, 200, Json{{"schermo", aboutTheScreen(*testo)}});
    });
    server.Post("/api/schermo", [this](const Request &req, Response &res) {
        const std::optional<Json> in = parseJson(req.body);
        if (!in || !in->is_object()) return reply(res, 400, error("the body must be a JSON object"));
        int status = 200;
        // A statement of its own, because step() sets the status: inside the call to reply(), the
        // status could be read before step() had run.
        const Json out = step(*in, status);
        reply(res, status, out);
    });
}

bool SchermoRoutes::aboutTheScreen(const std::string &said) {
    // Both word lists are in lower case, so the text is lowered before it is compared.
    const std::string l = text::lower(said);
    static constexpr std::string_view asks[] = {"how do i",   "how can i",   "how to",    "where is",
                                                "where do i", "where can i", "come ",     "dove ",
                                                "aiutami",    "mostrami",    "non trovo", "non riesco"};
    // Matched as parts of words, so the stem "cartell" covers "cartella" and "cartelle".
    static constexpr std::string_view things[] = {
        "computer", "screen",    "window",   "settings",  "wallpaper", "background",   "wi-fi",
        "wifi",     "bluetooth", "folder",   "file",      "menu",      "button",       "app",
        "keyboard", "mouse",     "printer",  "schermo",   "finestra",  "impostazioni", "sfondo",
        "cartell",  "pulsante",  "tastiera", "stampante", "barra",     "icona"};
    const auto any = [&](const auto &words) {
        return std::any_of(std::begin(words), std::end(words),
                           [&](std::string_view w) { return contains(l, w); });
    };
    // Both kinds are needed: "come stai" asks but names no thing, while "dove trovo la stampante"
    // has "dove " and "stampante" and passes.
    return any(asks) && any(things);
}

Json SchermoRoutes::step(const Json &in, int &status) {
    const std::optional<std::string> testo = field::string(in, "testo");
    const std::optional<std::string> immagine = field::string(in, "immagine");
    const Json *aspetto = field::find(in, "aspetto");
    const Json *parole = field::array(in, "parole");
    const std::optional<std::string> app = field::string(in, "app");
    const Json *id = field::find(in, "id");
    // Set ahead of the checks so that each early return below carries 400; the later outcomes set
    // their own status.
    status = 400;
    if (!testo || !app) return error("\"testo\" and \"app\" must be strings");
    if (!immagine || !jpegBase64(*immagine))
        return error("\"immagine\" must be a JPEG in Base64 without a prefix");
    if (!aspetto || !aspetto->is_number() || !(aspetto->get<double>() > 0))
        return error("\"aspetto\" must be a ratio");
    if (!parole || !parole->is_array()) return error("\"parole\" must be a list");
    if (id && !id->is_string()) return error("\"id\" must be a string");

    // Taken after the field checks, so a malformed request moves neither counter and creates no
    // task.
    std::lock_guard lock(m_mutex);
    const std::optional<std::string> token = field::string(in, "turnstile");
    // An accepted token restarts the count. With a check every 3, two requests pass without a
    // token and the third is refused; the count stays there, so later ones are refused too until a
    // token is accepted. Zero turns the check off.
    if (token && m_tokens.accepts(token)) {
        m_unchecked = 0;
    } else if (m_checkEvery > 0 && ++m_unchecked >= m_checkEvery) {
        status = 429;
        return Json{{"code", "robot"}, {"error", "a quick check first"}};
    }
    // Counts the requests that got past the human check: with 3, the third, sixth and ninth fail.
    // It comes before the task lookup, so a failed step doesn't advance the task and can be sent
    // again. Testing for zero first also avoids a division by zero.
    if (m_failEvery > 0 && ++m_steps % m_failEvery == 0) {
        status = 500;
        return error("the screen helper is resting");
    }

    // The guided task: the posted one when it is known, else a new one.
    std::string key = id ? id->get<std::string>() : std::string();
    // An id that is missing, unknown or already finished starts a new task instead of an error;
    // the client learns the new key from the answer's "id".
    if (!m_tasks.contains(key)) {
        if (m_tasks.size() >= maxTasks) m_tasks.erase(m_tasks.begin());
        key = "s" + std::to_string(m_nextId++);
    }
    // Creates the entry when the key is new, with the step count then raised at once. The number
    // is copied, so it stays valid after the task is erased below.
    Task &task = m_tasks[key];
    const int number = ++task.steps;
    const std::string said = text::lower(*testo);
    // "fatto" at the start settles the language by itself, since one word may be too little to
    // judge by.
    const bool it = script::looksItalian(*testo) || said.starts_with("fatto");
    status = 200;
    Json out{{"id", key}, {"passo", number}, {"segni", Json::array()}, {"fine", false}};

    // Closing removes the task, so the same id sent again begins another one at step 1.
    if (number >= 2 || said.starts_with("fatto")) {
        m_tasks.erase(key);
        out["fine"] = true;
        out["bolle"] = Json::array({it ? "fatto! serve altro?" : "done! anything else?"});
        return out;
    }
    const std::optional<Label> label = named(*parole, said);
    // Still a 200: "segni" stays empty, no "bersaglio" is added and "fine" stays false, so the
    // client can tell this from a found label.
    if (!label) {
        out["bolle"] = Json::array({it ? "non lo vedo sullo schermo: dimmi come si chiama il pulsante"
                                       : "I can't see it on the screen: tell me the button's name"});
        return out;
    }
    const Json box{{"x", label->x}, {"y", label->y}, {"w", label->w}, {"h", label->h}};
    // Shows the label in its posted spelling, not the lowered form used for matching.
    out["bolle"] = Json::array({(it ? "clicca «" : "click «") + label->t + "»"});
    // The highlight covers the label's own box, while the word is placed at its far edge: y 40 and
    // h 20 put it at 60, clear of the highlighted text.
    out["segni"] = Json::array(
        {Json{{"tipo", "evidenzia"}, {"x", label->x}, {"y", label->y}, {"w", label->w}, {"h", label->h}},
         Json{{"tipo", "parola"}, {"x", label->x}, {"y", label->y + label->h}, {"testo", label->t}}});
    out["bersaglio"] = box;
    return out;
}
