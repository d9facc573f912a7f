#include "PageCache.h"

#include "ProcessTree.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace PageCache {

void addMappedFiles(pid_t pid, std::set<std::string> &files)
{
    for (const qint64 process : ProcessTree::descendants(pid)) {
        for (const QString &file : ProcessTree::mappedFiles(process))
            files.insert(QFile::encodeName(file).toStdString());
    }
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
