#pragma once
// The HTTP interface the app relies on: the chat routes under /api, the human-check widget and its
// tokens, and the lesson availability probe. Every JSON answer is application/json; errors carry
// {"error": text}.
#include "Answers.h"
#include "Checks.h"
#include "Hub.h"
#include "Server.h"
#include "Store.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>

struct Options {
    int port = 8787;
    std::filesystem::path data;
    std::int64_t limit = 50; // messages per UTC day
    int humanCheck = 0;      // every n-th send needs a human check; 0 never
    double tiredRate = 0;    // share of sends that fail with "tired"
    bool lab = true;         // lessons available
    int screenCheck = 0;     // every n-th screen-helper step needs a human check; 0 never
    int screenFail = 0;      // every n-th screen-helper step fails with an error; 0 never
    std::filesystem::path update;    // the update feed's folder (empty: no feed)
    std::filesystem::path updateKey; // the key that signs the update archives (empty: unsigned)
    std::chrono::milliseconds readLimit = StandinServer::defaultReadLimit; // for a request to arrive whole
};

class Routes {
public:
    Routes(const Options &options, Store &store);

    void install(httplib::Server &server);
    // Ends the open streams and the answers being played, so the server can stop at once.
    void stop();
    // The human check's tokens, which the screen-helper steps accept too.
    HumanCheck &human() { return m_human; }

private:
    void state(const httplib::Request &req, httplib::Response &res);
    void events(const httplib::Request &req, httplib::Response &res);
    void send(const httplib::Request &req, httplib::Response &res);
    void typing(const httplib::Request &req, httplib::Response &res);
    void feedback(const httplib::Request &req, httplib::Response &res);
    void star(const httplib::Request &req, httplib::Response &res);
    void forget(const httplib::Request &req, httplib::Response &res);
    void reset(const httplib::Request &req, httplib::Response &res);
    void blob(BlobKind kind, const httplib::Request &req, httplib::Response &res);

    std::int64_t left();

    const Options m_options;
    Store &m_store;
    Hub m_hub;
    Answers m_answers{m_store, m_hub};
    HumanCheck m_human;
    TiredSequence m_tired;
    // Sends are admitted one at a time, so the quota and the one-answer-at-a-time rule hold; a reset
    // waits for the send being admitted.
    std::mutex m_admit;
};
