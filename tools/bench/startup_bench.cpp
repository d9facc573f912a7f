// Start to login dialog shown: build/bin/Quorvel against two references, a bare Qt Widgets
// program that shows an empty dialog (bare_dialog), and one that shows the login dialog's look
// and nothing else (same_widgets_dialog: the same widgets, texts and images, which cost any
// program showing them; the fair floor). All are started the same way (fork and exec from here, each in
// a fresh throwaway session) and seen from outside on the X display: the time from the fork to
// the first paint of the program's first top-level window (and, for reference, to its map).
// A third program, the bare dialog loading the browser engine's libraries as Quorvel does but
// never calling them (bare_dialog_engine), shows what the engine costs any program before its
// first window. The programs take turns, in a rotating order; the first round warms the file
// cache and is not counted.
//
// Two variants: warm (the files are in the page cache, as at a second start) and cold (before
// every start, the page cache of every file any of the programs maps is dropped with
// posix_fadvise(POSIX_FADV_DONTNEED), and mincore tells how much of it stayed: pages that
// running processes, the X server and this one among them, map cannot be dropped).
//
// While each dialog is up, its event loop is pinged (_NET_WM_PING, answered by the program's
// user-interface thread) back to back for a while: the longest answer is the longest stall, for
// the whole time and for the time from 300 ms after the first paint on (Quorvel brings up the
// browser engine in the background then). Meanwhile the program's processes are watched for the
// engine's first page process (Quorvel's engine start loads an empty page): when the engine
// is up. Prints every run, the medians, the ratios of Quorvel to the bare dialog (target at
// most 1.5, warm and cold) and to the same-widgets dialog (target at most 1.03), and the stalls
// (targets: at most 100 ms while the dialog is up, none over 20 ms from 300 ms after the first
// paint).
//
// With --quorvel-early, a build of Quorvel whose OpenGL share context Qt makes at the start
// (QUORVEL_SHARE_CONTEXT=early) takes its turns beside this build's: what each form costs. With
// --compare, another build (an older one, say) does, so that a change is measured against what
// came before in the same run.
//
// Usage (on an X server, e.g. tests/support/x-server.sh):
//   startup_bench [--rounds N] [--cold-rounds N] [--watch MS] [--reference PROGRAM] [--quorvel FOLDER]
//                 [--quorvel-early FOLDER] [--compare FOLDER]
//     --rounds       warm rounds, default 16
//     --cold-rounds  cold rounds, default 8 (0: none)
//     --watch        how long each dialog's event loop is pinged, default 2500 ms
//     --reference    the program to compare with (default the bare dialog)
//     --quorvel      the program folder to run Quorvel from (default: this build's bin/)
//     --quorvel-early  the program folder of the early share context's build (default: none)
//     --compare      the program folder of another build to compare with (default: none)

#include "ChildProgram.h"
#include "IsolatedSession.h"
#include "PageCache.h"
#include "ProcessTree.h"
#include "Statistics.h"
#include "XClient.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Samples
{
    std::vector<double> mapped, painted, stall, lateStall, engineUp;
};

struct Program
{
    const char *name;
    std::string path; // the program, or the folder to copy when copyFolder
    bool copyFolder; // Quorvel runs from a copy of its folder, with the session's own files
    QStringList arguments;
    Samples warm, cold;
};

// Watches a started program, from another thread, for its first process that is a page
// process of the browser engine; stops at the first one, or when asked.
class EngineWatch
{
public:
    explicit EngineWatch(qint64 pid)
        : m_thread([this, pid] { run(pid); })
    {
    }
    ~EngineWatch() { stop(); }

