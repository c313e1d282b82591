#include "Routes.h"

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

constexpr auto pingEvery = 30s;
// How long a stream waits for events before it looks at its connection again.
constexpr auto streamWait = 1s;

void answer(Response &res, int status, const json::Object &body) {
    res.status = status;
    res.set_content(json::write(body), "application/json");
}

json::Object error(std::string text) { return json::Object().set("error", std::move(text)); }

// A whole decimal number of at most 18 digits (no sign), or nothing.
std::optional<std::int64_t> digits(std::string_view s) {
    if (s.empty() || s.size() > 18 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

enum class Existing { Required, Any };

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
    if (existing == Existing::Required && !store.branch(*at)) {
        answer(res, 404, error("no such deep dive"));
        return std::nullopt;
    }
    return Selector{*at};
}

// The JSON object of a POST, which always carries the user's time zone under "tz".
std::optional<json::Object> body(const Request &req, Response &res) {
    std::optional<json::Value> value = json::parse(req.body);
    json::Object *object = value ? value->asObject() : nullptr;
    if (!object) {
        answer(res, 400, error("the body must be a JSON object"));
        return std::nullopt;
    }
    if (!object->string("tz")) {
        answer(res, 400, error("\"tz\" is missing"));
        return std::nullopt;
    }
    return std::move(*object);
}

// The quote of the message a new message answers: its name when it has one, else its text.
std::optional<json::Object> quoteOf(const json::Object &item) {
    const json::Object *ev = item.object("ev");
    const std::optional<std::string> from = item.string("from");
    if (!ev || !from) return std::nullopt;
    const std::optional<std::string> text = ev->string("name") ? ev->string("name") : ev->string("text");
    if (!text) return std::nullopt;
    return json::Object().set("at", *item.integer("at")).set("from", *from).set("text", *text);
}

// The short summary of an attached document that the message keeps (its text stays out).
std::optional<json::Object> docOf(const json::Object &doc) {
    const std::optional<std::string> name = doc.string("name");
    const std::optional<std::int64_t> pages = doc.integer("pages");
    if (!name || !pages) return std::nullopt;
    json::Object out = json::Object().set("name", *name);
    if (std::optional<std::string> kind = doc.string("kind")) out.set("kind", *kind);
    return out.set("pages", *pages);
}

// What the script needs to know of the conversation the new message joined.
script::Message scriptMessage(const json::Array &items, std::string text, bool voice, bool inDeepDive) {
    script::Message m;
    m.text = std::move(text);
    m.voice = voice;
    m.inDeepDive = inDeepDive;
    m.number = 0;
    bool seenLastTyped = false;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const json::Object *item = it->asObject();
        const json::Object *ev = item ? item->object("ev") : nullptr;
        if (!ev) continue;
        const std::optional<std::string> from = item->string("from");
        const std::string said = ev->string("text").value_or("");
        if (from == "me") {
            ++m.number;
            // The newest message is this one; the one before it with text tells the language.
            if (m.number > 1 && !seenLastTyped && !said.empty()) {
                m.italianBefore = script::looksItalian(said);
                seenLastTyped = true;
            }
        } else if (from == "ai" && !m.lastAnswer && ev->string("type") != "file") {
            m.lastAnswer = script::Said{item->integer("at").value_or(0), said};
        }
    }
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
        answer(res, 200, json::Object().set("token", m_human.issue()));
    });
    server.Get("/lezione", [this](const Request &, Response &res) {
        if (m_options.lab)
            answer(res, 200, json::Object().set("ok", true));
        else
            answer(res, 404, error("lessons are off"));
    });

    // Every error answer is JSON, also those the library makes itself (unknown path, body too large).
    server.set_error_handler([](const Request &, Response &res) {
        if (res.body.empty()) answer(res, res.status, error(res.status == 404 ? "not found" : "bad request"));
    });
    server.set_exception_handler([](const Request &, Response &res, std::exception_ptr failure) {
        std::string what = "internal error";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        answer(res, 500, error(what));
    });
}

void Routes::stop() {
    m_hub.stop();
    m_answers.stop();
}

std::int64_t Routes::left() { return std::max<std::int64_t>(0, m_options.limit - m_store.usedToday()); }

void Routes::state(const Request &req, Response &res) {
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    json::Object out;
    out.set("items", m_store.items(*sel));
    out.set("memories", m_store.memories());
    out.set("branches", m_store.branches());
    if (sel->deepDive) {
        std::optional<json::Object> branch = m_store.branch(*sel->deepDive);
        if (!branch) return answer(res, 404, error("no such deep dive")); // deleted meanwhile
        out.set("branch", std::move(*branch));
    }
    out.set("left", left());
    out.set("limit", m_options.limit);
    answer(res, 200, out);
}

