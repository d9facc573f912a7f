#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <thread>

// The memory of a program with all its helper processes, sampled while it runs: every process
// that descends from the program or shares its process group. Two measures, each the highest
// seen:
// - the proportional set size (PSS: shared pages split among the processes that map them), a
//   sum that also splits pages with processes outside the tree, and so moves with whatever
//   else runs on the machine;
// - the tree's own resident pages: every physical page that a process of the tree maps,
//   counted once however many of them map it (from /proc/PID/pagemap; needs the superuser's
//   right to see page frames, without it 0).
// The own pages take far longer to gather, and are sampled at a quarter of the rate.
class ProcessTreeMemory
{
public:
    struct Figures
    {
        long long pssKiB = 0;
        long long ownKiB = 0;
        int processes = 0; // the most processes at one time
    };

    explicit ProcessTreeMemory(pid_t root,
                               std::chrono::milliseconds interval = std::chrono::milliseconds(25));
    ~ProcessTreeMemory();
    ProcessTreeMemory(const ProcessTreeMemory &) = delete;
    ProcessTreeMemory &operator=(const ProcessTreeMemory &) = delete;

    // One sample now; the own pages only when asked for.
    static Figures sample(pid_t root, bool withOwnPages);

    // Stops sampling; the highest figures seen.
    Figures stop();

private:
    void run();

    pid_t m_root;
    std::chrono::milliseconds m_interval;
    std::atomic<bool> m_stopping { false };
    Figures m_peak; // the sampling thread's until it has ended
    std::thread m_thread;
};
