#pragma once
// The stand-in's HTTP server: cpp-httplib's, reading each request head itself first.
//
// RFC 3986 allows "?" inside a query, and the app sends it there unescaped: a notebook name goes in
// "?nome=" escaped with "/" and "?" left as they are. cpp-httplib 0.11 refuses a request
// target with a second "?" as a bad request before any route runs, so a name holding "?" could never be
// read or deleted. Here every "?" after the one that starts the query reaches the library as "%3F",
// which it decodes back into the value.
//
// The head also loses its Accept-Encoding, so answers go out as they are. The stand-in speaks to the app
// over loopback, where compression only costs time, and the library's Brotli, at its highest quality,
// costs far more than the body's size: a 30 MB state took more than a minute, past the app's time-out.
//
// Each request must also arrive whole within a time limit. The library's own read time-out counts only
// silence, and every connection holds one of a fixed number of threads while its request is read: a few
// clients sending a byte now and then would otherwise hold them all. Answers are not limited: an event
// stream writes for as long as it is open.
#include <httplib.h>

#include <chrono>
#include <string>
#include <string_view>

class StandinServer : public httplib::Server {
public:
    static constexpr std::chrono::milliseconds defaultReadLimit{10'000};
    explicit StandinServer(std::chrono::milliseconds readLimit = defaultReadLimit) : m_readLimit(readLimit) {}

private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds m_readLimit;
};

// Where the head of a request ends (after its blank line) in the bytes received so far; npos before.
std::size_t headEnd(std::string_view bytes);

// A request head as the library gets it: the request line through queryMarksEscaped(), and no
// Accept-Encoding.
std::string headForLibrary(std::string_view head);

// The request line with every "?" of its target after the first written as "%3F" (a line that is not
// "method target version" comes back unchanged).
std::string queryMarksEscaped(std::string_view requestLine);
