#include "ErrorPagePath.h"

#include <QDir>
#include <QFile>

#include <cstring>

bool composeFullPath(const char *currentDir, const char *relative, char *buffer, std::size_t size)
{
    if (size == 0)
        return false;
    buffer[0] = '\0';
    if (!relative || !*relative)
        return false;

    QString path = QFile::decodeName(relative);
    if (QDir::isRelativePath(path)) {
        if (!currentDir || currentDir[0] != '/')
            return false;
        path = QFile::decodeName(currentDir) + QLatin1Char('/') + path;
    }
    path = QDir::cleanPath(path);
    // cleanPath keeps a ".." above the root; the platform's full path stays at the root.
    while (path == QLatin1String("/..") || path.startsWith(QLatin1String("/../")))
        path.remove(0, 3);
    if (path.isEmpty())
        path = QDir::rootPath();

    const QByteArray full = QFile::encodeName(path);
    if (std::size_t(full.size()) + 1 > size)
        return false;
    std::memcpy(buffer, full.constData(), std::size_t(full.size()) + 1);
    return true;
}
