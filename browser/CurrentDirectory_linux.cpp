#include "CurrentDirectory.h"

#include <unistd.h>

#include <cstdlib>

namespace CurrentDirectory {

QByteArray get()
{
    char *dir = getcwd(nullptr, 0);
    if (!dir)
        return QByteArray();
    QByteArray result(dir);
    std::free(dir);
    return result;
}

bool set(const QByteArray &path)
{
    return !path.isEmpty() && chdir(path.constData()) == 0;
}

} // namespace CurrentDirectory
