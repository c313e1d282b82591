#pragma once
// POST /api/bug: the app's bug reports. Each report is logged as one line of standard output and kept
// as one JSON line in bugs.jsonl of the data folder; the answer is 200 {"ok": true}. A body that is not a
// JSON object of text values with a "testo" is refused with 400, one over 16 MiB with 413.
#include <httplib.h>

#include <filesystem>

void installBug(httplib::Server &server, const std::filesystem::path &data);
