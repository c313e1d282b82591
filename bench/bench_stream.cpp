// The cost of applying event-stream lines to the chat session, next to the cost of parsing the same
// lines alone (for a whole conversation and for each kind of event, with the mascot's real page loaded
// in its web view and told what happens, as in the app), the cost of one arriving message as the thread
// grows, and the cost of reading one very long line as it arrives in pieces. Applying counts the GUI
// thread's CPU until the page has taken every call (a script's answer comes back after them), and
// separately the CPU the web engine's processes spent meanwhile beyond their idle rate. Run under X (as
// root with QTWEBENGINE_DISABLE_SANDBOX=1):
//   scripts/with_session.sh x11 build/bench/bench_stream
#include "Buddy/Buddy.h"
#include "Buddy/BuddyScheme.h"
#include "Chat/Chat.h"
#include "Chat/StreamLines.h"
#include "ChatView/ThreadModel.h"
#include "WebTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs of each benchmark.
constexpr int repetitions = 5;

// Lines are applied directly: nothing ever connects to this address.
const QString server = QStringLiteral("http://127.0.0.1:9");

QByteArray line(const QJsonObject &event) {
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact);
}

QJsonObject item(qint64 at, const QString &from, const QString &text) {
    return {{"at", at}, {"from", from}, {"ev", QJsonObject{{"type", "bubble"}, {"text", text}}}};
}

QByteArray itemLine(qint64 at, const QString &from, const QString &text) {
    return line({{"t", "item"}, {"item", item(at, from, text)}});
}

// 10,000 lines as a conversation produces them: per turn the user's message, "writing", the assistant's
// answer and one more event (state, filler, feel, search or notice) in turn: 5,000 items in all.
std::vector<QByteArray> conversation() {
    const QList<QByteArray> extras{
        line({{"t", "state"}, {"s", "idle"}}),
        line({{"t", "filler"}, {"text", "let me think about that"}}),
        line({{"t", "feel"},
              {"s", QJsonObject{{"gioia", 0.4}, {"calma", 0.8}}},
              {"more", true},
              {"deep", false}}),
        line({{"t", "search"}}),
        line({{"t", "notice"}, {"code", "slow"}, {"left", 12}}),
    };
    std::vector<QByteArray> lines;
    lines.reserve(10000);
    qint64 at = 1'700'000'000'000;
    for (int turn = 0; turn < 2500; ++turn) {
        lines.push_back(itemLine(++at, "me", QStringLiteral("how do plants make sugar? (%1)").arg(turn)));
        lines.push_back(line({{"t", "writing"}}));
        lines.push_back(
            itemLine(++at, "ai",
                     QStringLiteral("photosynthesis: light, water and CO2 become glucose. (%1)").arg(turn)));
        lines.push_back(extras.at(turn % extras.size()));
    }
    return lines;
}

const std::vector<QByteArray> &lines() {
    static const std::vector<QByteArray> all = conversation();
    return all;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Applying and parsing the same lines, measured in pairs (see applyAndParse).
struct Pairs {
    std::vector<double> ratios; // applying / parsing, for each pair
    double applying = 0;        // CPU seconds over all pairs
    double parsing = 0;
    double page = 0; // CPU seconds of the web engine's processes beyond their idle rate while applying
};

// By event kind ("all" for the conversation).
std::map<std::string, Pairs> &pairs() {
    static std::map<std::string, Pairs> byKind;
    return byKind;
}

double threadCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds of every process below this one (the web engine's zygote, renderer and GPU processes).
double descendantsCpuSeconds() {
    QHash<qint64, qint64> parentOf;
    QHash<qint64, double> cpuOf;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = file.readAll();
        // After the command's closing parenthesis: state, ppid, ... utime is field 14, stime 15.
        const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13) continue;
        parentOf.insert(pid, f.at(1).toLongLong());
        cpuOf.insert(pid, (f.at(11).toDouble() + f.at(12).toDouble()) / tick);
    }
    double total = 0;
    const qint64 self = getpid();
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        qint64 up = it.value();
        for (int depth = 0; depth < 16 && up > 1 && up != self; ++depth)
            up = parentOf.value(up, 0);
        if (up == self) total += cpuOf.value(it.key());
    }
    return total;
}

// The mascot's web view, once its page is ready, and the web engine's idle CPU rate (seconds a second).
QQuickItem *mascot = nullptr;
double pageIdleRate = 0;

// Waits until the page has run every call made so far: a script's answer comes back after them.
void settlePage() {
    if (mascot) runScript(mascot, QStringLiteral("0"));
}

void parseLines(const std::vector<QByteArray> &lines) {
    for (const QByteArray &l : lines) {
        // As the session reads a line: in place, without a copy.
        QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(l.data() + 5, l.size() - 5));
        benchmark::DoNotOptimize(doc);
    }
}

