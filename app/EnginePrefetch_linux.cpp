#include "EnginePrefetch.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace EnginePrefetch {

namespace {

    struct Mapping
    {
        unsigned long start = 0, end = 0;
        bool readable = false;
        std::string file;
    };

    template<typename Visit>
    void forEachFileMapping(Visit visit)
    {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line)) {
            const size_t slash = line.find('/');
            if (slash == std::string::npos)
                continue;
            Mapping mapping;
            char permissions[5] = {};
            if (std::sscanf(line.c_str(), "%lx-%lx %4s", &mapping.start, &mapping.end, permissions)
                != 3)
                continue;
            mapping.readable = permissions[0] == 'r';
            mapping.file = line.substr(slash);
            visit(mapping);
        }
    }

} // namespace

std::set<std::string> mappedFiles()
{
    std::set<std::string> files;
    forEachFileMapping([&files](const Mapping &mapping) { files.insert(mapping.file); });
    return files;
}

void prefetchSince(const std::set<std::string> &before)
{
    // Read-ahead only: entering the pages into this process's page tables as well would make
    // every page of every engine library resident here, most of them never touched (some 60 MiB
    // more), and the engine starts no sooner for it.
    forEachFileMapping([&before](const Mapping &mapping) {
        if (mapping.readable && !before.count(mapping.file))
            madvise(reinterpret_cast<void *>(mapping.start), mapping.end - mapping.start,
                    MADV_WILLNEED);
    });
    const QDir resources(QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources"));
    for (const QString &name :
         resources.entryList({ QStringLiteral("qtwebengine_resources*.pak") }, QDir::Files)) {
        const int fd =
            open(QFile::encodeName(resources.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
        close(fd);
    }
}

} // namespace EnginePrefetch
