#include "Routes.h"

#include "Failure.h"
#include "Script.h"
#include "Text.h"
#include "Widget.h"

#include <algorithm>
#include <charconv>
#include <vector>

using httplib::Request;
using httplib::Response;
using namespace std::chrono_literals;

namespace {

// Only a failed write tells that a stream's client has gone, so an idle stream is pinged this often: a
// closed stream gives its slot back within a few seconds.
constexpr auto pingEvery = 2s;
// How long a stream waits for events before it looks at its connection again.
constexpr auto streamWait = 1s;

void answer(Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

Json error(std::string text) { return Json{{"error", std::move(text)}}; }

// A whole decimal number of at most 18 digits (no sign), or nothing.
std::optional<std::int64_t> digits(std::string_view s) {
    if (s.empty() || s.size() > 18 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// Whether the deep dive a request names must exist already: `Opens` makes it on first use from the
// main-chat message it is about, as opening a deep dive does.
enum class Existing { Required, Opens, Any };

// A deep dive's title: the start of its message's name, else of its text.
std::string titleOf(const Json &item) {
    const Json *ev = field::object(item, "ev");
    std::string said = ev ? field::string(*ev, "name").value_or("") : "";
    if (text::trim(said).empty() && ev) said = field::string(*ev, "text").value_or("");
    const std::string_view trimmed = text::trim(said);
    return trimmed.empty() ? "…" : text::shorten(trimmed, 48);
}

// The request's conversation: the main chat without "c", else the deep dive whose digits "c" holds.
// Anything else is answered with an error here and gives nothing.
std::optional<Selector> selector(const Request &req, Response &res, Store &store, Existing existing) {
    if (!req.has_param("c")) return Selector{};
    const std::optional<std::int64_t> at =
        req.get_param_value_count("c") == 1 ? digits(req.get_param_value("c")) : std::nullopt;
    if (!at) {
        answer(res, 400, error("\"c\" must be the digits of a deep dive"));
        return std::nullopt;
    }
    if (existing != Existing::Any && !store.branch(*at)) {
        const std::optional<Json> message =
            existing == Existing::Opens ? store.item(Selector{}, *at) : std::nullopt;
        // Two requests of one opening may get here together: the second finds it made.
        if (!message || (!store.openDeepDive(*at, titleOf(*message), store.epoch()) && !store.branch(*at))) {
            answer(res, 404, error("no such deep dive"));
            return std::nullopt;
        }
    }
    return Selector{*at};
}

// The JSON object of a POST, which always carries the user's time zone under "tz".
std::optional<Json> body(const Request &req, Response &res) {
    std::optional<Json> value = parseJson(req.body);
    if (!value || !value->is_object()) {
        answer(res, 400, error("the body must be a JSON object"));
        return std::nullopt;
    }
    if (!field::string(*value, "tz")) {
        answer(res, 400, error("\"tz\" is missing"));
        return std::nullopt;
    }
    return value;
}

// The quote of the message a new message answers: its name when it has one, else its text.
std::optional<Json> quoteOf(const Json &item) {
    const Json *ev = field::object(item, "ev");
    const std::optional<std::string> from = field::string(item, "from");
    const std::optional<std::int64_t> at = field::integer(item, "at");
    if (!ev || !from || !at) return std::nullopt;
    const std::optional<std::string> text =
        field::string(*ev, "name") ? field::string(*ev, "name") : field::string(*ev, "text");
    if (!text) return std::nullopt;
    return Json{{"at", *at}, {"from", *from}, {"text", *text}};
}

// The short summary of an attached document that the message keeps (its text stays out).
std::optional<Json> docOf(const Json &doc) {
    const std::optional<std::string> name = field::string(doc, "name");
    const std::optional<std::int64_t> pages = field::integer(doc, "pages");
    if (!name || !pages) return std::nullopt;
    Json out{{"name", *name}, {"pages", *pages}};
    if (std::optional<std::string> kind = field::string(doc, "kind")) out["kind"] = *kind;
    return out;
}

// What the script needs to know of the conversation the new message joined: read from its newest end,
// so that it costs the same however long the conversation is.
script::Message scriptMessage(Store &store, const Selector &sel, std::string text, bool voice) {
    script::Message m;
    m.text = std::move(text);
    m.voice = voice;
    m.inDeepDive = bool(sel.deepDive);
    m.number = store.countFrom(sel, "me");
    bool newest = true, seenLastTyped = false;
    store.newestFirst(sel, [&](const Json &item) {
        const Json *ev = field::object(item, "ev");
        if (!ev) return true;
        const std::optional<std::string> from = field::string(item, "from");
        const std::string said = field::string(*ev, "text").value_or("");
        if (from == "me") {
            // The newest message is this one; the one before it with text tells the language.
            if (!newest && !seenLastTyped && !said.empty()) {
                m.italianBefore = script::looksItalian(said);
                seenLastTyped = true;
            }
            newest = false;
        } else if (from == "ai" && !m.lastAnswer && field::string(*ev, "type") != "file") {
            m.lastAnswer = script::Said{field::integer(item, "at").value_or(0), said};
        }
        return !(seenLastTyped && m.lastAnswer);
    });
    return m;
}

} // namespace

Routes::Routes(const Options &options, Store &store)
    : m_options(options), m_store(store), m_human(options.humanCheck), m_tired(options.tiredRate) {}

void Routes::install(httplib::Server &server) {
    const auto route = [this](void (Routes::*handler)(const Request &, Response &)) {
        return [this, handler](const Request &req, Response &res) { (this->*handler)(req, res); };
    };
    server.Get("/api/state", route(&Routes::state));
    server.Get("/api/events", route(&Routes::events));
    server.Post("/api/send", route(&Routes::send));
    server.Post("/api/typing", route(&Routes::typing));
    server.Post("/api/feedback", route(&Routes::feedback));
    server.Post("/api/star", route(&Routes::star));
    server.Post("/api/forget", route(&Routes::forget));
    server.Post("/api/reset", route(&Routes::reset));
    server.Get(R"(/api/file/(\d+))",
               [this](const Request &req, Response &res) { blob(BlobKind::File, req, res); });
    server.Get(R"(/api/audio/(\d+))",
               [this](const Request &req, Response &res) { blob(BlobKind::Audio, req, res); });

    server.Get("/turnstile/v0/api.js", [](const Request &, Response &res) {
        res.set_content(widgetScript().data(), widgetScript().size(), "text/javascript; charset=utf-8");
    });
    server.Post("/turnstile/token", [this](const Request &, Response &res) {
        // The widget may be served to a page of another origin, as the vendor's is.
        res.set_header("Access-Control-Allow-Origin", "*");
        answer(res, 200, Json{{"token", m_human.issue()}});
    });
    server.Get("/lezione", [this](const Request &, Response &res) {
        if (m_options.lab)
            answer(res, 200, Json{{"ok", true}});
        else
            answer(res, 404, error("lessons are off"));
    });

    // Every error answer is JSON, also those the library makes itself (unknown path, body too large).
    server.set_error_handler([](const Request &, Response &res) {
        if (res.body.empty()) answer(res, res.status, error(res.status == 404 ? "not found" : "bad request"));
    });
    // An exception that a route let through is answered with a fixed text: its own text may name a file
    // of the data folder, and goes to standard error only.
    server.set_exception_handler([](const Request &req, Response &res, std::exception_ptr failure) {
        answerFailure(req, res, 500, "errore interno", failure);
    });
}

void Routes::stop() {
    m_hub.stop();
    m_answers.stop();
}

std::int64_t Routes::left() { return std::max<std::int64_t>(0, m_options.limit - m_store.usedToday()); }

void Routes::state(const Request &req, Response &res) {
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Opens);
    if (!sel) return;
    Json out = Json::object();
    out["items"] = m_store.items(*sel);
    out["memories"] = m_store.memories();
    out["branches"] = m_store.branches();
    if (sel->deepDive) {
        std::optional<Json> branch = m_store.branch(*sel->deepDive);
        if (!branch) return answer(res, 404, error("no such deep dive")); // deleted meanwhile
        out["branch"] = std::move(*branch);
    }
    out["left"] = left();
    out["limit"] = m_options.limit;
    answer(res, 200, out);
}

void Routes::events(const Request &req, Response &res) {
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Opens);
    if (!sel) return;
    // Subscribed before the answer starts, so no event published from now on is missed.
    std::shared_ptr<Hub::Listener> listener = m_hub.subscribe(sel->key());
    if (!listener) {
        res.set_header("Retry-After", "2");
        return answer(res, 503, error("too many open streams"));
    }
    auto lastWrite =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, listener, lastWrite](std::size_t, httplib::DataSink &sink) {
            std::vector<std::string> lines;
            if (!m_hub.next(*listener, lines, streamWait) || !sink.is_writable()) return false;
            const auto now = std::chrono::steady_clock::now();
            if (lines.empty() && now - *lastWrite >= pingEvery) lines.push_back(": ping\n\n");
            for (const std::string &line : lines)
                if (!sink.write(line.data(), line.size())) return false;
            if (!lines.empty()) *lastWrite = now;
            return true;
        },
        [this, listener](bool) { m_hub.unsubscribe(listener); });
}

