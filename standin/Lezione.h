#pragma once
// The lesson server: POST /api/lezione (a new lesson on a question), /api/lezione/rispondi (a typed turn
// or a chip's word), /api/lezione/guarda (the check of a new panel's picture) and /api/lezione/disegno
// (the student's drawing, answered with marks). The tutor is scripted and deterministic: every lesson
// walks the same steps (a first panel, "avanti", an answer in "risposta", a code answer, a drawing from
// memory in "disegno" with a "foglio", the marks, "fine"); the first panel's check is judged unclear and
// redone; a question about the computer goes to the screen helper. Every request is logged, pictures
// summarised, as one JSON line in lezioni.jsonl of the data folder.
#include "JsonFields.h"

#include <httplib.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

class LezioneRoutes {
public:
    explicit LezioneRoutes(std::filesystem::path data);

    void install(httplib::Server &server);

    // The answer to one request of a path ("/api/lezione", ...); the status goes to `status`.
    Json answer(const std::string &path, const Json &body, int &status);

    // The width and height of a JPEG picture given as a data URL, when it is one.
    struct Picture {
        int width = 0, height = 0;
    };
    static std::optional<Picture> jpeg(const std::string &dataUrl);

private:
    struct Lesson {
        std::string question;
        int stage = 1;
        int checks = 0;
    };

    Json start(const Json &body, int &status);
    Json reply(Lesson &lesson, const std::string &said);
    Json check(Lesson &lesson);
    Json drawing(Lesson &lesson, const std::string &note);
    void log(const std::string &path, const Json &body, int status);

    const std::filesystem::path m_log;
    std::mutex m_mutex;
    std::map<std::string, Lesson> m_lessons;
    std::deque<std::string> m_order; // ids, oldest first
    std::int64_t m_next = 1;
};