    // When the page process was first seen, if it was.
    std::optional<Clock::time_point> stop()
    {
        m_stopping = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    void run(qint64 pid)
    {
        while (!m_stopping) {
            for (const qint64 process : ProcessTree::descendants(pid)) {
                if (ProcessTree::commandLine(process, 4096).contains("--type=renderer")) {
                    m_seen = Clock::now();
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::atomic<bool> m_stopping { false };
    std::optional<Clock::time_point> m_seen; // the watching thread's until it has ended
    std::thread m_thread;
};

struct Run
{
    bool cold = false;
    bool counted = true;
    int watchMs = 2500;
    std::set<std::string> *mappedFiles = nullptr; // the files every program maps, collected here
};

// Pings the window's event loop back to back until the watch ends: the longest answer of all,
// and of those sent from 300 ms after the first paint on.
std::pair<double, double> watchStalls(XClient &watch, const XClient::Shown &shown, int watchMs)
{
    const auto late = shown.painted + std::chrono::milliseconds(300);
    const auto end = shown.painted + std::chrono::milliseconds(watchMs);
    double longest = 0, longestLate = 0;
    while (Clock::now() < end) {
        const Clock::time_point sent = Clock::now();
        const std::optional<Clock::duration> answer =
            watch.ping(shown.window, sent + std::chrono::seconds(10));
        const double ms = answer ? milliseconds(*answer) : 10000.0;
        longest = std::max(longest, ms);
        if (sent >= late)
            longestLate = std::max(longestLate, ms);
        if (!answer)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return { longest, longestLate };
}

bool runOnce(XClient &watch, Program &program, const Run &run)
{
    IsolatedSession session;
    QString error;
    if (!session.isValid() || !session.startBus(&error))
        throw std::runtime_error("no session of its own: " + error.toStdString());
    const QString executable = program.copyFolder
        ? session.copyProgramFolder(QString::fromStdString(program.path))
            + QStringLiteral("/Quorvel")
        : QString::fromStdString(program.path);
    PageCache::Residency residency; // after the drop, for a cold run
    if (run.cold)
        residency = PageCache::drop(*run.mappedFiles);

    watch.discard();
    ChildProgram child;
    if (!session.start(child, executable, program.arguments, QFileInfo(executable).path(),
                       QStringLiteral("program.log"), &error))
        throw std::runtime_error(error.toStdString());
    EngineWatch engine(child.pid());
    const std::optional<XClient::Shown> shown =
        watch.waitForPaintedTopLevel(child.started() + std::chrono::seconds(60));
    std::pair<double, double> stalls;
    if (shown)
        stalls = watchStalls(watch, *shown, run.watchMs);
    const std::optional<Clock::time_point> engineUp = engine.stop();
    const bool alive = child.isRunning();
    if (alive && !run.cold) {
        // Quorvel's folder is a fresh copy each time: its own files are those of this run.
        PageCache::addMappedFiles(pid_t(child.pid()), *run.mappedFiles);
    }
    child.stop();
    watch.waitForNoTopLevel(Clock::now() + std::chrono::seconds(5));
    if (!shown || !alive) {
        std::fprintf(stderr, "startup_bench: %s showed no window; its output:\n%s\n", program.name,
                     session.tail(QStringLiteral("program.log")).constData());
        return false;
    }
    const double mapped = milliseconds(shown->mapped - child.started());
    const double painted = milliseconds(shown->painted - child.started());
    const std::string engineText = engineUp
        ? "  engine up " + std::to_string(int(milliseconds(*engineUp - child.started()))) + " ms"
        : std::string();
    std::printf(
        "  %-22s mapped %7.1f ms  painted %7.1f ms  stall %6.1f ms, after 300 ms %6.1f ms  (%dx%d)%s%s\n",
        program.name, mapped, painted, stalls.first, stalls.second, shown->geometry.width(),
        shown->geometry.height(), engineText.c_str(),
        run.counted ? "" : "  [warm-up, not counted]");
    if (run.cold && residency.pages)
        std::printf("  %-22s (%.1f%% of the mapped files' pages still cached after the drop)\n", "",
                    100.0 * double(residency.resident) / double(residency.pages));
    std::fflush(stdout);
    if (run.counted) {
        Samples &samples = run.cold ? program.cold : program.warm;
        samples.mapped.push_back(mapped);
        samples.painted.push_back(painted);
        samples.stall.push_back(stalls.first);
        samples.lateStall.push_back(stalls.second);
        if (engineUp)
            samples.engineUp.push_back(milliseconds(*engineUp - child.started()));
    }
    return true;
}

void report(const char *variant, const std::vector<Program> &programs)
{
    std::printf("%s: medians (smallest-largest):\n", variant);
    for (const Program &program : programs) {
        const Samples &s = std::string(variant) == "warm" ? program.warm : program.cold;
        std::printf(
            "  %-22s painted %7.1f ms (%.1f-%.1f)  longest stall %6.1f ms (worst %.1f), after 300 ms %6.1f ms "
            "(worst %.1f)\n",
            program.name, median(s.painted), smallest(s.painted), largest(s.painted),
            median(s.stall), largest(s.stall), median(s.lateStall), largest(s.lateStall));
        if (!s.engineUp.empty())
            std::printf("  %-22s engine up (its first page process) %7.1f ms (%.1f-%.1f)\n", "",
                        median(s.engineUp), smallest(s.engineUp), largest(s.engineUp));
    }
}

double ratio(const std::vector<double> &of, const std::vector<double> &to)
{
    return median(to) > 0 ? median(of) / median(to) : 0;
}

struct Options
{
    int rounds = 16;
    int coldRounds = 8;
    int watchMs = 2500;
    std::string reference = BARE_DIALOG_PATH;
    std::string quorvel = QUORVEL_PROGRAM_DIR;
    std::string quorvelEarly;
    std::string compared;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--cold-rounds"))
            options.coldRounds = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--watch"))
            options.watchMs = std::max(0, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--reference"))
            options.reference = argv[i + 1];
        else if (!std::strcmp(argv[i], "--quorvel"))
            options.quorvel = argv[i + 1];
        else if (!std::strcmp(argv[i], "--quorvel-early"))
            options.quorvelEarly = argv[i + 1];
        else if (!std::strcmp(argv[i], "--compare"))
            options.compared = argv[i + 1];
        else
            throw std::runtime_error(std::string("unknown option ") + argv[i]);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // The programs measured show on $DISPLAY, whatever platform the caller forces.
    qunsetenv("QT_QPA_PLATFORM");
    QCoreApplication application(argc, argv);
    try {
        const Options options = parse(argc, argv);
        XClient watch;
        if (!watch.isConnected() || !watch.watch())
            throw std::runtime_error("no X display with the Damage extension: run under Xvfb "
                                     "(tests/support/x-server.sh)");
        // The references first, then the Quorvel builds.
        std::vector<Program> programs {
            { "reference", options.reference, false, {}, {}, {} },
            { "bare dialog + engine", BARE_DIALOG_ENGINE_PATH, false, {}, {}, {} },
            { "same-widgets dialog",
              SAME_WIDGETS_DIALOG_PATH,
              false,
              { QString::fromStdString(options.quorvel) + QStringLiteral("/Res/LoginBG.bmp") },
              {},
              {} },
            { "Quorvel", options.quorvel, true, {}, {}, {} }
        };
        constexpr size_t kSameWidgets = 2, kFirstQuorvel = 3;
        if (!options.quorvelEarly.empty())
            programs.push_back(
                { "Quorvel, early context", options.quorvelEarly, true, {}, {}, {} });
        if (!options.compared.empty())
            programs.push_back({ "Quorvel, compared", options.compared, true, {}, {}, {} });
        std::set<std::string> mappedFiles;
        std::printf(
            "start to login dialog shown: %d warm rounds (the first not counted), %d cold; reference %s\n",
            options.rounds, options.coldRounds, options.reference.c_str());
        for (int round = 0; round < options.rounds + options.coldRounds; ++round) {
            Run run;
            run.cold = round >= options.rounds;
            run.counted = round > 0;
            run.watchMs = options.watchMs;
            run.mappedFiles = &mappedFiles;
            if (round == options.rounds)
                std::printf("cold (%zu files dropped from the page cache before every start):\n",
                            mappedFiles.size());
            // A rotating order spreads any drift of the machine over all of them.
            for (size_t i = 0; i < programs.size(); ++i) {
                if (!runOnce(watch, programs[(round + i) % programs.size()], run))
                    return 1;
            }
        }
        report("warm", programs);
        if (options.coldRounds)
            report("cold", programs);
        std::printf("ratio, bare dialog + engine to reference: warm %.2f, cold %.2f\n",
                    ratio(programs[1].warm.painted, programs[0].warm.painted),
                    ratio(programs[1].cold.painted, programs[0].cold.painted));
        for (size_t i = kFirstQuorvel; i < programs.size(); ++i) {
            const Program &quorvel = programs[i];
            const Program &sameWidgets = programs[kSameWidgets];
            std::printf(
                "ratio, %s to reference (first paint): warm %.2f, cold %.2f (target at most "
                "1.50)\n",
                quorvel.name, ratio(quorvel.warm.painted, programs[0].warm.painted),
                ratio(quorvel.cold.painted, programs[0].cold.painted));
            std::printf("ratio, %s to the same-widgets dialog (first paint): warm %.2f, cold %.2f "
                        "(target at most 1.03)\n",
                        quorvel.name, ratio(quorvel.warm.painted, sameWidgets.warm.painted),
                        ratio(quorvel.cold.painted, sameWidgets.cold.painted));
            std::printf("%s: longest stall while the dialog is up: %.1f ms warm, %.1f ms cold "
                        "(target at most 100); from 300 ms after the first paint: %.1f ms warm, "
                        "%.1f ms cold (target at most 20)\n",
                        quorvel.name, largest(quorvel.warm.stall), largest(quorvel.cold.stall),
                        largest(quorvel.warm.lateStall), largest(quorvel.cold.lateStall));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