void Routes::send(const Request &req, Response &res) {
    std::optional<Json> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Opens);
    if (!sel) return;

    // The whole message is checked before any gate counts it.
    const std::optional<std::string> text = field::string(*in, "text");
    if (!text) return answer(res, 400, error("\"text\" must be a string"));
    std::optional<text::DataUrl> audio;
    if (const Json *v = field::find(*in, "audio"); v && !v->is_null()) {
        if (v->is_string()) audio = text::readDataUrl(v->get_ref<const std::string &>());
        if (!audio || !audio->mediaType.starts_with("audio/"))
            return answer(res, 400, error("\"audio\" must be an audio data URL"));
    }
    const Json *image = field::find(*in, "image");
    if (image && !image->is_null() && !image->is_string())
        return answer(res, 400, error("\"image\" must be a data URL"));
    const Json *reply = field::find(*in, "reply");
    const std::optional<std::int64_t> replyAt = field::integer(*in, "reply");
    if (reply && !reply->is_null() && !replyAt)
        return answer(res, 400, error("\"reply\" must be a message time"));
    const Json *doc = field::find(*in, "doc");
    if (doc && !doc->is_null() && !doc->is_object())
        return answer(res, 400, error("\"doc\" must be an object"));

    std::lock_guard admit(m_admit);
    const std::int64_t before = left();
    if (before <= 0) return answer(res, 429, Json{{"code", "limit"}, {"left", before}});
    if (!m_human.admit(field::string(*in, "turnstile")))
        return answer(res, 429, Json{{"code", "robot"}, {"left", before}});
    if (m_answers.busy(sel->key())) return answer(res, 429, Json{{"code", "slow"}, {"left", before}});
    if (m_tired.next()) return answer(res, 503, Json{{"code", "tired"}, {"left", before}});

    std::optional<allegato::Detto> received = allegato::descrivi(*in, audio ? &audio->bytes : nullptr);
    const std::int64_t at = m_store.newAt();
    Json item{
        {"at", at}, {"from", "me"}, {"ev", Json{{"type", audio ? "voice" : "bubble"}, {"text", *text}}}};
    if (audio) {
        m_store.putBlob(BlobKind::Audio, at, Blob{std::move(audio->bytes), audio->mediaType});
        item["audio"] = "/api/audio/" + std::to_string(at);
    }
    if (replyAt)
        if (std::optional<Json> answered = m_store.item(*sel, *replyAt))
            if (std::optional<Json> quote = quoteOf(*answered)) item["reply"] = std::move(*quote);
    if (image && image->is_string()) item["image"] = *image;
    if (doc && doc->is_object())
        if (std::optional<Json> summary = docOf(*doc)) item["doc"] = std::move(*summary);

    const std::uint64_t epoch = m_store.epoch();
    m_store.append(*sel, item, epoch);
    m_store.countMessage();

    const std::string conversation = sel->key();
    m_hub.publish(conversation, Json{{"t", "writing"}});
    m_hub.publish(conversation, Json{{"t", "item"}, {"item", item}});
    script::Message message = scriptMessage(m_store, *sel, *text, bool(audio));
    message.received = std::move(received);
    m_answers.start(*sel, script::answer(message), at, epoch);
    answer(res, 200, Json{{"left", before - 1}});
}

