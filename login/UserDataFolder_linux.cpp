#include "UserDataFolder.h"

#include <QStringBuilder>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr char kFolderName[] = "quorvel";

} // namespace

QByteArray UserDataFolder::path()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return dataHome + '/' + kFolderName;
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        return QByteArray();
    return home + "/.local/share/" + kFolderName;
}

bool UserDataFolder::makePrivate(const QByteArray &path)
{
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makePrivate(path.left(slash)))
        return false;
    if (mkdir(path.constData(), 0700) == 0)
        return chmod(path.constData(), 0700) == 0; // whatever the umask took away
    return errno == EEXIST;
}
