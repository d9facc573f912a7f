#include "ProgramDirectory.h"

#include <cstring>

void ProgramDirectory::CutAfterLastSeparator(char *path)
{
    for (std::size_t i = std::strlen(path); i > 0; --i) {
        if (path[i] == '/') {
            path[i + 1] = '\0';
            return;
        }
    }
}
