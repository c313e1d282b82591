#include "Server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A request head longer than this is left to the library as it came, which refuses it.
constexpr std::size_t maxRequestHead = 64 * 1024;
constexpr std::size_t bufferSize = 4096;

// poll() on one socket: above 0 when ready, 0 when the time ran out, below 0 on an error.
int ready(socket_t sock, short events, time_t sec, time_t usec) {
    pollfd p{sock, events, 0};
    const int ms = static_cast<int>(sec * 1000 + usec / 1000);
    int n;
    do
        n = ::poll(&p, 1, ms);
    while (n < 0 && errno == EINTR);
    return n;
}

void addressOf(const sockaddr_storage &addr, socklen_t length, std::string &ip, int &port) {
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&addr), length, host, sizeof host, nullptr, 0,
                      NI_NUMERICHOST) == 0)
        ip = host;
    if (addr.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    else if (addr.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
}

// One connection, kept for all the requests that come on it. It behaves as the library's own socket
// stream (time-outs, a closed peer), with a buffer that outlives each request, and with the head of
// each request passed through headForLibrary().
class Connection : public httplib::Stream {
public:
    Connection(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
        : m_sock(sock), m_readSec(readSec), m_readUsec(readUsec), m_writeSec(writeSec),
          m_writeUsec(writeUsec) {}

    // Waits, at most `seconds`, for the next request to begin; false when none comes or the server stops.
    // A request that begins has `limit` to arrive whole.
    bool nextRequest(time_t seconds, const std::atomic<socket_t> &listening,
                     std::chrono::milliseconds limit) {
        m_atRequestHead = true;
        if (!waitForRequest(seconds, listening)) return false;
        m_deadline = std::chrono::steady_clock::now() + limit;
        return true;
    }

    bool is_readable() const override { return buffered() || readable(); }

    bool is_writable() const override {
        if (ready(m_sock, POLLOUT, m_writeSec, m_writeUsec) <= 0) return false;
        // Still connected: nothing to read, or something that is not the end of the stream.
        const int readable = ready(m_sock, POLLIN, 0, 0);
        if (readable == 0) return true;
        if (readable < 0) return false;
        char byte;
        ssize_t n;
        do
            n = ::recv(m_sock, &byte, 1, MSG_PEEK);
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    ssize_t read(char *ptr, size_t size) override {
        if (m_atRequestHead) takeRequestHead();
        if (!buffered()) {
            if (size >= bufferSize) return receive(ptr, size);
            m_buffer.resize(bufferSize);
            const ssize_t n = receive(m_buffer.data(), m_buffer.size());
            m_buffer.resize(std::max<ssize_t>(n, 0));
            m_offset = 0;
            if (n <= 0) return n;
        }
        const std::size_t n = std::min(size, m_buffer.size() - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override {
        if (!is_writable()) return -1;
        ssize_t n;
        do
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            addressOf(addr, length, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            addressOf(addr, length, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    bool buffered() const { return m_offset < m_buffer.size(); }

    bool waitForRequest(time_t seconds, const std::atomic<socket_t> &listening) const {
        if (buffered()) return true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (listening != INVALID_SOCKET) {
            const int n = ready(m_sock, POLLIN, 0, 10'000);
            if (n < 0) return false;
            if (n > 0) return true;
            if (std::chrono::steady_clock::now() > until) return false;
        }
        return false;
    }

    // Data within the read time-out, and before the request's deadline however often data came.
    bool readable() const {
        using namespace std::chrono;
        const auto left = duration_cast<microseconds>(m_deadline - steady_clock::now());
        const microseconds silence = seconds(m_readSec) + microseconds(m_readUsec);
        const microseconds wait = std::min(left, silence);
        return wait.count() > 0 &&
               ready(m_sock, POLLIN, time_t(wait.count() / 1'000'000), time_t(wait.count() % 1'000'000)) > 0;
    }

    ssize_t receive(char *ptr, size_t size) {
        if (!readable()) return -1;
        ssize_t n;
        do
            n = ::recv(m_sock, ptr, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // Reads up to the end of the request head and rewrites it in the buffer. A head that does not come
    // whole is left as it is: the library then fails on it as it would have.
    void takeRequestHead() {
        m_atRequestHead = false;
        m_buffer.erase(0, m_offset);
        m_offset = 0;
        std::size_t end;
        while ((end = headEnd(m_buffer)) == std::string::npos && m_buffer.size() < maxRequestHead) {
            char more[bufferSize];
            const ssize_t n = receive(more, sizeof more);
            if (n <= 0) return;
            m_buffer.append(more, static_cast<std::size_t>(n));
        }
        if (end == std::string::npos) return;
        m_buffer.replace(0, end, headForLibrary(std::string_view(m_buffer).substr(0, end)));
    }

    socket_t m_sock;
    time_t m_readSec, m_readUsec, m_writeSec, m_writeUsec;
    std::string m_buffer; // bytes received and not yet read, from m_offset on
    std::size_t m_offset = 0;
    bool m_atRequestHead = false;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now();
};

} // namespace

std::size_t headEnd(std::string_view bytes) {
    for (std::size_t line = 0; line < bytes.size();) {
        const std::size_t next = bytes.find('\n', line);
        if (next == std::string_view::npos) return std::string_view::npos;
        const std::string_view text = bytes.substr(line, next - line);
        if (text.empty() || text == "\r") return next + 1;
        line = next + 1;
    }
    return std::string_view::npos;
}

std::string headForLibrary(std::string_view head) {
    const std::size_t firstLineEnd = std::min(head.find('\n'), head.size() - 1) + 1;
    std::string out = queryMarksEscaped(head.substr(0, firstLineEnd));
    constexpr std::string_view acceptEncoding = "accept-encoding:";
    for (std::size_t line = firstLineEnd; line < head.size();) {
        const std::size_t next = std::min(head.find('\n', line), head.size() - 1) + 1;
        const std::string_view text = head.substr(line, next - line);
        const bool dropped =
            text.size() >= acceptEncoding.size() &&
            std::equal(acceptEncoding.begin(), acceptEncoding.end(), text.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
        if (!dropped) out += text;
        line = next;
    }
    return out;
}

std::string queryMarksEscaped(std::string_view line) {
    const std::size_t targetStart = line.find(' ');
    if (targetStart == std::string_view::npos) return std::string(line);
    const std::size_t targetEnd = line.find(' ', targetStart + 1);
    if (targetEnd == std::string_view::npos) return std::string(line);
    const std::size_t query = line.substr(0, targetEnd).find('?', targetStart + 1);
    if (query == std::string_view::npos) return std::string(line);
    std::string out(line.substr(0, query + 1));
    for (std::size_t i = query + 1; i < targetEnd; ++i) {
        if (line[i] == '?')
            out += "%3F";
        else
            out += line[i];
    }
    out += line.substr(targetEnd);
    return out;
}

// The library's own loop over a kept-alive connection, on a stream that outlives each request.
bool StandinServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    {
        Connection connection(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                              write_timeout_usec_);
        for (std::size_t left = keep_alive_max_count_;
             left > 0 && connection.nextRequest(keep_alive_timeout_sec_, svr_sock_, m_readLimit); --left) {
            bool closed = false;
            ok = process_request(connection, left == 1, closed, nullptr);
            if (!ok || closed) break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
