// Start to login dialog shown: build/bin/Quorvel against a bare Qt Widgets program that shows
// an empty dialog (bare_dialog). All are started the same way (fork and exec from here, each in
// a fresh throwaway session) and seen from outside on the X display: the time from the fork to
// the first paint of the program's first top-level window (and, for reference, to its map).
// A third program, the bare dialog loading the browser engine's libraries as Quorvel does but
// never calling them (bare_dialog_engine), shows what the engine costs any program before its
// first window. The programs take turns, in a rotating order; the first round warms the file
// cache and is not counted. Prints every run, the medians and the ratio of Quorvel to the bare
// dialog; the target is at most 1.5.
//
// Usage (on an X server, e.g. xvfb-run -a):
//   startup_bench [--rounds N] [--reference PROGRAM] [--quorvel FOLDER]
//     --rounds     default 20
//     --reference  the program to compare with (default the bare dialog)
//     --quorvel    the program folder to run Quorvel from (default: this build's bin/)

#include "ChildProcess.h"
#include "IsolatedSession.h"
#include "Statistics.h"
#include "WindowWatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Program
{
    const char *name;
    std::string path;         // the program, or the folder to copy when copyFolder
    bool copyFolder;          // Quorvel runs from a copy of its folder, with the session's own files
    std::vector<double> mapped, painted;
};

bool runOnce(WindowWatch &watch, Program &program, bool counted)
{
    IsolatedSession session;
    const std::string executable =
        program.copyFolder ? session.copyProgramFolder(program.path) + "/Quorvel" : program.path;
    const std::string folder = executable.substr(0, executable.rfind('/'));

    watch.discard();
    ChildProcess child({executable}, session.environment(), folder, session.path("program.log"));
    const std::optional<WindowWatch::Shown> shown = watch.waitForPaintedTopLevel(child.started() + std::chrono::seconds(60));
    const bool alive = child.running();
    child.stop();
    watch.waitForNoTopLevel(Clock::now() + std::chrono::seconds(5));
    if (!shown || !alive) {
        std::fprintf(stderr, "startup_bench: %s showed no window; its output:\n%s\n", program.name,
                     session.tail("program.log").c_str());
        return false;
    }
    const double mapped = milliseconds(shown->mapped - child.started());
    const double painted = milliseconds(shown->painted - child.started());
    std::printf("  %-22s mapped %7.1f ms  painted %7.1f ms  (%dx%d)%s\n", program.name, mapped, painted, shown->width,
                shown->height, counted ? "" : "  [warm-up, not counted]");
    std::fflush(stdout);
    if (counted) {
        program.mapped.push_back(mapped);
        program.painted.push_back(painted);
    }
    return true;
}

struct Options
{
    int rounds = 20;
    std::string reference = BARE_DIALOG_PATH;
    std::string quorvel = QUORVEL_PROGRAM_DIR;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(2, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--reference"))
            options.reference = argv[i + 1];
        else if (!std::strcmp(argv[i], "--quorvel"))
            options.quorvel = argv[i + 1];
        else
            throw std::runtime_error(std::string("unknown option ") + argv[i]);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const Options options = parse(argc, argv);
        WindowWatch watch;
        std::vector<Program> programs{{"reference", options.reference, false, {}, {}},
                                      {"bare dialog + engine", BARE_DIALOG_ENGINE_PATH, false, {}, {}},
                                      {"Quorvel", options.quorvel, true, {}, {}}};
        std::printf("start to login dialog shown: %d rounds (the first not counted); reference %s\n", options.rounds,
                    options.reference.c_str());
        for (int round = 0; round < options.rounds; ++round) {
            // A rotating order spreads any drift of the machine over all of them.
            for (size_t i = 0; i < programs.size(); ++i) {
                if (!runOnce(watch, programs[(round + i) % programs.size()], round > 0))
                    return 1;
            }
        }
        std::printf("medians:\n");
        for (const Program &program : programs) {
            std::printf("  %-22s mapped %7.1f ms  painted %7.1f ms\n", program.name, median(program.mapped),
                        median(program.painted));
        }
        const double reference = median(programs[0].painted);
        std::printf("ratio, bare dialog + engine to reference: %.2f\n", median(programs[1].painted) / reference);
        std::printf("ratio, Quorvel to reference (first paint): %.2f (target at most 1.50)\n",
                    median(programs[2].painted) / reference);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