// Applies `lines` to a new session made by `makeChat` and parses them alone, one right after the
// other, and keeps the ratio of the two CPU times. This VM runs the same code up to 1.7 times slower
// for seconds at a time; a pair meets one state of the machine, where the medians of runs made apart
// could compare an apply from a slow spell with a parse from a quick one. Parsing right after applying
// would find the lines pushed out of the caches by the new rows and look slower than it is, so the
// timed parse follows an untimed one; the order alternates all the same. Each iteration's time is the
// pair's (three passes over the lines).
template <typename MakeChat>
void applyAndParse(benchmark::State &state, const std::string &kind, const std::vector<QByteArray> &lines,
                   MakeChat makeChat) {
    Pairs &measured = pairs()[kind];
    double applying = 0, parsing = 0;
    bool applyFirst = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Chat> chat = makeChat();
        state.ResumeTiming();
        double pageSeconds = 0;
        const auto apply = [&] {
            QElapsedTimer wall;
            wall.start();
            const double pageStart = descendantsCpuSeconds();
            const double start = threadCpuSeconds();
            for (const QByteArray &l : lines)
                chat->applyLine(l);
            settlePage();
            const double took = threadCpuSeconds() - start;
            pageSeconds =
                std::max(0.0, descendantsCpuSeconds() - pageStart - pageIdleRate * wall.nsecsElapsed() / 1e9);
            return took;
        };
        const auto parse = [&] {
            parseLines(lines); // untimed: the timed pass meets warm caches, as a loop of parses does
            const double start = threadCpuSeconds();
            parseLines(lines);
            return threadCpuSeconds() - start;
        };
        double applied, parsed;
        if (applyFirst) {
            applied = apply();
            parsed = parse();
        } else {
            parsed = parse();
            applied = apply();
        }
        applyFirst = !applyFirst;
        state.PauseTiming();
        chat.reset();
        state.ResumeTiming();
        measured.ratios.push_back(applied / parsed);
        applying += applied;
        parsing += parsed;
        measured.page += pageSeconds;
    }
    measured.applying += applying;
    measured.parsing += parsing;
    const double events = double(lines.size()) * double(state.iterations());
    state.counters["apply_ns"] = applying / events * 1e9;
    state.counters["parse_ns"] = parsing / events * 1e9;
}

// 2,000 lines of one kind of event, as the stream sends them.
std::vector<QByteArray> linesOfKind(const std::string &kind) {
    std::vector<QByteArray> out;
    qint64 at = 1'700'000'000'000;
    for (int i = 0; i < 2000; ++i) {
        if (kind == "item-me" || kind == "item-ai") {
            const QString text =
                QStringLiteral("photosynthesis: light, water and CO2 become glucose. (%1)").arg(i);
            QJsonObject message = item(++at, kind == "item-me" ? "me" : "ai", text);
            QJsonObject ev = message.value("ev").toObject();
            if (kind == "item-ai") ev.insert("corpo", text); // the text the mascot page receives
            message.insert("ev", ev);
            out.push_back(line({{"t", "item"}, {"item", message}}));
        } else if (kind == "writing") {
            out.push_back(line({{"t", "writing"}}));
        } else if (kind == "state") {
            out.push_back(line({{"t", "state"}, {"s", i % 2 ? "idle" : "pensa"}}));
        } else if (kind == "filler") {
            out.push_back(line({{"t", "filler"}, {"text", "let me think about that"}}));
        } else if (kind == "feel") {
            out.push_back(line({{"t", "feel"},
                                {"s", QJsonObject{{"gioia", 0.4}, {"calma", 0.8}}},
                                {"more", true},
                                {"deep", false}}));
        } else if (kind == "search") {
            out.push_back(line({{"t", "search"}}));
        } else if (kind == "notice") {
            out.push_back(line({{"t", "notice"}, {"code", "slow"}, {"left", 12}}));
        }
    }
    return out;
}

const std::vector<std::string> kinds{"item-me", "item-ai", "writing", "state",
                                     "filler",  "feel",    "search",  "notice"};

// A session wired to the mascot as the app wires it, with the page ready, so every call is delivered.
std::unique_ptr<Chat> wiredChat() {
    auto chat = std::make_unique<Chat>(server);
    Buddy &buddy = Buddy::shared();
    QObject::connect(chat.get(), &Chat::arrivato, &buddy, &Buddy::arrivato);
    QObject::connect(chat.get(), &Chat::feel, &buddy, &Buddy::feel);
    QObject::connect(chat.get(), &Chat::mood, &buddy, &Buddy::mood);
    return chat;
}

void BM_Conversation(benchmark::State &state) { applyAndParse(state, "all", lines(), wiredChat); }
BENCHMARK(BM_Conversation)->Unit(benchmark::kMillisecond)->Repetitions(repetitions);

