#pragma once
// A failure answered without the stand-in's insides: the client gets a fixed text under "error", never
// an exception's own text (a filesystem error names the file, and so the data folder, in full); that
// detail goes to standard error only.
#include <httplib.h>

#include <exception>
#include <string_view>

// Answers `status` with {"error": text} and writes "lumetto-standin: METHOD /path: detail" to stderr,
// the detail being the exception's text (by default the one being handled).
void answerFailure(const httplib::Request &req, httplib::Response &res, int status, std::string_view text,
                   std::exception_ptr cause = std::current_exception());
