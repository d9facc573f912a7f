#include "UserKeyStore.h"

#include "Strings.h"

#include <QByteArray>

#include <libsecret/secret.h>
#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The key lives in the desktop's Secret Service. Where none answers (no desktop session, a
// bus without the service, a keyring that cannot be unlocked), it lives in a key file under
// $XDG_DATA_HOME that only the user can read. A key found in either place is used, the
// Secret Service's first, so that sealing and unsealing always agree on the key.

namespace {

constexpr char kSecretServiceName[] = "org.freedesktop.secrets";
constexpr char kUsageAttribute[] = "usage";
constexpr char kUsage[] = "data.dat";
constexpr char kKeyDirName[] = "quorvel";
constexpr char kKeyFileName[] = "credentials.key";
constexpr int kBusCallTimeoutMs = 2000;

const SecretSchema *keySchema()
{
    static const SecretSchema schema = {
        "org.quorvel.CredentialsKey",
        SECRET_SCHEMA_NONE,
        { { kUsageAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
          { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// --- Secret Service ---

// The session bus as the desktop announces it. No bus is started for us (autolaunch): a bus
// of our own holds no keyring of the user's, and starting one only costs time.
QByteArray sessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (!runtimeDir.startsWith('/'))
        return QByteArray();
    const QByteArray socketPath = runtimeDir + "/bus";
    struct stat st;
    if (stat(socketPath.constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return QByteArray();
    gchar *escaped = g_dbus_address_escape_value(socketPath.constData());
    const QByteArray result = QByteArray("unix:path=") + escaped;
    g_free(escaped);
    return result;
}

bool busAnswersTrue(GDBusConnection *bus, const char *method)
{
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        g_variant_new("(s)", kSecretServiceName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean answer = FALSE;
    g_variant_get(reply, "(b)", &answer);
    g_variant_unref(reply);
    return answer;
}

bool busCanStartSecretService(GDBusConnection *bus)
{
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE,
        kBusCallTimeoutMs, nullptr, nullptr);
    if (!reply)
        return false;
    GVariantIter *names = nullptr;
    g_variant_get(reply, "(as)", &names);
    bool found = false;
    const gchar *name = nullptr;
    while (!found && g_variant_iter_next(names, "&s", &name))
        found = std::strcmp(name, kSecretServiceName) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return found;
}

// Asks the bus, on a connection of its own and with short timeouts, whether a Secret Service
// runs or can be started, so that without one the key file is reached at once instead of
// after the Secret Service library's long D-Bus timeouts.
bool secretServiceAvailable()
{
    const QByteArray address = sessionBusAddress();
    if (address.isEmpty())
        return false;
    GDBusConnection *bus = g_dbus_connection_new_for_address_sync(
        address.constData(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus)
        return false;
    const bool available = busAnswersTrue(bus, "NameHasOwner") || busCanStartSecretService(bus);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return available;
}

// The shared session bus that the Secret Service library uses must not end the program when
// the bus goes away (GLib's default for it): the key is only needed for a moment.
void keepRunningWithoutBus()
{
    if (GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        g_object_unref(bus);
    }
}

bool findInSecretService(UserKey *key)
{
    keepRunningWithoutBus();
    GError *error = nullptr;
    gchar *text = secret_password_lookup_nonpageable_sync(keySchema(), nullptr, &error,
                                                          kUsageAttribute, kUsage, nullptr);
    if (error)
        g_error_free(error);
    if (!text)
        return false;
    std::size_t size = 0;
    const bool decoded = sodium_base642bin(key->data(), UserKey::Size, text, std::strlen(text),
                                           nullptr, &size, nullptr,
                                           sodium_base64_VARIANT_ORIGINAL) == 0
                         && size == UserKey::Size;
    secret_password_free(text);
    return decoded;
}

bool storeInSecretService(const UserKey &key)
{
    keepRunningWithoutBus();
    char text[sodium_base64_ENCODED_LEN(UserKey::Size, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, key.data(), UserKey::Size,
                      sodium_base64_VARIANT_ORIGINAL);
    GError *error = nullptr;
    const bool stored = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT,
                                                   Strings::KeyringItemLabel, text, nullptr,
                                                   &error, kUsageAttribute, kUsage, nullptr);
    sodium_memzero(text, sizeof text);
    if (error)
        g_error_free(error);
    return stored;
}

// --- Key file ---

// $XDG_DATA_HOME, or ~/.local/share where it is unset or not an absolute path.
QByteArray dataHome()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return dataHome;
    const QByteArray home = qgetenv("HOME");
    if (!home.startsWith('/'))
        return QByteArray();
    return home + "/.local/share";
}

// Creates the missing folders of an absolute path, each one for this user only.
bool makePrivatePath(const QByteArray &path)
{
    struct stat st;
    if (stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makePrivatePath(path.left(slash)))
        return false;
    if (mkdir(path.constData(), 0700) == 0)
        return chmod(path.constData(), 0700) == 0;   // whatever the umask took away
    return errno == EEXIST;
}

// The key file's folder, opened; -1 when it is missing (and not to be created), is a symbolic
// link, or is not this user's.
int openKeyDir(bool create)
{
    const QByteArray home = dataHome();
    if (home.isEmpty())
        return -1;
    const QByteArray path = home + '/' + kKeyDirName;
    bool created = false;
    if (create) {
        if (!makePrivatePath(home))
            return -1;
        created = mkdir(path.constData(), 0700) == 0;
        if (!created && errno != EEXIST)
            return -1;
    }
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (created && fchmod(fd, 0700) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool readFully(int fd, unsigned char *buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= std::size_t(got);
    }
    return true;
}

bool writeFully(int fd, const unsigned char *buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, buffer, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        buffer += put;
        size -= std::size_t(put);
    }
    return true;
}

// Only a plain file of this user's, that nobody else can read or write, holds a usable key:
// a symbolic link, a key others could have read, or a damaged file are refused.
bool readKeyFile(int dirFd, UserKey *key)
{
    const int fd = openat(dirFd, kKeyFileName,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()
                      && (st.st_mode & 077) == 0 && st.st_size == off_t(UserKey::Size)
                      && readFully(fd, key->data(), UserKey::Size);
    close(fd);
    return read;
}

// The new key is written under a temporary name and linked into place, so that nobody ever
// reads a half-written key file. It is created for this user only from the start; the umask
// can only take permissions away, and 0600 is set whatever it took. When another instance
// linked its key first, that key is the one to use.
bool createKeyFile(int dirFd, UserKey *key)
{
    UserKey fresh;
    if (!fresh.generate())
        return false;
    char temporaryName[sizeof kKeyFileName + 16];
    std::snprintf(temporaryName, sizeof temporaryName, "%s.%08x", kKeyFileName,
                  unsigned(randombytes_random()));
    const int fd = openat(dirFd, temporaryName,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = fchmod(fd, 0600) == 0 && writeFully(fd, fresh.data(), UserKey::Size)
                   && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    const bool linked = written && linkat(dirFd, temporaryName, dirFd, kKeyFileName, 0) == 0;
    const int linkError = errno;
    unlinkat(dirFd, temporaryName, 0);
    if (linked) {
        *key = fresh;
        return true;
    }
    return written && linkError == EEXIST && readKeyFile(dirFd, key);
}

bool findInKeyFile(UserKey *key)
{
    const int dirFd = openKeyDir(false);
    if (dirFd < 0)
        return false;
    const bool found = readKeyFile(dirFd, key);
    close(dirFd);
    return found;
}

bool createInKeyFile(UserKey *key)
{
    const int dirFd = openKeyDir(true);
    if (dirFd < 0)
        return false;
    const bool created = createKeyFile(dirFd, key);
    close(dirFd);
    return created;
}

} // namespace

namespace UserKeyStore {

bool findKey(UserKey *key)
{
    return (secretServiceAvailable() && findInSecretService(key)) || findInKeyFile(key);
}

bool findOrCreateKey(UserKey *key)
{
    const bool secretService = secretServiceAvailable();
    if ((secretService && findInSecretService(key)) || findInKeyFile(key))
        return true;
    UserKey fresh;
    if (secretService && fresh.generate() && storeInSecretService(fresh)) {
        *key = fresh;
        return true;
    }
    return createInKeyFile(key);
}

} // namespace UserKeyStore
