/*
 * Keeps a folder of text files behind HTTP routes that list, read, write and delete them, and
 * stores sources under ids made from their content. A client's file name becomes a path only
 * through notebookPath, which checks its form and then the disk for links. Writes go to a spare
 * folder first and are renamed into place. The handlers share one Notebook of folder paths, and
 * one mutex spans each handler's checks and the file work that follows, so what was checked still
 * holds when it is used.
 */
#include "Quaderno.h"

#include "Failure.h"
#include "JsonFields.h"
#include "Store.h"
#include "Text.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t maxName = 512;
constexpr std::size_t maxSegment = 255; // NAME_MAX of the usual Linux filesystems
// 8 MiB. Where the raw request is measured, 4096 bytes more are allowed for the JSON around the
// text, and JSON escapes count towards the limit; /api/fonte measures the decoded text instead.
constexpr std::size_t maxContent = 8 * 1024 * 1024;

std::mutex notebook; // every file operation, one at a time

void answer(httplib::Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void refuse(httplib::Response &res, int status, const std::string &why) {
    answer(res, status, Json{{"error", why}});
}

// The refusals of a name, and of a write that did not go through: fixed texts, never a path of ours.
constexpr const char *badName =
    "nome non valido: niente percorsi assoluti, \"..\", parti vuote o collegamenti";
constexpr const char *longName = "nome non valido: troppo lungo";
constexpr const char *notWritten = "non sono riuscito a salvarlo";

// Lengths are in bytes, so an accented letter in UTF-8 counts as two. A segment of 255 passes and
// one of 256 does not.
bool tooLong(const std::string &name) {
    if (name.size() > maxName) return true;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (end - start > maxSegment) return true;
        start = end + 1;
    }
    return false;
}

// notebookPath does not say why it refused, so the length is measured again here to choose the
// text; a link on disk gets the general one.
void refuseName(httplib::Response &res, const std::string &name) {
    refuse(res, 400, tooLong(name) ? longName : badName);
}

// Judges the text alone, without touching the disk. The empty test must come first, since front()
// and back() need at least one character.
bool wellFormed(const std::string &name) {
    if (name.empty() || tooLong(name) || name.front() == '/' || name.back() == '/') return false;
    // Taken as unsigned char so that UTF-8 bytes from 0x80 up are not seen as negative, and so
    // below 0x20, where char is signed.
    if (std::any_of(name.begin(), name.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F || c == '\\'; }))
        return false;
    std::size_t start = 0;
    // "a//b" gives "a", then an empty segment at 2, and is refused. Only whole segments equal to
    // ".." are refused: "..x" is a valid name.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment(name.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string modifiedText(const fs::path &file) {
    // Seconds since 1970 as UTC text: its text order is its time order.
    const auto when = std::chrono::file_clock::to_sys(fs::last_write_time(file));
    // to_time_t takes only the system clock's own duration, and the file clock's may differ, hence
    // the cast.
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(when));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

