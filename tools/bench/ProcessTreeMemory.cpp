#include "ProcessTreeMemory.h"

#include "ProcessTree.h"

ProcessTreeMemory::ProcessTreeMemory(pid_t root, std::chrono::milliseconds interval)
    : m_root(root)
    , m_interval(interval)
    , m_thread(&ProcessTreeMemory::run, this)
{
}

ProcessTreeMemory::~ProcessTreeMemory()
{
    stop();
}

long long ProcessTreeMemory::sample(pid_t root, int *processes)
{
    long long total = 0;
    int counted = 0;
    for (const qint64 pid : ProcessTree().groupAndDescendants(root)) {
        const qint64 pss = ProcessTree::pssKiB(pid);
        if (pss > 0) {
            total += pss;
            ++counted;
        }
    }
    if (processes)
        *processes = counted;
    return total;
}

void ProcessTreeMemory::run()
{
    while (!m_stopping) {
        int processes = 0;
        const long long total = sample(m_root, &processes);
        if (total > m_peak)
            m_peak = total;
        if (processes > m_peakProcesses)
            m_peakProcesses = processes;
        std::this_thread::sleep_for(m_interval);
    }
}

long long ProcessTreeMemory::stop(int *processes)
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (processes)
        *processes = m_peakProcesses;
    return m_peak;
}