void BM_Kind(benchmark::State &state, const std::string &kind, const std::vector<QByteArray> &kindLines) {
    applyAndParse(state, kind, kindLines, wiredChat);
}

// A thread of `length` messages, taking turns.
void fillThread(Chat &chat, qint64 length) {
    QList<Row> rows;
    rows.reserve(length);
    for (qint64 at = 1; at <= length; ++at)
        rows.append(
            Row::item(*Item::read(item(at, at % 2 ? "me" : "ai", QStringLiteral("message %1").arg(at)))));
    chat.rowModel()->assign(std::move(rows));
}

// One assistant message arriving at a thread of state.range(0) messages, with the chat window's model of
// the thread attached as in the app; it is taken out again after each measurement so that the thread
// keeps its length. Goal: under 1 ms at 100,000 messages, the same at every length.
void BM_AppendToThread(benchmark::State &state) {
    const qint64 length = state.range(0);
    Chat chat(server);
    fillThread(chat, length);
    ThreadModel view(chat);
    const QByteArray arriving = itemLine(length + 1, "ai", QStringLiteral("one more"));

    for (auto _ : state) {
        const double start = threadCpuSeconds();
        chat.applyLine(arriving);
        state.SetIterationTime(threadCpuSeconds() - start);
        const QList<ThreadModel::Entry> &entries = view.entries();
        const bool shown = std::any_of(entries.end() - std::min<qsizetype>(entries.size(), 4), entries.end(),
                                       [&](const ThreadModel::Entry &e) {
                                           const Item *x = view.itemOf(e);
                                           return x && x->at == length + 1;
                                       });
        if (chat.rows().size() != length + 1 || !shown) {
            state.SkipWithError("the message was not appended");
            break;
        }
        chat.rowModel()->removeAt(length);
    }
}
BENCHMARK(BM_AppendToThread)
    ->UseManualTime()
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

// Each other kind of event (the assistant's state, typing, a filler line, a feel) applied to a thread of
// state.range(0) messages with the view's model attached: these change the thread's end only.
void BM_EventAtThread(benchmark::State &state) {
    const qint64 length = state.range(0);
    Chat chat(server);
    fillThread(chat, length);
    ThreadModel view(chat);
    const QList<QByteArray> events{
        line({{"t", "writing"}}),
        line({{"t", "filler"}, {"text", "let me think about that"}}),
        line({{"t", "state"}, {"s", "idle"}}),
        line({{"t", "feel"}, {"s", QJsonObject{{"gioia", 0.4}}}, {"more", true}, {"deep", true}}),
    };
    qsizetype next = 0;
    for (auto _ : state) {
        const QByteArray &event = events.at(next++ % events.size());
        const double start = threadCpuSeconds();
        chat.applyLine(event);
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    if (chat.rows().size() != length) state.SkipWithError("the thread changed length");
}
BENCHMARK(BM_EventAtThread)
    ->UseManualTime()
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

// A photo message of 8 MB on one stream line.
const QByteArray &photoLine() {
    static const QByteArray bytes = [] {
        QJsonObject photo = item(1, "ai", "a photo");
        photo.insert("image", "data:image/jpeg;base64," + QString(8 * 1024 * 1024 - 200, u'A'));
        return line({{"t", "item"}, {"item", photo}}) + '\n';
    }();
    return bytes;
}

// The photo line read as the stream delivers it, in pieces of state.range(0) bytes (0: in one piece),
// and applied. How the line is split should not change the cost.
void BM_LongLine(benchmark::State &state) {
    const QByteArray &bytes = photoLine();
    const qsizetype piece = state.range(0) > 0 ? state.range(0) : bytes.size();
    Chat chat(server);
    for (auto _ : state) {
        StreamLines lines;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            // A copy, as a reply hands out its bytes: a slice of the whole line would share it.
            lines.append(QByteArray(bytes.constData() + at, std::min(piece, bytes.size() - at)));
            while (const std::optional<QByteArray> l = lines.next())
                chat.applyLine(*l);
        }
        state.PauseTiming();
        const bool applied = chat.rows().size() == 1;
        chat.rowModel()->removeAt(0);
        // Every run starts from memory handed back, as a photo arriving in a running app finds it:
        // otherwise whether the line's buffers land on pages mapped already, or on new ones, depends on
        // which benchmark ran before and on how glibc moved its threshold for mapping large blocks.
        malloc_trim(0);
        state.ResumeTiming();
        if (!applied) {
            state.SkipWithError("the photo was not applied");
            break;
        }
    }
}
BENCHMARK(BM_LongLine)->ArgName("piece")->Arg(16 * 1024)->Arg(0)->Unit(benchmark::kMillisecond);

