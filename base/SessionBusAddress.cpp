#include "SessionBusAddress.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// "unix:path=<folder>/bus" when that is a socket owned by this user, escaped as bus addresses
// are: bytes other than the optionally escaped ones as %XX.
QByteArray busSocketIn(const QByteArray &folder)
{
    if (!folder.startsWith('/'))
        return QByteArray();
    const QByteArray path = QByteArray(folder).append("/bus");
    struct stat st;
    if (stat(path.constData(), &st) != 0 || st.st_uid != geteuid() || !S_ISSOCK(st.st_mode))
        return QByteArray();
    QByteArray address("unix:path=");
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || QByteArray("-_/\\.*").contains(c))
            address += c;
        else
            address.append('%').append(QByteArray::number(byte, 16).rightJustified(2, '0'));
    }
    return address;
}

// GLib's user cache folder: $XDG_CACHE_HOME, else ~/.cache.
QByteArray userCacheFolder()
{
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (cache.startsWith('/'))
        return cache;
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QByteArray() : QByteArray(home).append("/.cache");
}

} // namespace

SessionBusAddress SessionBusAddress::inUse()
{
    const QByteArray announced = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!announced.isEmpty())
        return { announced, announced };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return { busSocketIn(runtime), busSocketIn(runtime.isEmpty() ? userCacheFolder() : runtime) };
}
