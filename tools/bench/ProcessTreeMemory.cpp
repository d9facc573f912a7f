#include "ProcessTreeMemory.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct ProcessInfo
{
    pid_t parent;
    pid_t group;
};

// Every process's parent and process group, from /proc/<pid>/stat.
std::map<pid_t, ProcessInfo> processTable()
{
    std::map<pid_t, ProcessInfo> table;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return table;
    while (const dirent *entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The command name is in parentheses and may hold blanks: the fields follow the last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0, group = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &group) == 3)
            table[pid] = { pid_t(parent), pid_t(group) };
    }
    ::closedir(proc);
    return table;
}

long long pssKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.compare(0, 4, "Pss:") == 0)
            return std::atoll(line.c_str() + 4);
    }
    return 0;
}

} // namespace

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
    const std::map<pid_t, ProcessInfo> table = processTable();
    std::set<pid_t> tree;
    for (const auto &[pid, info] : table) {
        if (info.group == root)
            tree.insert(pid);
    }
    // Descendants, whatever group they moved to.
    std::vector<pid_t> pending { root };
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        if (!table.count(parent))
            continue;
        tree.insert(parent);
        for (const auto &[pid, info] : table) {
            if (info.parent == parent && !tree.count(pid))
                pending.push_back(pid);
        }
    }
    long long total = 0;
    int counted = 0;
    for (const pid_t pid : tree) {
        const long long pss = pssKiB(pid);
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
