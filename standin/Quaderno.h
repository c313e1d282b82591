#pragma once
// The notebook of the lesson server: files kept under "quaderno" in the data folder (GET lists them or
// reads one, PUT writes one, DELETE removes one), lesson sources registered from a file's text (POST
// /api/fonte, kept under "fonti"), the review cards (GET /api/ripasso, made from the flash cards written
// in the notes) and the notes assistant (POST /api/appunti/aiuta: margin notes, an addition or flash
// cards, in Lumetto's voice, the same answer for the same text).
//
// A notebook name is a relative path of non-empty segments, none "." or "..", without back-slashes or
// control characters, at most 512 bytes with no segment over 255, that reaches no link on disk; anything
// else is refused with 400 and an "error" text. The name travels in the query of GET and DELETE as any
// text (see Server.h for a "?" in it). Files are written whole: a temporary file in "quaderno-spare",
// flushed, then renamed into place; a write that fails removes its temporary file, and the spare folder
// is emptied at start-up of what a killed process left there. A failure is answered with a fixed
// Italian text (never a path of the data folder), its detail going to standard error.
#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>

// The notebook name as a path under `root`, or nothing when it is not a well-formed name or some part
// of it on disk is a link.
std::optional<std::filesystem::path> notebookPath(const std::filesystem::path &root, const std::string &name);

void installQuaderno(httplib::Server &server, const std::filesystem::path &data);
