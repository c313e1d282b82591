/*
 * Serves two small web pages and marks API answers with a session cookie. The editor page and the
 * shared head of the library pages are constants; the library bodies are built on each request,
 * one of them from the Cookie header it received. A post-routing hook looks at each request and
 * adds a fresh "lab" cookie when the path belongs to the API and the request brought none. The ids
 * are not kept on the server: a cookie counts as present by its name alone.
 */
#include "Pagine.h"

#include "Text.h"

#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace {

// Applied to the raw header; the escaped text on the page can be longer.
constexpr std::size_t maxCookieShown = 4096;

// Makes text fit for HTML content and quoted attributes. It works in one pass over the input, so
// the "&" of an entity it has just written is not escaped again: "a<b" becomes "a&lt;b".
std::string escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Cuts the header at each ";" and looks at the start of each trimmed piece, so "x=1; lab=ab"
// matches and "collab=1" does not. An empty "lab=" counts as present too.
bool hasLabCookie(const httplib::Request &req) {
    const std::string cookies = req.get_header_value("Cookie");
    for (std::size_t at = 0; at < cookies.size();) {
        // The last piece has no ";" after it: find gives npos, which min brings back to the size,
        // and the next start then lies past the end and stops the loop.
        const std::size_t end = std::min(cookies.find(';', at), cookies.size());
        if (text::trim(std::string_view(cookies).substr(at, end - at)).starts_with("lab=")) return true;
        at = end + 1;
    }
    return false;
}

// Sixteen hex digits, one draw each. The device is shared by the server's threads, so the lock
// covers the whole id.
std::string sessionId() {
    static std::mutex drawing;
    static std::random_device device;
    std::lock_guard lock(drawing);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i)
        id += digits[device() % 16];
    return id;
}

// The run button only posts "esegui"; nothing runs until the app calls esegui(). A new run ends
// the worker and timer of the one before, which then reports nothing. Logged lines are gathered in
// the worker and posted once at its end, so a run stopped at 5 seconds reports an empty output.
// apri() sets the value from script, which fires no "input" event and so sends no edit back.
constexpr std::string_view idePage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>ide</title>
<style>
html,body{margin:0;height:100%;background:#1b1f27;color:#e8edf2;font:13px monospace}
body{display:flex;flex-direction:column}
#barra{display:flex;gap:10px;align-items:center;padding:6px 10px;color:#98a2b3}
#lingua{flex:1}
#esegui{font:inherit;padding:2px 12px}
#testo{flex:1;margin:0;border:0;padding:10px 14px;background:transparent;color:inherit;font:inherit;
  resize:none;outline:none;tab-size:4}
</style></head>
<body>
<div id="barra"><span id="lingua"></span><button id="esegui">run</button></div>
<textarea id="testo" spellcheck="false" aria-label="editor"></textarea>
<script>
(function () {
  var area = document.getElementById('testo');
  var lingua = '';
  var lavoro = null, limite = null;
  function posta(m) {
    var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumetto;
    if (h) h.postMessage(m);
  }
  window.apri = function (testo, lang) {
    area.value = String(testo);
    lingua = String(lang || '');
    document.getElementById('lingua').textContent = lingua;
  };
  window.esegui = function () {
    if (lingua === 'python') {
      posta({output: '', errore: 'Python is not available here: this page runs JavaScript only'});
      return;
    }
    if (lingua !== 'javascript') {
      posta({output: '', errore: 'this page runs JavaScript only'});
      return;
    }
    if (lavoro) lavoro.terminate();
    clearTimeout(limite);
    var codice = area.value;
    var sorgente =
      'self.onmessage = function (e) {' +
      '  var righe = [];' +
      '  function scrivi() { righe.push(Array.prototype.map.call(arguments, function (x) {' +
      '    if (typeof x === "string") return x;' +
      '    try { var j = JSON.stringify(x); return j === undefined ? String(x) : j; } catch (err) { return String(x); }' +
      '  }).join(" ")); }' +
      '  console.log = console.info = console.warn = console.error = scrivi;' +
      '  try { (0, eval)(e.data); self.postMessage({output: righe.join("\\n"), errore: ""}); }' +
      '  catch (err) { self.postMessage({output: righe.join("\\n"), errore: String(err)}); }' +
      '};';
    var w = new Worker(URL.createObjectURL(new Blob([sorgente], {type: 'text/javascript'})));
    lavoro = w;
    limite = setTimeout(function () {
      w.terminate();
      if (lavoro === w) lavoro = null;
      posta({output: '', errore: 'stopped: the program ran for more than 5 seconds'});
    }, 5000);
    w.onmessage = function (e) {
      clearTimeout(limite);
      w.terminate();
      if (lavoro === w) lavoro = null;
      posta({output: String(e.data.output), errore: String(e.data.errore)});
    };
    w.postMessage(codice);
  };
  area.addEventListener('input', function () { posta({testo: area.value}); });
  document.getElementById('esegui').addEventListener('click', function () { posta({esegui: true}); });
  posta({pronto: true});
})();
</script>
</body></html>
)HTML";

// Leaves body and main open: each page that starts with it must close both.
const std::string libreriaHead = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>libreria</title>
<style>
html,body{margin:0;background:transparent;color:#14181f;font:15px sans-serif}
main{margin:14px;padding:18px 22px;border-radius:14px;background:rgba(255,255,255,.72)}
h1{font:italic bold 26px serif;margin:0 0 12px}
code{display:block;white-space:pre-wrap;word-break:break-all;padding:8px 10px;border-radius:8px;
  background:rgba(255,255,255,.6)}
a{color:#1f7bff}
</style></head><body><main>
)HTML";

} // namespace

void installPagine(httplib::Server &server) {
    // The server holds a single post-routing handler, so setting another elsewhere would replace
    // this one. It runs once the route has filled its answer. HttpOnly hides the cookie from page
    // scripts.
    server.set_post_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        const bool api = req.path.starts_with("/api/") || req.path == "/lezione";
        if (api && !hasLabCookie(req))
            res.set_header("Set-Cookie", "lab=" + sessionId() + "; Path=/; HttpOnly; SameSite=Lax");
    });

    server.Get("/ide", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(idePage.data(), idePage.size(), "text/html; charset=utf-8");
    });

    // The cookies are read on the server, so the page can show HttpOnly ones too. This path is
    // outside the hook's set: a client that has not yet had an API answer does not get "lab" here.
    server.Get("/libreria", [](const httplib::Request &req, httplib::Response &res) {
        const std::string cookie = req.get_header_value("Cookie");
        // Shortened first, then escaped: a cut made after escaping could fall inside an entity.
        std::string body = libreriaHead +
                           "<h1>Libreria</h1>\n<p>Cookies received:</p>\n<code id=\"cookie\">" +
                           escaped(text::shorten(cookie, maxCookieShown)) + "</code>\n" +
                           "<p><a id=\"scaffale\" href=\"/libreria/scaffale\">The shelf</a></p>\n" +
                           "</main></body></html>\n";
        res.set_content(body, "text/html; charset=utf-8");
    });

    // In the link back "&amp;" is HTML for a plain "&", and the query does not change which route
    // answers, since routes match on the path.
    server.Get("/libreria/scaffale", [](const httplib::Request &, httplib::Response &res) {
        const std::string body = libreriaHead +
                                 "<h1>Scaffale</h1>\n<p>Nothing on the shelf yet.</p>\n"
                                 "<p><a id=\"indietro\" href=\"/libreria?in-chat&amp;contesto=aulario\">"
                                 "Back to the library</a></p>\n</main></body></html>\n";
        res.set_content(body, "text/html; charset=utf-8");
    });
}
