#include "ProgramDirectory.h"

#include <unistd.h>

std::size_t ProgramDirectory::GetModuleFileName(char *buffer, std::size_t size)
{
    if (size == 0)
        return 0;
    const ssize_t length = readlink("/proc/self/exe", buffer, size - 1);
    const std::size_t kept = length < 0 ? 0 : std::size_t(length);
    buffer[kept] = '\0';
    return kept;
}
