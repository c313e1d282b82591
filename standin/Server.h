#pragma once
// The stand-in's HTTP server: cpp-httplib's, reading each request line itself first.
//
// RFC 3986 allows "?" inside a query, and the app sends it there unescaped: a notebook name goes in
// "?nome=" escaped with "/" and "?" left as they are. cpp-httplib 0.11 refuses a request
// target with a second "?" as a bad request before any route runs, so a name holding "?" could never be
// read or deleted. Here every "?" after the one that starts the query reaches the library as "%3F",
// which it decodes back into the value; everything else of the exchange is the library's own.
#include <httplib.h>

#include <string>
#include <string_view>

class StandinServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

// The request line with every "?" of its target after the first written as "%3F" (a line that is not
// "method target version" comes back unchanged).
std::string queryMarksEscaped(std::string_view requestLine);
