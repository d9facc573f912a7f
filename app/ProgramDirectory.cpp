#include "ProgramDirectory.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

std::size_t ProgramDirectory::GetModuleFileName(char *buffer, std::size_t size)
{
    if (size == 0)
        return 0;
    qstrncpy(buffer, QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), size);
    return std::strlen(buffer);
}

void ProgramDirectory::CutAfterLastSeparator(char *path)
{
    for (std::size_t i = std::strlen(path); i > 0; --i) {
        if (path[i] == '/') {
            path[i + 1] = '\0';
            return;
        }
    }
}
