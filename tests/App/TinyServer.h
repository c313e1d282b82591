#pragma once
// A small HTTP server on 127.0.0.1 for tests: a fixed answer per method and path, a log of every request,
// and an event stream that stays open and silent until the server stops.
#include <QString>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TinyServer {
public:
    struct Request {
        std::string method, path, query, body;
    };

    TinyServer() {
        m_server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        m_server.set_keep_alive_timeout(1);
        auto handle = [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); };
        m_server.Get(".*", handle);
        m_server.Post(".*", handle);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Stopping before the accept loop runs would leave it running for ever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TinyServer() {
        m_stopping = true;
        m_server.stop();
        m_thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The answer to every later request for method and path (the query is not part of the path).
    void answer(const std::string &method, const std::string &path, int status, std::string body = "{}") {
        std::lock_guard lock(m_mutex);
        m_answers[method + ' ' + path] = {status, std::move(body)};
    }

    int count(const std::string &path) const {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Request &r : m_log)
            n += r.path == path;
        return n;
    }

    std::vector<Request> log() const {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

    void clearLog() {
        std::lock_guard lock(m_mutex);
        m_log.clear();
    }

private:
    struct Answer {
        int status = 200;
        std::string body;
    };

    void serve(const httplib::Request &req, httplib::Response &res) {
        std::string query;
        for (const auto &[key, value] : req.params)
            query += (query.empty() ? "" : "&") + key + '=' + value;
        Answer answer{404, "{}"};
        bool known = false;
        {
            std::lock_guard lock(m_mutex);
            m_log.push_back({req.method, req.path, query, req.body});
            if (auto it = m_answers.find(req.method + ' ' + req.path); it != m_answers.end()) {
                answer = it->second;
                known = true;
            }
        }
        if (!known && req.path == "/api/events") {
            res.set_chunked_content_provider("text/event-stream", [this](size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (m_stopping) return false;
                return sink.is_writable();
            });
            return;
        }
        res.status = answer.status;
        res.set_content(answer.body, "application/json");
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<Request> m_log;
};
