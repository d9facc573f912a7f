#include "PageCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace PageCache {

namespace {

    void addOne(pid_t pid, std::set<std::string> &files)
    {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const size_t slash = line.find('/');
            if (slash == std::string::npos || line.find(" (deleted)") != std::string::npos)
                continue;
            files.insert(line.substr(slash));
        }
    }

    // The children of every thread of the process.
    std::vector<pid_t> children(pid_t pid)
    {
        std::vector<pid_t> result;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR *dir = opendir(tasks.c_str());
        if (!dir)
            return result;
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream list(tasks + '/' + entry->d_name + "/children");
            pid_t child = 0;
            while (list >> child)
                result.push_back(child);
        }
        closedir(dir);
        return result;
    }

} // namespace

void addMappedFiles(pid_t pid, std::set<std::string> &files)
{
    addOne(pid, files);
    for (pid_t child : children(pid))
        addMappedFiles(child, files);
}

Residency drop(const std::set<std::string> &files)
{
    Residency residency;
    const long pageSize = sysconf(_SC_PAGESIZE);
    for (const std::string &file : files) {
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            const size_t pages = size_t((info.st_size + pageSize - 1) / pageSize);
            void *map = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                std::vector<unsigned char> inCore(pages);
                if (mincore(map, size_t(info.st_size), inCore.data()) == 0) {
                    residency.pages += (long long)pages;
                    for (unsigned char page : inCore)
                        residency.resident += page & 1;
                }
                munmap(map, size_t(info.st_size));
            }
        }
        close(fd);
    }
    return residency;
}

} // namespace PageCache