// Nothing means the file could not be opened; an empty file gives an empty string, so callers can
// tell the two apart.
std::optional<std::string> readFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The whole text written under `file`, through a temporary file of `spare` renamed into place. Throws
// when it cannot; `spare` then holds nothing more than before. Called under the notebook's lock.
void writeWhole(const fs::path &spare, const fs::path &file, const std::string &bytes) {
    // A plain counter is enough because callers hold the lock. It starts again at 1 with each
    // process, after the spare folder has been emptied.
    static unsigned long counter = 0;
    fs::create_directories(file.parent_path());
    const fs::path temp = spare / ("w" + std::to_string(++counter));
    try {
        writeFileAtomically(temp, bytes);
        // Replaces an existing file in one step, so the old text stays whole until the new one is
        // complete. A rename works only within one filesystem, which is why the spare folder sits
        // beside the notebook in the data folder.
        fs::rename(temp, file);
    } catch (...) {
        // The error_code form does not throw, so the failure passed on is the first one, even when
        // the temporary file was never made.
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
}

// Empties the spare folder: what is there was left by a process that ended in the middle of a write.
void emptySpare(const fs::path &spare) {
    std::error_code error;
    for (auto it = fs::directory_iterator(spare, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// True when a folder on the way to `file`, under `root`, is a file: the name cannot be written.
bool folderIsAFile(const fs::path &root, const fs::path &file) {
    // Climbs from the parent up to the root. If "note/a" is a file, "note/a/b" stops at its first
    // step; folders that do not exist yet are passed over, since writeWhole creates them. The
    // has_relative_path test ends the climb at the filesystem's top if root is never met.
    for (fs::path folder = file.parent_path(); folder != root && folder.has_relative_path();
         folder = folder.parent_path()) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(folder, error);
        if (fs::exists(status) && !fs::is_directory(status)) return true;
    }
    return false;
}

struct Notebook {
    fs::path root, spare, sources;

    std::optional<fs::path> path(const std::string &name) const { return notebookPath(root, name); }

    // Called under the lock. Folders are not listed themselves, only the files in them at any
    // depth.
    Json list() const {
        Json files = Json::array();
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // is_regular_file follows links, so a link to a file needs the second test. Leaving
            // links out matches notebookPath, which would refuse their names.
            if (!it->is_regular_file() || it->is_symlink()) continue;
            // Relative to the root and with "/" between segments, the same form the other routes
            // take as "nome".
            files.push_back(Json{{"nome", fs::relative(it->path(), root).generic_string()},
                                 {"modificato", modifiedText(it->path())},
                                 {"byte", static_cast<std::int64_t>(it->file_size())}});
        }
        // A directory walk has no fixed order; sorting makes the list the same for the same files.
        std::sort(files.begin(), files.end(),
                  [](const Json &a, const Json &b) { return a["nome"] < b["nome"]; });
        return files;
    }
};

// The name in a request's query, or a refusal already written.
std::optional<fs::path> queriedPath(const Notebook &book, const httplib::Request &req,
                                    httplib::Response &res) {
    // A missing "nome" comes back as an empty string, which is not well formed, so it ends in the
    // same 400.
    const std::string name = req.get_param_value("nome");
    const std::optional<fs::path> file = book.path(name);
    if (!file) refuseName(res, name);
    return file;
}

} // namespace

// The name need not exist: a missing segment is no link and passes, which lets PUT create files.
// The answer describes the disk at that moment, so callers hold the lock until they have used the
// path.
std::optional<fs::path> notebookPath(const fs::path &root, const std::string &name) {
    if (!wellFormed(name)) return std::nullopt;
    fs::path at = root;
    for (const fs::path &segment : fs::path(name)) {
        at /= segment;
        std::error_code error;
        // symlink_status does not follow the last segment but does follow those before it, so each
        // one is tested as it is added: for "a/b", first "a", then "a/b".
        if (fs::is_symlink(fs::symlink_status(at, error))) return std::nullopt;
    }
    return at;
}

// The review cards and the assistant live in QuadernoAiuta.cpp.
Json reviewCards(const fs::path &root);
std::optional<Json> notesHelp(const Json &request);

void installQuaderno(httplib::Server &server, const fs::path &data) {
    // Shared, because the handlers outlive this function and each keeps a copy of the pointer.
    auto book =
        std::make_shared<Notebook>(Notebook{data / "quaderno", data / "quaderno-spare", data / "fonti"});
    for (const fs::path &folder : {book->root, book->spare, book->sources})
        fs::create_directories(folder);
    // Done before the routes exist, when no write of this server can have a file there.
    emptySpare(book->spare);

    server.Get("/api/quaderno", [book](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(notebook);
        if (!req.has_param("nome")) return answer(res, 200, book->list());
        const std::optional<fs::path> file = queriedPath(*book, req, res);
        if (!file) return;
        std::error_code error;
        // A folder's name is well formed too; this test turns it into a 404 instead of trying to
        // open it.
        const std::optional<std::string> bytes =
            fs::is_regular_file(*file, error) ? readFile(*file) : std::nullopt;
        if (!bytes) return refuse(res, 404, "questo file non c'è");
        res.set_content(*bytes, "text/plain; charset=utf-8");
    });

    server.Put("/api/quaderno", [book](const httplib::Request &req, httplib::Response &res) {
        // Measured before parsing, so an oversized body costs no JSON work.
        if (req.body.size() > maxContent + 4096) return refuse(res, 413, "file troppo grande");
        const std::optional<Json> body = parseJson(req.body);
        const std::optional<std::string> name = body ? field::string(*body, "nome") : std::nullopt;
        const std::optional<std::string> content = body ? field::string(*body, "contenuto") : std::nullopt;
        if (!name || !content) return refuse(res, 400, "servono \"nome\" e \"contenuto\", due testi");
        std::lock_guard lock(notebook);
        const std::optional<fs::path> file = book->path(*name);
        if (!file) return refuseName(res, *name);
        std::error_code error;
        // Both conflicts are looked for before writing, so the client gets a 409 that says what is
        // in the way and not the general 500 of a failed write.
        if (fs::is_directory(*file, error)) return refuse(res, 409, "c'è già una cartella con questo nome");
        if (folderIsAFile(book->root, *file)) return refuse(res, 409, "una cartella del nome è già un file");
        try {
            writeWhole(book->spare, *file, *content);
        } catch (...) {
            return answerFailure(req, res, 500, notWritten);
        }
        answer(res, 200, Json{{"ok", true}});
    });

    // After the file goes, the climb removes each parent left empty and stops at the first that
    // still holds something: deleting "a/b/c" as the only file removes "b", then "a", but never
    // the root.
    server.Delete("/api/quaderno", [book](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(notebook);
        const std::optional<fs::path> file = queriedPath(*book, req, res);
        if (!file) return;
        std::error_code error;
        if (!fs::is_regular_file(*file, error)) return refuse(res, 404, "questo file non c'è");
        fs::remove(*file, error);
        if (error) return refuse(res, 500, "non sono riuscito a eliminarlo");
        // Folders left empty go too, up to the notebook's own.
        for (fs::path folder = file->parent_path(); folder != book->root && fs::is_empty(folder, error);
             folder = folder.parent_path())
            fs::remove(folder, error);
        answer(res, 200, Json{{"ok", true}});
    });

    // The client's name is stored inside the JSON and takes no part in the path, so it does not go
    // through notebookPath.
    server.Post("/api/fonte", [book](const httplib::Request &req, httplib::Response &res) {
        const std::optional<Json> body = parseJson(req.body);
        const std::optional<std::string> name = body ? field::string(*body, "nome") : std::nullopt;
        const std::optional<std::string> text = body ? field::string(*body, "testo") : std::nullopt;
        if (!name || !text) return refuse(res, 400, "servono \"nome\" e \"testo\", due testi");
        if (text->size() > maxContent) return refuse(res, 413, "testo troppo lungo");
        // The same source always gets the same id.
        char id[16];
        // "f", eight hex digits and the final zero take 10 of the 16 bytes. The newline keeps the
        // pair "ab", "c" apart from "a", "bc" in the hashed text. Sending a source again rewrites
        // its own file.
        std::snprintf(id, sizeof id, "f%08x", text::hash(*name + '\n' + *text));
        std::lock_guard lock(notebook);
        try {
            writeWhole(book->spare, book->sources / (std::string(id) + ".json"),
                       Json{{"nome", *name}, {"testo", *text}}.dump());
        } catch (...) {
            return answerFailure(req, res, 500, "non sono riuscito a tenerlo");
        }
        answer(res, 200, Json{{"id", id}});
    });

    // Locked because the cards are made from the notes, which must not change in the middle.
    server.Get("/api/ripasso", [book](const httplib::Request &, httplib::Response &res) {
        std::lock_guard lock(notebook);
        answer(res, 200, reviewCards(book->root));
    });

    // Works only on the text in the request, without the notebook's files, so it takes no lock and
    // a long answer does not hold up the other routes.
    server.Post("/api/appunti/aiuta", [](const httplib::Request &req, httplib::Response &res) {
        if (req.body.size() > maxContent + 4096) return refuse(res, 413, "appunti troppo lunghi");
        const std::optional<Json> body = parseJson(req.body);
        const std::optional<Json> proposal = body ? notesHelp(*body) : std::nullopt;
        if (!proposal) return refuse(res, 400, "servono \"azione\", \"testo\" e \"selezione\", tre testi");
        answer(res, 200, *proposal);
    });
}
