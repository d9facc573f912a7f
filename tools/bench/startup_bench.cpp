// Start to login dialog shown: build/bin/Quorvel against a bare Qt Widgets program that shows
// an empty dialog (bare_dialog). Both are started the same way (fork and exec from here, each
// in a fresh throwaway session), and seen from outside on the X display: the time from the fork
// to the first paint of the program's first top-level window (and, for reference, to its map).
// The two alternate, one round after another; the first round warms the file cache and is not
// counted. Prints every run, the medians and the ratio; the target is at most 1.5.
//
// Usage (on an X server, e.g. xvfb-run -a):  startup_bench [rounds] [reference program]
//   rounds: default 20; reference program: default the bare dialog (another one helps to find
//   out where the time goes)

#include "ChildProcess.h"
#include "IsolatedSession.h"
#include "Statistics.h"
#include "WindowWatch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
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
        std::fprintf(stderr, "startup_bench: %s showed no window (log kept in the session: gone)\n", program.name);
        return false;
    }
    const double mapped = milliseconds(shown->mapped - child.started());
    const double painted = milliseconds(shown->painted - child.started());
    std::printf("  %-12s mapped %7.1f ms  painted %7.1f ms  (%dx%d)%s\n", program.name, mapped, painted, shown->width,
                shown->height, counted ? "" : "  [warm-up, not counted]");
    std::fflush(stdout);
    if (counted) {
        program.mapped.push_back(mapped);
        program.painted.push_back(painted);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    try {
        WindowWatch watch;
        Program bare{"bare dialog", argc > 2 ? argv[2] : BARE_DIALOG_PATH, false, {}, {}};
        Program quorvel{"Quorvel", QUORVEL_PROGRAM_DIR, true, {}, {}};
        std::printf("start to login dialog shown: %d rounds (the first not counted)\n", rounds);
        for (int round = 0; round < rounds; ++round) {
            // Alternating which goes first spreads any drift of the machine over both.
            Program &first = round % 2 ? quorvel : bare;
            Program &second = round % 2 ? bare : quorvel;
            if (!runOnce(watch, first, round > 0) || !runOnce(watch, second, round > 0))
                return 1;
        }
        const double bareMedian = median(bare.painted), quorvelMedian = median(quorvel.painted);
        std::printf("median to first paint:  bare dialog %7.1f ms, Quorvel %7.1f ms\n", bareMedian, quorvelMedian);
        std::printf("median to map:          bare dialog %7.1f ms, Quorvel %7.1f ms\n", median(bare.mapped),
                    median(quorvel.mapped));
        std::printf("ratio (first paint):    %.2f (target at most 1.50)\n", quorvelMedian / bareMedian);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
