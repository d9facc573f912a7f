#pragma once

#include <sys/types.h>

#include <set>
#include <string>

// The files a program maps, and taking them out of the page cache for a cold start.
namespace PageCache {

// Adds the files that the process and its descendants map (/proc/<pid>/maps) to files.
void addMappedFiles(pid_t pid, std::set<std::string> &files);

struct Residency
{
    long long pages = 0; // pages of all the files
    long long resident = 0; // of those, still in the page cache
};

// Asks the kernel to drop each file's cached pages (posix_fadvise POSIX_FADV_DONTNEED), then
// counts with mincore what is still there: pages that another running process maps stay.
Residency drop(const std::set<std::string> &files);

} // namespace PageCache
