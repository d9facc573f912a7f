#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <thread>

// The memory of a program with all its helper processes, sampled while it runs: every process
// that descends from the program or shares its process group, each counted by its proportional
// set size (PSS: shared pages split among the processes that map them, so the sum is what the
// whole tree costs). Keeps the highest sum seen.
class ProcessTreeMemory
{
public:
    explicit ProcessTreeMemory(pid_t root,
                               std::chrono::milliseconds interval = std::chrono::milliseconds(25));
    ~ProcessTreeMemory();
    ProcessTreeMemory(const ProcessTreeMemory &) = delete;
    ProcessTreeMemory &operator=(const ProcessTreeMemory &) = delete;

    // One sample now: the tree's PSS in KiB, and the number of processes in it.
    static long long sample(pid_t root, int *processes = nullptr);

    // Stops sampling; the highest sum seen, in KiB, and the most processes at one time.
    long long stop(int *processes = nullptr);

private:
    void run();

    pid_t m_root;
    std::chrono::milliseconds m_interval;
    std::atomic<bool> m_stopping { false };
    std::atomic<long long> m_peak { 0 };
    std::atomic<int> m_peakProcesses { 0 };
    std::thread m_thread;
};