void Routes::typing(const Request &req, Response &res) {
    if (!body(req, res) || !selector(req, res, m_store, Existing::Any)) return;
    answer(res, 200, Json::object());
}

void Routes::feedback(const Request &req, Response &res) {
    std::optional<Json> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    const std::optional<std::int64_t> at = field::integer(*in, "at"), v = field::integer(*in, "v");
    if (!at || !v || *v < -1 || *v > 1) return answer(res, 400, error("needs \"at\" and \"v\" (1, -1 or 0)"));
    const bool found = m_store.update(*sel, *at, [&](Json &item) {
        if (*v == 0)
            item.erase("fb");
        else
            item["fb"] = *v;
    });
    if (!found) return answer(res, 404, error("no such message"));
    answer(res, 200, Json::object());
}

void Routes::star(const Request &req, Response &res) {
    std::optional<Json> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    const std::optional<std::int64_t> at = field::integer(*in, "at");
    const std::optional<bool> v = field::boolean(*in, "v");
    if (!at || !v) return answer(res, 400, error("needs \"at\" and \"v\" (true or false)"));
    // Only a deep dive can tell the main chat something.
    if (!sel->deepDive) return answer(res, 200, Json{{"star", false}});
    const bool found = m_store.update(*sel, *at, [&](Json &item) {
        if (*v)
            item["star"] = true;
        else
            item.erase("star");
    });
    if (!found) return answer(res, 404, Json{{"error", "no such message"}, {"star", false}});
    answer(res, 200, Json{{"star", *v}});
}

void Routes::forget(const Request &req, Response &res) {
    std::optional<Json> in = body(req, res);
    if (!in || !selector(req, res, m_store, Existing::Any)) return;
    const std::optional<std::int64_t> i = field::integer(*in, "i");
    const Json *text = field::find(*in, "text");
    if (!i || (text && !text->is_null() && !text->is_string()))
        return answer(res, 400, error("needs \"i\" (a position) and optionally \"text\""));
    m_store.forget(*i, field::string(*in, "text"));
    Json out = Json::object();
    out["memories"] = m_store.memories();
    answer(res, 200, out);
}

void Routes::reset(const Request &req, Response &res) {
    if (!body(req, res) || !selector(req, res, m_store, Existing::Any)) return;
    std::lock_guard admit(m_admit); // not in the middle of storing a new message
    m_store.reset();
    answer(res, 200, Json::object());
}

void Routes::blob(BlobKind kind, const Request &req, Response &res) {
    const std::optional<std::int64_t> at = digits(req.matches[1].str());
    std::optional<Blob> found = at ? m_store.blob(kind, *at) : std::nullopt;
    if (!found) return answer(res, 404, error("no such file"));
    res.set_content(std::move(found->bytes), found->mediaType);
}
