/*
 * Serves a scripted five-step lesson over four POST routes and logs each request as a JSON line.
 * The handler in install checks size and JSON, answer finds the lesson by its id and picks the
 * method, and the lesson's stage, kept between requests, decides the next reply. A lesson must be
 * made by start before the other three routes accept its id. One mutex guards the lessons and the
 * log file; answer holds it while the methods it calls change a lesson, and log takes it
 * afterwards on its own.
 */
#include "Lezione.h"

#include <algorithm>
#include <fstream>

using httplib::Request;
using httplib::Response;

namespace {

// Lessons kept at once (the oldest go first) and the largest body read.
constexpr std::size_t maxLessons = 1000;
constexpr std::size_t maxBody = 8 * 1024 * 1024;

Json error(std::string text) { return Json{{"error", std::move(text)}}; }

bool contains(const std::string &haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

std::string lower(std::string s) {
    // tolower is undefined for a negative char, hence the unsigned parameter. The work goes byte
    // by byte.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A question about the computer itself goes to the screen helper.
bool aboutTheComputer(const std::string &said) {
    // The words are matched as parts of the text, so "Screenshot" counts through "screen".
    const std::string s = lower(said);
    for (const char *word : {"computer", "impostazioni", "schermo", "finestra", "settings", "screen"})
        if (contains(s, word)) return true;
    return false;
}

// --- the scripted lesson: the water cycle, whatever was asked

Json panelSun(const std::string &id) {
    // The id is the stem of the part ids: "ciclo" gives "ciclo-t" and "ciclo-s". start and check
    // point at the sun as "ciclo-s.sole" and "ciclo-rifatta-s.sole", so the suffix and the group
    // name must change together with them.
    const std::string svg =
        "<svg viewBox='0 0 600 320'>"
        "<g id='sole'><icona nome='sun' x='40' y='20' size='80' class='giallo'/>"
        "<text x='50' y='125'>sole</text></g>"
        "<g id='nuvola'><forma tipo='nuvola' x='360' y='20' w='170' h='90' class='azzurro pieno-azzurro "
        "pastello'/>"
        "<icona nome='cloud-rain' x='420' y='115' size='50' class='blu'/>"
        "<text x='380' y='200'>nuvola</text></g>"
        "<g id='mare'><path d='M 0 260 C 100 240, 200 280, 300 260 S 500 240, 600 260 L 600 320 L 0 320 Z' "
        "class='blu pieno-blu pastello'/><text x='240' y='300'>mare</text></g>"
        "<path d='M 150 240 C 180 180, 260 140, 350 90' class='rosso freccia'/>"
        "<text x='235' y='228'>evaporazione</text>"
        "<path d='M 470 200 L 470 245' class='blu freccia tratteggiata'/>"
        "</svg>";
    return Json::array({
        {{"tipo", "vignetta"}, {"id", id}, {"titolo", "Il ciclo dell'acqua"}},
        {{"tipo", "testo"},
         {"id", id + "-t"},
         {"text", "Il sole scalda il mare: l'acqua diventa vapore e sale."}},
        {{"tipo", "schizzo"}, {"id", id + "-s"}, {"didascalia", "Sole, nuvola e mare"}, {"svg", svg}},
    });
}

Json panelNumbers() {
    return Json::array({
        {{"tipo", "vignetta"}, {"id", "numeri"}, {"titolo", "Qualche numero"}},
        {{"tipo", "punti"},
         {"id", "numeri-p"},
         {"voci",
          {"Il vapore sale e si raffredda", "In alto diventa goccioline: le nuvole",
           "Le gocce cadono: pioggia o neve"}}},
        {{"tipo", "tabella"},
         {"id", "numeri-t"},
         // Rows of two strings would read as an object's members: say they are lists.
         {"righe", Json::array({Json::array({"Stato", "Temperatura"}), Json::array({"ghiaccio", "sotto 0 °C"}),
                                Json::array({"acqua", "0-100 °C"}), Json::array({"vapore", "sopra 100 °C"})})},
         {"evidenzia", {{3, 1}}}},
        {{"tipo", "formula"}, {"id", "numeri-f"}, {"latex", "T_{F} = \\frac{9}{5} T_{C} + 32"}},
    });
}

// Each "parola" under approfondimenti is a word that the text sets between double asterisks.
Json panelWords() {
    return Json::array({
        {{"tipo", "vignetta"}, {"id", "parole"}, {"titolo", "Le parole giuste"}},
        {{"tipo", "paragrafo"},
         {"id", "parole-p"},
         {"text", "Il vapore si **condensa** in nuvole, poi cade come **precipitazione** e torna al mare."},
         {"approfondimenti",
          {{{"parola", "condensa"}, {"testo", "Il vapore che si raffredda torna liquido in goccioline."}},
           {{"parola", "precipitazione"},
            {"testo", "Pioggia, neve o grandine: l'acqua che torna a terra."}}}}},
        {{"tipo", "schizzo"},
         {"id", "parole-s"},
         {"svg", "<svg viewBox='0 0 400 160'><icona nome='droplet' x='30' y='30' size='60' class='blu'/>"
                 "<path d='M 110 60 L 250 60' class='nero freccia'/><text x='120' y='50'>cade</text>"
                 "<rect x='270' y='20' width='100' height='100' rx='16' class='verde pieno-verde pastello'/>"
                 "<text x='285' y='140'>terra</text></svg>"}},
    });
}

// Stamps a reply with its place in the lesson. The callers pass 1 to 5 and cap the closing stage 6
// at 5, so passo does not exceed totale.
Json steps(Json reply, int step) {
    reply["passo"] = step;
    reply["totale"] = 5;
    return reply;
}

} // namespace

LezioneRoutes::LezioneRoutes(std::filesystem::path data) : m_log(std::move(data) / "lezioni.jsonl") {}

// Finds the pixel size of a picture by decoding the base64 and reading the JPEG headers, not the
// image itself. Another prefix, a bad character or a missing frame header gives nothing.
std::optional<LezioneRoutes::Picture> LezioneRoutes::jpeg(const std::string &dataUrl) {
    static const std::string prefix = "data:image/jpeg;base64,";
    if (!dataUrl.starts_with(prefix)) return std::nullopt;
    std::string bytes;
    unsigned int acc = 0;
    int bits = 0;
    for (std::size_t i = prefix.size(); i < dataUrl.size(); ++i) {
        const char c = dataUrl[i];
        // "=" ends the data, whatever follows it. A character outside the base64 alphabet, line
        // breaks included, refuses the picture.
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        // Each character adds six bits, and a byte is taken from the top as soon as eight are
        // waiting. "/9j/" has the values 63, 61, 35 and 63, whose 24 bits give 0xFF, 0xD8, 0xFF.
        // Bits already used shift out of the unsigned accumulator without harm.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(char((acc >> bits) & 0xFF));
        }
    }
    const auto byte = [&](std::size_t i) { return (unsigned char)bytes[i]; };
    // A JPEG opens with the bytes 0xFF 0xD8; the size test comes first so that both can be read.
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    // Walk the markers to the frame header, which holds the size.
    for (std::size_t i = 2; i + 9 < bytes.size();) {
        if (byte(i) != 0xFF) return std::nullopt;
        const unsigned marker = byte(i + 1);
        // Big-endian, and it counts its own two bytes but not the two of the marker, hence the 2
        // added below. A length of 16 at position 2 leads to the next marker at 20.
        const std::size_t length = std::size_t(byte(i + 2)) << 8 | byte(i + 3);
        // In a frame header the length is followed by one precision byte, then the height, then
        // the width. Height bytes 0x01 0xE0 are 480 and width bytes 0x02 0x80 are 640. The range
        // stops before 0xC4, which marks Huffman tables.
        if (marker >= 0xC0 && marker <= 0xC3)
            return Picture{int(byte(i + 7)) << 8 | byte(i + 8), int(byte(i + 5)) << 8 | byte(i + 6)};
        i += 2 + length;
    }
    return std::nullopt;
}

void LezioneRoutes::install(httplib::Server &server) {
    for (const char *path :
         {"/api/lezione", "/api/lezione/rispondi", "/api/lezione/guarda", "/api/lezione/disegno"}) {
        // The handler keeps this pointer, so the object must live as long as the server can call
        // it. The path is copied into the capture as a string for answer and log.
        server.Post(path, [this, path = std::string(path)](const Request &req, Response &res) {
            int status = 200;
            Json out;
            // Stays null when the request is refused below, so the log then shows the status with
            // a null body.
            Json body;
            if (req.body.size() > maxBody) {
                status = 413;
                out = error("richiesta troppo grande");
            } else if (std::optional<Json> parsed = parseJson(req.body); !parsed || !parsed->is_object()) {
                status = 400;
                out = error("il corpo deve essere un oggetto JSON");
            } else {
                body = std::move(*parsed);
                out = answer(path, body, status);
            }
            // Refused requests are logged too. answer has already released the mutex, which log
            // takes itself.
            log(path, body, status);
            res.status = status;
            res.set_content(out.dump(), "application/json");
        });
    }
}

void LezioneRoutes::log(const std::string &path, const Json &body, int status) {
    Json entry{{"path", path}, {"status", status}, {"body", body}};
    // A picture is logged as its size, or as jpeg false when it cannot be read, so its base64 text
    // does not swell the file. This runs before the lock, so decoding holds up no other request.
    if (const std::optional<std::string> picture = field::string(body, "immagine")) {
        const std::optional<Picture> p = jpeg(*picture);
        entry["body"]["immagine"] =
            p ? Json{{"jpeg", true}, {"larghezza", p->width}, {"altezza", p->height}} : Json{{"jpeg", false}};
    }
    // The lock covers opening and appending, so that lines of parallel requests do not mix.
    std::lock_guard lock(m_mutex);
    std::ofstream out(m_log, std::ios::app | std::ios::binary);
    out << entry.dump() << '\n';
}

Json LezioneRoutes::answer(const std::string &path, const Json &body, int &status) {
    std::lock_guard lock(m_mutex);
    // Starting is the one path that needs no lesson; the others get a 404 when the id is missing,
    // unknown or already dropped.
    if (path == "/api/lezione") return start(body, status);
    const std::string id = field::string(body, "id").value_or("");
    const auto lesson = m_lessons.find(id);
    if (lesson == m_lessons.end()) {
        status = 404;
        return error("lezione sconosciuta");
    }
    if (path == "/api/lezione/rispondi") {
        const std::optional<std::string> said = field::string(body, "testo");
        if (!said) {
            status = 400;
            return error("manca il testo");
        }
        Json out = reply(lesson->second, said->substr(0, 4000));
        out["id"] = id; // so that the app checks every new panel
        return out;
    }
    const std::optional<std::string> picture = field::string(body, "immagine");
    // Both remaining paths need a picture, but it is only tested for being a JPEG with a readable
    // size; what it shows does not change the answer.
    if (!picture || !jpeg(*picture)) {
        status = 400;
        return error("l'immagine non è un JPEG");
    }
    // Looking at a panel changes only the count of checks, while a drawing can also move the
    // stage.
    if (path == "/api/lezione/guarda") return check(lesson->second);
    Json out = drawing(lesson->second, field::string(body, "testo").value_or(""));
    out["id"] = id;
    return out;
}

Json LezioneRoutes::start(const Json &body, int &status) {
    const std::string question = field::string(body, "testo").value_or("");
    if (question.empty()) {
        status = 400;
        return error("manca la domanda");
    }
    // Makes room before adding: at 1000 lessons the front of m_order, the oldest by creation and
    // not by last use, goes from both containers. They must change together, or a later round
    // would erase an id that is no longer there.
    if (m_lessons.size() >= maxLessons) {
        m_lessons.erase(m_order.front());
        m_order.pop_front();
    }
    // The counter only goes up, so the id of a dropped lesson is not given to a new one.
    const std::string id = "L" + std::to_string(m_next++);
    m_lessons[id] = Lesson{question};
    m_order.push_back(id);
    std::string first = "Partiamo dalla tua domanda: " + question.substr(0, 200);
    if (const std::optional<std::string> source = field::string(body, "fonteId"))
        first += " (uso i tuoi appunti " + source->substr(0, 60) + ")";
    return steps(
        Json{
            {"id", id},
            {"vignetta", panelSun("ciclo")},
            {"punta", {"ciclo-s.sole"}},
            {"bolle", {first, "Il sole scalda l'acqua del mare.", "Tutto chiaro? Scrivi avanti o chiedimi."}},
            {"attesa", "avanti"}},
        1);
}

// Works as a state machine: the stage says which step was shown last, and a case that moves on
// sets the next stage before it builds its reply.
Json LezioneRoutes::reply(Lesson &lesson, const std::string &said) {
    // Indexed by stage, and equal to the "attesa" of the reply that led there: 2 gives "risposta",
    // 4 "disegno", 6 "fine". A change in the cases below must be made here too.
    static const char *states[] = {"", "avanti", "risposta", "risposta", "disegno", "avanti", "fine"};
    const bool command = said.empty() || said == "avanti" || said == "non lo so" || said == "salta";
    // Stages 2 and 3 wait for an answer, so a text with "screen" in it is taken as that answer
    // there. Elsewhere the stage stays put: a question about the settings at stage 4 returns passo
    // 4 and still awaits "disegno".
    if (!command && lesson.stage != 2 && lesson.stage != 3 && aboutTheComputer(said))
        return steps(Json{{"schermo", said.substr(0, 1000)},
                          {"bolle", {"Questo te lo mostro sullo schermo.", "Segui le frecce."}},
                          {"attesa", states[lesson.stage]}},
                     std::min(lesson.stage, 5));
    switch (lesson.stage) {
    case 1:
        // Anything but "avanti" or an empty text counts as a question and stays at stage 1,
        // "salta" and "non lo so" included.
        if (said != "avanti" && !said.empty())
            return steps(Json{{"bolle", {"Bella domanda: il vapore non si vede, ma c'è.", "Andiamo avanti?"}},
                              {"attesa", "avanti"}},
                         1);
        lesson.stage = 2;
        return steps(
            Json{{"vignetta", panelNumbers()},
                 {"bolle", {"Vediamo qualche numero.", "A quanti gradi bolle l'acqua al livello del mare?"}},
                 {"attesa", "risposta"}},
            2);
    case 2: {
        lesson.stage = 3;
        // Looks for the digits anywhere in the text, so "circa 100 gradi" is right. The verdict
        // changes only the first bubble; all three lead to stage 3.
        const std::string verdict = contains(said, "100") ? "Giusto: 100 gradi."
                                    : said == "non lo so" ? "Nessun problema: sono 100 gradi."
                                                          : "Quasi: sono 100 gradi.";
        return steps(
            Json{{"vignetta", panelWords()},
                 {"bolle", {verdict, "Ora scrivi una funzione che porta i gradi Celsius in Fahrenheit."}},
                 {"attesa", "risposta"},
                 {"modo", "codice"}},
            3);
    }
    case 3:
        // The text is not read here: whatever was sent, the code is praised and the lesson goes
        // on.
        lesson.stage = 4;
        return steps(
            Json{{"bolle", {"Il codice va.", "Adesso disegna a memoria il ciclo dell'acqua sul foglio."}},
                 {"attesa", "disegno"},
                 {"foglio", "il ciclo dell'acqua"}},
            4);
    case 4:
        // Stage 4 is left only by "salta" or by a picture sent to the drawing route.
        if (said != "salta")
            return steps(
                Json{{"bolle", {"Disegna sul foglio, poi manda il disegno."}}, {"attesa", "disegno"}}, 4);
        lesson.stage = 5;
        return steps(Json{{"bolle", {"Va bene, saltiamo il disegno."}}, {"attesa", "avanti"}}, 5);
    case 5:
        lesson.stage = 6;
        return steps(Json{{"bolle", {"Fine della lezione: bravo!"}}, {"attesa", "fine"}}, 5);
    default:
        // Stage 6 is final: the reply carries no passo or totale, and the lesson stays stored
        // until newer ones push it out.
        return Json{{"bolle", {"La lezione è finita: fammi una nuova domanda."}}, {"attesa", "fine"}};
    }
}

// The old count is compared before it goes up, so only the first call for a lesson gets the
// redrawn panel, at whatever stage it comes. That panel has its own id stem, which keeps its parts
// apart from those of the first.
Json LezioneRoutes::check(Lesson &lesson) {
    // The first panel of a lesson is judged unclear and drawn again.
    if (lesson.checks++ == 0)
        return Json{{"voto", 2},
                    {"vedo", "un sole e una nuvola, ma le frecce si confondono"},
                    {"rifatta", true},
                    {"vignetta", panelSun("ciclo-rifatta")},
                    {"punta", {"ciclo-rifatta-s.sole"}}};
    return Json{{"voto", 4}, {"vedo", "un pannello chiaro"}, {"rifatta", false}};
}

Json LezioneRoutes::drawing(Lesson &lesson, const std::string &note) {
    // Only a lesson that waits for the drawing moves on; one sent at another stage gets the same
    // marks and leaves the stage alone.
    if (lesson.stage == 4) lesson.stage = 5;
    std::string first = "Bel disegno!";
    if (!note.empty()) first += " Hai chiesto: " + note.substr(0, 200);
    return steps(
        Json{{"segni",
              {{{"tipo", "spunta"}, {"x", 0.25}, {"y", 0.4}, {"testo", "giusto"}},
               {{"tipo", "freccia"}, {"x", 0.5}, {"y", 0.2}, {"x2", 0.7}, {"y2", 0.5}, {"testo", "pioggia"}},
               {{"tipo", "parola"}, {"x", 0.6}, {"y", 0.8}, {"testo", "bene!"}},
               {{"x", 0.85}, {"y", 0.3}, {"testo", "qui la nuvola"}}}},
             {"bolle", {first, "Mancano le gocce di pioggia: guarda la freccia."}},
             {"attesa", "avanti"}},
        5);
}