void Routes::events(const Request &req, Response &res) {
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    // Subscribed before the answer starts, so no event published from now on is missed.
    std::shared_ptr<Hub::Listener> listener = m_hub.subscribe(sel->key());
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
    std::optional<json::Object> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;

    // The whole message is checked before any gate counts it.
    const std::optional<std::string> text = in->string("text");
    if (!text) return answer(res, 400, error("\"text\" must be a string"));
    std::optional<text::DataUrl> audio;
    if (const json::Value *v = in->find("audio"); v && !v->isNull()) {
        if (v->asString()) audio = text::readDataUrl(*v->asString());
        if (!audio || !audio->mediaType.starts_with("audio/"))
            return answer(res, 400, error("\"audio\" must be an audio data URL"));
    }
    const json::Value *image = in->find("image");
    if (image && !image->isNull() && !image->asString())
        return answer(res, 400, error("\"image\" must be a data URL"));
    const json::Value *reply = in->find("reply");
    if (reply && !reply->isNull() && !reply->asInt())
        return answer(res, 400, error("\"reply\" must be a message time"));
    const json::Value *doc = in->find("doc");
    if (doc && !doc->isNull() && !doc->asObject())
        return answer(res, 400, error("\"doc\" must be an object"));

    std::lock_guard admit(m_admit);
    const std::int64_t before = left();
    if (before <= 0) return answer(res, 429, json::Object().set("code", "limit").set("left", before));
    if (!m_human.admit(in->string("turnstile")))
        return answer(res, 429, json::Object().set("code", "robot").set("left", before));
    if (m_answers.busy(sel->key()))
        return answer(res, 429, json::Object().set("code", "slow").set("left", before));
    if (m_tired.next()) return answer(res, 503, json::Object().set("code", "tired").set("left", before));

    const std::int64_t at = m_store.newAt();
    json::Object ev = json::Object().set("type", audio ? "voice" : "bubble").set("text", *text);
    json::Object item = json::Object().set("at", at).set("from", "me").set("ev", std::move(ev));
    if (audio) {
        m_store.putBlob(BlobKind::Audio, at, Blob{std::move(audio->bytes), audio->mediaType});
        item.set("audio", "/api/audio/" + std::to_string(at));
    }
    if (reply && reply->asInt())
        if (std::optional<json::Object> answered = m_store.item(*sel, *reply->asInt()))
            if (std::optional<json::Object> quote = quoteOf(*answered)) item.set("reply", std::move(*quote));
    if (image && image->asString()) item.set("image", *image->asString());
    if (doc && doc->asObject())
        if (std::optional<json::Object> summary = docOf(*doc->asObject()))
            item.set("doc", std::move(*summary));

    const std::uint64_t epoch = m_store.epoch();
    m_store.append(*sel, item, epoch);
    m_store.countMessage();

    const std::string conversation = sel->key();
    m_hub.publish(conversation, json::Object().set("t", "writing"));
    m_hub.publish(conversation, json::Object().set("t", "item").set("item", item));
    m_answers.start(
        *sel, script::answer(scriptMessage(m_store.items(*sel), *text, bool(audio), bool(sel->deepDive))), at,
        epoch);
    answer(res, 200, json::Object().set("left", before - 1));
}

void Routes::typing(const Request &req, Response &res) {
    if (!body(req, res) || !selector(req, res, m_store, Existing::Any)) return;
    answer(res, 200, json::Object());
}

void Routes::feedback(const Request &req, Response &res) {
    std::optional<json::Object> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    const std::optional<std::int64_t> at = in->integer("at"), v = in->integer("v");
    if (!at || !v || *v < -1 || *v > 1) return answer(res, 400, error("needs \"at\" and \"v\" (1, -1 or 0)"));
    const bool found = m_store.update(*sel, *at, [&](json::Object &item) {
        if (*v == 0)
            item.erase("fb");
        else
            item.set("fb", *v);
    });
    if (!found) return answer(res, 404, error("no such message"));
    answer(res, 200, json::Object());
}

void Routes::star(const Request &req, Response &res) {
    std::optional<json::Object> in = body(req, res);
    if (!in) return;
    const std::optional<Selector> sel = selector(req, res, m_store, Existing::Required);
    if (!sel) return;
    const std::optional<std::int64_t> at = in->integer("at");
    const std::optional<bool> v = in->boolean("v");
    if (!at || !v) return answer(res, 400, error("needs \"at\" and \"v\" (true or false)"));
    // Only a deep dive can tell the main chat something.
    if (!sel->deepDive) return answer(res, 200, json::Object().set("star", false));
    const bool found = m_store.update(*sel, *at, [&](json::Object &item) {
        if (*v)
            item.set("star", true);
        else
            item.erase("star");
    });
    if (!found) return answer(res, 404, error("no such message").set("star", false));
    answer(res, 200, json::Object().set("star", *v));
}

void Routes::forget(const Request &req, Response &res) {
    std::optional<json::Object> in = body(req, res);
    if (!in || !selector(req, res, m_store, Existing::Any)) return;
    const std::optional<std::int64_t> i = in->integer("i");
    const json::Value *text = in->find("text");
    if (!i || (text && !text->isNull() && !text->asString()))
        return answer(res, 400, error("needs \"i\" (a position) and optionally \"text\""));
    m_store.forget(*i, text && text->asString() ? std::optional(*text->asString()) : std::nullopt);
    answer(res, 200, json::Object().set("memories", m_store.memories()));
}

void Routes::reset(const Request &req, Response &res) {
    if (!body(req, res) || !selector(req, res, m_store, Existing::Any)) return;
    std::lock_guard admit(m_admit); // not in the middle of storing a new message
    m_store.reset();
    answer(res, 200, json::Object());
}

void Routes::blob(BlobKind kind, const Request &req, Response &res) {
    const std::optional<std::int64_t> at = digits(req.matches[1].str());
    std::optional<Blob> found = at ? m_store.blob(kind, *at) : std::nullopt;
    if (!found) return answer(res, 404, error("no such file"));
    res.set_content(std::move(found->bytes), found->mediaType);
}
