#include "ProcessTreeMemory.h"

#include "ProcessTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

constexpr uint64_t kPresent = uint64_t(1) << 63;
constexpr uint64_t kFrameMask = (uint64_t(1) << 55) - 1;

// Adds the page frames of every resident page the process maps to frames.
void addResidentFrames(qint64 pid, std::unordered_set<uint64_t> &frames)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    FILE *maps = std::fopen(QByteArray(proc + "/maps").constData(), "re");
    if (!maps)
        return;
    const int pagemap = ::open(QByteArray(proc + "/pagemap").constData(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) {
        std::fclose(maps);
        return;
    }
    const uint64_t pageSize = uint64_t(::sysconf(_SC_PAGESIZE));
    std::vector<uint64_t> entries(4096);
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long start = 0, end = 0;
        if (std::sscanf(line, "%llx-%llx", &start, &end) != 2)
            continue;
        // One pagemap entry per page of the process's address space, in address order.
        for (uint64_t page = start / pageSize; page < end / pageSize;) {
            const size_t count = size_t(std::min<uint64_t>(entries.size(), end / pageSize - page));
            const ssize_t got = ::pread(pagemap, entries.data(), count * sizeof(uint64_t),
                                        off_t(page * sizeof(uint64_t)));
            if (got <= 0)
                break;
            const size_t read = size_t(got) / sizeof(uint64_t);
            for (size_t i = 0; i < read; ++i) {
                if ((entries[i] & kPresent) && (entries[i] & kFrameMask))
                    frames.insert(entries[i] & kFrameMask);
            }
            page += read;
        }
    }
    ::close(pagemap);
    std::fclose(maps);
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

ProcessTreeMemory::Figures ProcessTreeMemory::sample(pid_t root, bool withOwnPages)
{
    Figures figures;
    std::unordered_set<uint64_t> frames;
    for (const qint64 pid : ProcessTree().groupAndDescendants(root)) {
        const qint64 pss = ProcessTree::pssKiB(pid);
        if (pss <= 0)
            continue;
        figures.pssKiB += pss;
        ++figures.processes;
        if (withOwnPages)
            addResidentFrames(pid, frames);
    }
    figures.ownKiB = (long long)frames.size() * (::sysconf(_SC_PAGESIZE) / 1024);
    return figures;
}

void ProcessTreeMemory::run()
{
    for (unsigned turn = 0; !m_stopping; ++turn) {
        const Figures now = sample(m_root, turn % 4 == 0);
        m_peak.pssKiB = std::max(m_peak.pssKiB, now.pssKiB);
        m_peak.ownKiB = std::max(m_peak.ownKiB, now.ownKiB);
        m_peak.processes = std::max(m_peak.processes, now.processes);
        std::this_thread::sleep_for(m_interval);
    }
}

ProcessTreeMemory::Figures ProcessTreeMemory::stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    return m_peak;
}
