// The cost of one message sent to the stand-in (POST /api/send over loopback, with the store's work and
// its flush to disk) into a short conversation and into one of about 30 MB: the two should cost the same.
// Also how long the stand-in takes to read each conversation when it starts, and to answer the app's
// fetch of the whole state (GET /api/state, offering the encodings the app's HTTP stack offers; goal for
// 30 MB: under 3 s). Run by hand:
// build/bench/bench_standin_send [sends per case]
#include "Routes.h"
#include "Server.h"
#include "Store.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A stored conversation of alternating messages, written as an earlier run leaves it, of about `bytes`.
void writeConversation(const fs::path &folder, std::size_t bytes) {
    fs::create_directories(folder / "conversations");
    std::ofstream out(folder / "conversations" / "main.json", std::ios::binary);
    const std::string filler(240, 'x');
    std::string text = "{\"items\":[";
    long long at = 1'000'000;
    for (std::size_t n = 0; n == 0 || text.size() < bytes; ++n) {
        if (n) text += ',';
        text += "{\"at\":" + std::to_string(++at) + ",\"from\":\"" + (n % 2 ? "ai" : "me") +
                "\",\"ev\":{\"type\":\"bubble\",\"text\":\"message " + std::to_string(n) + " " + filler +
                "\"}}";
    }
    text += "]}";
    out << text;
}

struct Figures {
    double startup = 0; // reading the stored conversation, in milliseconds
    double median = 0, mean = 0;
    double state = 0; // the whole state fetched, in milliseconds (median of three)
    std::size_t bytes = 0;
};

Figures sendInto(const fs::path &folder, std::size_t bytes, int sends) {
    writeConversation(folder, bytes);
    Figures out;
    out.bytes = fs::file_size(folder / "conversations" / "main.json");

    Options options;
    options.data = folder;
    options.limit = 1'000'000'000;
    const auto opening = std::chrono::steady_clock::now();
    Store store(folder);
    out.startup =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening).count();
    Routes routes(options, store);
    StandinServer server;
    server.set_keep_alive_timeout(1);
    routes.install(server);
    // No answers are played: the next message would otherwise wait for the assistant.
    routes.stop();
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(600);
    std::vector<double> ms;
    for (int n = 0; n < sends; ++n) {
        const std::string body = "{\"text\":\"hello " + std::to_string(n) + "\",\"tz\":\"UTC\"}";
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result result = client.Post("/api/send", body, "application/json");
        const auto end = std::chrono::steady_clock::now();
        if (!result || result->status != 200) {
            std::fprintf(stderr, "send failed: %s\n", result ? result->body.c_str() : "no answer");
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::vector<double> fetches;
    for (int n = 0; n < 3; ++n) {
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result result = client.Get("/api/state", {{"Accept-Encoding", "gzip, deflate, br"}});
        const auto end = std::chrono::steady_clock::now();
        if (!result || result->status != 200 || result->body.size() < out.bytes / 2) {
            std::fprintf(stderr, "state fetch failed\n");
            std::exit(1);
        }
        fetches.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(fetches.begin(), fetches.end());
    out.state = fetches[1];
    server.stop();
    listener.join();

    std::sort(ms.begin(), ms.end());
    out.median = ms[ms.size() / 2];
    for (const double m : ms)
        out.mean += m / double(ms.size());
    return out;
}

} // namespace

int main(int argc, char **argv) {
    const int sends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    char pattern[] = "/tmp/bench_standin_send.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path root = pattern;

    const Figures small = sendInto(root / "short", 0, sends);
    const Figures large = sendInto(root / "long", 30u << 20, sends);
    fs::remove_all(root);

    std::printf("%-14s %10s %12s %12s %12s %12s\n", "conversation", "bytes", "start-up ms", "median ms",
                "mean ms", "state ms");
    for (const auto &[name, f] : {std::pair{"short", small}, std::pair{"about 30 MB", large}})
        std::printf("%-14s %10zu %12.1f %12.3f %12.3f %12.1f\n", name, f.bytes, f.startup, f.median, f.mean,
                    f.state);
    std::printf("state of about 30 MB fetched: %.2f s (goal: under 3 s)\n", large.state / 1000);
    std::printf("ratio of medians (30 MB / short): %.2f\n", large.median / small.median);
    return 0;
}