// The console report, keeping each run's CPU time (which leaves out the time the process waited for a
// core) for the long line's ratio at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> times; // CPU time of each repetition, by name
    std::map<std::string, double> manual;             // time per iteration of the runs that time themselves

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const std::string &args = run.run_name.args;
                times[run.run_name.function_name + (args.empty() ? "" : "/" + args)].push_back(
                    run.GetAdjustedCPUTime());
                if (run.run_name.time_type == "manual_time")
                    manual[run.run_name.function_name + "/" + args] = run.GetAdjustedRealTime();
            }
    }
    std::optional<double> ratio(const std::string &over, const std::string &under) const {
        const auto a = times.find(over), b = times.find(under);
        if (a == times.end() || b == times.end()) return std::nullopt;
        const double below = median(b->second);
        if (below <= 0) return std::nullopt;
        return median(a->second) / below;
    }
};

} // namespace

int main(int argc, char **argv) {
    // The allocator as the running app has it. Once glibc has freed a large mapped block it serves
    // anything smaller from its heap and keeps up to twice that size at the heap's top; the app frees a
    // full-screen image early, and gdb read its thresholds after start-up as 4 MB for mapping and 8 MB
    // for trimming on a 1280x800 screen (8 and 16 MB on 1920x1080: the smaller screen keeps less). They
    // are held there, or the long line's 16 MB string would raise them for whatever runs after it. A
    // fresh process starts at 128 KB: every run's thread of rows then went back to the kernel when its
    // session was destroyed and was faulted in again by the next, and with 128 KB held, this VM's slow
    // page faults made an item cost 3 times its parse and a notice 5 times.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    BuddyScheme::registerScheme();
    QGuiApplication app(argc, argv);
    // The mascot's page in its view, in a window as the chat screen shows it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Lumetto\n"
                      "Window { width: 320; height: 240; visible: true\n"
                      "  BuddyView { anchors.fill: parent } }\n",
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window) qFatal("%s", qPrintable(component.errorString()));
    QElapsedTimer waiting;
    waiting.start();
    while (!Buddy::shared().pronto() && waiting.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!Buddy::shared().pronto()) qFatal("the mascot's page did not become ready");
    mascot = Buddy::shared().web();
    {
        // What the web engine's processes spend with the page at rest (the mascot moves now and then).
        QElapsedTimer idle;
        idle.start();
        const double before = descendantsCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        pageIdleRate = (descendantsCpuSeconds() - before) / (idle.nsecsElapsed() / 1e9);
        std::printf("web engine at rest: %.1f %% of a core\n", pageIdleRate * 100);
    }
    for (const std::string &kind : kinds) {
        // The registered benchmark keeps copies of its arguments.
        benchmark::RegisterBenchmark(("BM_Kind/" + kind).c_str(), BM_Kind, kind, linesOfKind(kind))
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions);
    }
    // The repetitions of all benchmarks run in a random order, so that a slow spell of the machine meets
    // every kind's runs alike instead of all runs of one kind (and the long line's pieces or whole).
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The median pair shows the usual cost; the totals also count the rare pair that met a costly
    // moment of the allocator. The goal is judged on the larger.
    std::printf(
        "\nApplying an event / parsing its line (goal: at most 2x for every kind, GUI thread and page)\n"
        "             median pair   all pairs' totals   with the page's processes\n");
    const auto printRatio = [](const std::string &kind) {
        const auto found = pairs().find(kind);
        if (found == pairs().end() || found->second.parsing <= 0) return;
        const Pairs &p = found->second;
        const double usual = median(p.ratios), total = p.applying / p.parsing;
        const double withPage = (p.applying + p.page) / p.parsing;
        std::printf("  %-10s %6.2fx       %6.2fx            %6.2fx   %zu pairs  [%s]\n", kind.c_str(), usual,
                    total, withPage, p.ratios.size(),
                    std::max({usual, total, withPage}) <= 2 ? "holds" : "fails");
    };
    printRatio("all");
    for (const std::string &kind : kinds)
        printRatio(kind);
    for (const char *name : {"BM_AppendToThread", "BM_EventAtThread"}) {
        std::printf("%s, thread CPU per event (goal: under 1000 us at 100,000 messages):", name);
        for (const char *length : {"1000", "10000", "100000"})
            if (const auto found = reporter.manual.find(std::string(name) + "/" + length);
                found != reporter.manual.end())
                std::printf("  %s: %.1f us", length, found->second);
        std::printf("\n");
    }
    if (const auto r = reporter.ratio("BM_LongLine/piece:16384", "BM_LongLine/piece:0"))
        std::printf("8 MB line in 16 KB pieces / in one piece: %.2fx (goal: at most 2x)\n", *r);
    return 0;
}
