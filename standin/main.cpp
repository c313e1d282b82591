// lumetto-standin: stands in for the chat server on 127.0.0.1 so that every chat feature of the app runs
// end to end, with a scripted, deterministic assistant and its state in a folder on disk.
#include "Aggiornamenti.h"
#include "Bug.h"
#include "Icons.h"
#include "Lezione.h"
#include "Quaderno.h"
#include "Pagine.h"
#include "Routes.h"
#include "Schermo.h"
#include "Server.h"
#include "Store.h"

#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

constexpr const char *usage =
    "usage: lumetto-standin [--port N] [--data DIR] [--limit N] [--human-check N] [--tired-rate R] "
    "[--no-lab] [--screen-check N] [--screen-fail N] [--update DIR [--update-key PEM]] [--read-limit MS]\n"
    "  --port N         port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
    "  --data DIR       state folder (default $XDG_DATA_HOME/lumetto-standin)\n"
    "  --limit N        messages per UTC day (default 50)\n"
    "  --human-check N  every N-th message needs a human check (default 0: never)\n"
    "  --tired-rate R   share of messages refused as \"tired\", 0 to 1 (default 0)\n"
    "  --no-lab         lessons are off (/lezione answers 404)\n"
    "  --screen-check N every N-th screen-helper step needs a human check (default 0: never)\n"
    "  --screen-fail N  every N-th screen-helper step fails with an error (default 0: never)\n"
    "  --update DIR     serve the app's update feed and archives from DIR (versione.json, *.zip)\n"
    "  --update-key PEM sign the feed's archive with this Ed25519 private key\n"
    "  --read-limit MS  time a request has to arrive whole (default 10000)\n";

std::filesystem::path defaultDataFolder() {
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "lumetto-standin";
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/lumetto-standin";
}

// A whole number in [min, max], or nothing.
std::optional<long long> wholeIn(const std::string &s, long long min, long long max) {
    try {
        std::size_t used = 0;
        const long long n = std::stoll(s, &used);
        if (used == s.size() && n >= min && n <= max) return n;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

std::optional<Options> readOptions(int argc, char **argv) {
    Options options;
    options.data = defaultDataFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-lab") {
            options.lab = false;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (arg == "--data") {
            options.data = value;
        } else if (arg == "--update") {
            options.update = value;
        } else if (arg == "--update-key") {
            options.updateKey = value;
        } else if (arg == "--port") {
            const auto n = wholeIn(value, 0, 65535);
            if (!n) return std::nullopt;
            options.port = int(*n);
        } else if (arg == "--limit") {
            const auto n = wholeIn(value, 0, 1'000'000'000);
            if (!n) return std::nullopt;
            options.limit = *n;
        } else if (arg == "--human-check") {
            const auto n = wholeIn(value, 0, 1'000'000);
            if (!n) return std::nullopt;
            options.humanCheck = int(*n);
        } else if (arg == "--screen-check" || arg == "--screen-fail") {
            const auto n = wholeIn(value, 0, 1'000'000);
            if (!n) return std::nullopt;
            (arg == "--screen-check" ? options.screenCheck : options.screenFail) = int(*n);
        } else if (arg == "--read-limit") {
            const auto n = wholeIn(value, 1, 3'600'000);
            if (!n) return std::nullopt;
            options.readLimit = std::chrono::milliseconds(*n);
        } else if (arg == "--tired-rate") {
            try {
                std::size_t used = 0;
                options.tiredRate = std::stod(value, &used);
                if (used != value.size() || !(options.tiredRate >= 0 && options.tiredRate <= 1))
                    return std::nullopt;
            } catch (const std::exception &) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char **argv) {
    const std::optional<Options> options = readOptions(argc, argv);
    if (!options) {
        std::cerr << usage;
        return 2;
    }

    // SIGINT and SIGTERM are taken by one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a client that went away is a failed write, not the end of the process

    try {
        Store store(options->data);
        Routes routes(*options, store);
        // Also takes a "?" inside a query value, and gives each request a limited time to arrive.
        StandinServer server(options->readLimit);
        server.set_keep_alive_timeout(1); // stopping waits for idle keep-alive connections
        // Each open stream holds a thread: the streams may take half of them, the other requests the rest.
        server.new_task_queue = [] { return new httplib::ThreadPool(2 * Hub::maxListeners); };
        server.set_tcp_nodelay(true);
        server.set_payload_max_length(32 * 1024 * 1024);
        routes.install(server);
        SchermoRoutes schermo(routes.human(), options->screenCheck, options->screenFail);
        schermo.install(server);
        LezioneRoutes lezioni(options->data);
        if (options->lab) lezioni.install(server);
        installIcons(server);
        if (!options->update.empty()) installUpdates(server, options->update, options->updateKey);
        installBug(server, options->data);
        installQuaderno(server, options->data);
        installPagine(server);

        const int port = options->port == 0
                             ? server.bind_to_any_port("127.0.0.1")
                             : (server.bind_to_port("127.0.0.1", options->port) ? options->port : -1);
        if (port <= 0) {
            std::cerr << "lumetto-standin: cannot listen on 127.0.0.1:" << options->port << std::endl;
            return 1;
        }

        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            routes.stop();
            server.stop();
        });

        std::cout << "lumetto-standin listening on http://127.0.0.1:" << port << std::endl;
        server.listen_after_bind();
        // When the server ended by itself, the stopper still waits for a signal: give it one.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        return 0;
    } catch (const std::exception &error) {
        std::cerr << "lumetto-standin: " << error.what() << std::endl;
        return 1;
    }
}
