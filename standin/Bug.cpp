/*
 * Registers one POST route that checks a JSON body, appends it to a file and answers in JSON; a
 * refused body returns before anything is written.
 */
#include "Bug.h"

#include "JsonFields.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {

constexpr std::size_t maxBody = 16 * 1024 * 1024;

void answer(httplib::Response &res, int status, const Json &body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

} // namespace

void installBug(httplib::Server &server, const std::filesystem::path &data) {
    server.Post("/api/bug", [file = data / "bugs.jsonl"](const httplib::Request &req,
                                                         httplib::Response &res) {
        static std::mutex writing;
        if (req.body.size() > maxBody) return answer(res, 413, Json{{"error", "the report is too large"}});
        const std::optional<Json> report = parseJson(req.body);
        // all_of walks an object's values, not its keys, so one number or nested object refuses
        // the whole report.
        const bool texts =
            report && report->is_object() &&
            std::all_of(report->begin(), report->end(), [](const Json &v) { return v.is_string(); });
        if (!texts || !field::string(*report, "testo"))
            return answer(res, 400, Json{{"error", "the report must be an object of texts with \"testo\""}});
        {
            // httplib runs handlers on several threads; the static mutex keeps their appended
            // lines from mixing.
            std::lock_guard lock(writing);
            std::ofstream out(file, std::ios::app | std::ios::binary);
            out << report->dump() << '\n';
            // Flushing before the test brings a failed write to light here, while a 500 can still
            // be sent; a file that did not open ends here too.
            out.flush();
            if (!out) return answer(res, 500, Json{{"error", "the report could not be kept"}});
        }
        std::cout << "bug report: " << field::string(*report, "testo")->size() << " bytes of text, "
                  << (report->contains("immagine") ? "with" : "without") << " a picture" << std::endl;
        answer(res, 200, Json{{"ok", true}});
    });
}
