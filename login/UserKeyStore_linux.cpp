#include "UserKeyStore.h"

#include "SessionBusAddress.h"
#include "Strings.h"
#include "UserDataFolder.h"

#include <QByteArray>
#include <QStringBuilder>

#include <libsecret/secret.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The keys live in the desktop's Secret Service. Where none answers (no desktop session, a bus
// without the service, a keyring that cannot be unlocked), a key lives in a key file under
// $XDG_DATA_HOME that only the user can read. Every key found in either place is offered for
// opening, so sealing and opening need not agree on one key.
//
// Nothing here waits without a bound: the bus connection, each bus call and each Secret Service
// request (which may put up a keyring prompt) end by the call's deadline or when it is cancelled.

namespace {

class GioCall : public UserKeyStore::Call::Platform
{
public:
    GioCall() = default;
    ~GioCall() override { g_object_unref(cancellable); }
    // One reference, one unref.
    GioCall(const GioCall &) = delete;
    GioCall &operator=(const GioCall &) = delete;

    void cancel() override { g_cancellable_cancel(cancellable); }

    GCancellable *const cancellable = g_cancellable_new();
};

using Clock = std::chrono::steady_clock;

constexpr char kSecretServiceName[] = "org.freedesktop.secrets";
constexpr char kSecretServicePath[] = "/org/freedesktop/secrets";
constexpr char kUsageAttribute[] = "usage";
constexpr char kUsage[] = "data.dat";
// Each key gets an id of its own, so that keeping a new key never replaces an older one.
constexpr char kKeyIdAttribute[] = "key";
constexpr char kKeyFileName[] = "credentials.key";
// A bus or service that is there answers these at once; only a prompt takes longer.
constexpr int kBusCallTimeoutMs = 2000;

const SecretSchema *keySchema()
{
    static const SecretSchema schema = {
        "org.quorvel.CredentialsKey",
        SECRET_SCHEMA_NONE,
        { { kUsageAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
          { kKeyIdAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
          { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

int remainingMs(const UserKeyStore::Call &call)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(call.deadline() - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

int boundedMs(const UserKeyStore::Call &call, int limitMs)
{
    return std::min(limitMs, remainingMs(call));
}

GCancellable *cancellableOf(const UserKeyStore::Call &call)
{
    return static_cast<GioCall &>(call.platform([] { return std::make_unique<GioCall>(); }))
        .cancellable;
}

// --- Bounded asynchronous calls ---

// How long a cancelled call may take to wind up before it is left behind unfinished.
constexpr int kCancelGraceMs = 500;
// How often a waiting call looks at the clock.
constexpr int kWaitTickMs = 100;

void cancelLinked(GCancellable *, gpointer inner)
{
    g_cancellable_cancel(G_CANCELLABLE(inner));
}

gboolean cancelAtDeadline(gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

gboolean keepWaiting(gpointer)
{
    return G_SOURCE_CONTINUE;
}

void keepResult(GObject *, GAsyncResult *result, gpointer slot)
{
    *static_cast<GAsyncResult **>(slot) = G_ASYNC_RESULT(g_object_ref(result));
}

GSource *attachTimer(GMainContext *context, int ms, GSourceFunc function, gpointer data)
{
    GSource *timer = g_timeout_source_new(guint(ms));
    g_source_set_callback(timer, function, data, nullptr);
    g_source_attach(timer, context);
    return timer;
}

void dropTimer(GSource *timer)
{
    g_source_destroy(timer);
    g_source_unref(timer);
}

// Runs one asynchronous GLib call to its end on this thread, in a main context of its own. It is
// cancelled after limitMs, or when the call is cancelled; start(cancellable, callback, slot)
// begins it, finish(result) reads its outcome. Nothing when it failed to end: some calls never
// report their cancellation (the Secret Service library's unlock prompt), so a cancelled call
// still running after a short grace is left behind, its context never run again.
template<typename Start, typename Finish>
auto runBounded(const UserKeyStore::Call &call, int limitMs, Start start, Finish finish)
    -> std::optional<decltype(finish(nullptr))>
{
    GMainContext *context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable *cancellable = g_cancellable_new();
    GCancellable *outer = cancellableOf(call);
    const gulong link =
        g_cancellable_connect(outer, G_CALLBACK(cancelLinked), cancellable, nullptr);
    GSource *deadline =
        attachTimer(context, boundedMs(call, limitMs), cancelAtDeadline, cancellable);
    GSource *ticker = attachTimer(context, kWaitTickMs, keepWaiting, nullptr);

    // The slot outlives a call left behind: its callback may still hold it.
    auto *slot = new GAsyncResult *(nullptr);
    start(cancellable, keepResult, slot);
    std::optional<Clock::time_point> cancelledAt;
    while (!*slot) {
        g_main_context_iteration(context, TRUE);
        if (!cancelledAt && g_cancellable_is_cancelled(cancellable))
            cancelledAt = Clock::now();
        if (cancelledAt && !*slot
            && Clock::now() - *cancelledAt > std::chrono::milliseconds(kCancelGraceMs))
            break;
    }
    std::optional<decltype(finish(nullptr))> outcome;
    if (GAsyncResult *result = *slot) {
        outcome = finish(result);
        g_object_unref(result);
        delete slot;
    }

    dropTimer(ticker);
    dropTimer(deadline);
    g_cancellable_disconnect(outer, link);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return outcome;
}

// --- Secret Service ---

GDBusConnection *connectToBus(const QByteArray &address, const UserKeyStore::Call &call)
{
    return runBounded(
               call, kBusCallTimeoutMs,
               [&](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                   g_dbus_connection_new_for_address(
                       address.constData(),
                       GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                            | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                       nullptr, cancellable, done, slot);
               },
               [](GAsyncResult *result) {
                   return g_dbus_connection_new_for_address_finish(result, nullptr);
               })
        .value_or(nullptr);
}

GVariant *callBus(GDBusConnection *bus, const char *destination, const char *path,
                  const char *interface, const char *method, GVariant *parameters,
                  const GVariantType *replyType, const UserKeyStore::Call &call)
{
    return g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters,
                                       replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                       boundedMs(call, kBusCallTimeoutMs), cancellableOf(call),
                                       nullptr);
}

GVariant *askBus(GDBusConnection *bus, const char *method, GVariant *parameters,
                 const GVariantType *replyType, const UserKeyStore::Call &call)
{
    return callBus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   method, parameters, replyType, call);
}

bool secretServiceIsRunning(GDBusConnection *bus, const UserKeyStore::Call &call)
{
    GVariant *reply = askBus(bus, "NameHasOwner", g_variant_new("(s)", kSecretServiceName),
                             G_VARIANT_TYPE("(b)"), call);
    if (!reply)
        return false;
    gboolean answer = FALSE;
    g_variant_get(reply, "(b)", &answer);
    g_variant_unref(reply);
    return answer;
}

bool busCanStartSecretService(GDBusConnection *bus, const UserKeyStore::Call &call)
{
    GVariant *reply = askBus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), call);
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

// A running service that does not even answer a ping is stopped or hung: no request to it
// could end before its time-out.
bool secretServiceAnswersPing(GDBusConnection *bus, const UserKeyStore::Call &call)
{
    GVariant *reply = callBus(bus, kSecretServiceName, kSecretServicePath,
                              "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, call);
    if (!reply)
        return false;
    g_variant_unref(reply);
    return true;
}

// Asks the bus, on a connection of its own and with short time-outs, whether a Secret Service
// answers or can be started, so that without one the key file is reached at once instead of
// after the Secret Service library's long D-Bus time-outs.
bool secretServiceAvailable(const UserKeyStore::Call &call)
{
    // The session bus as the keyring library would find it. No bus is started for us
    // (autolaunch): a bus of our own holds no keyring of the user's, and starting one only costs
    // time.
    const QByteArray address = SessionBusAddress::inUse().gdbus;
    if (address.isEmpty())
        return false;
    GDBusConnection *bus = connectToBus(address, call);
    if (!bus)
        return false;
    const bool available = secretServiceIsRunning(bus, call) ? secretServiceAnswersPing(bus, call)
                                                             : busCanStartSecretService(bus, call);
    g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
    g_object_unref(bus);
    return available;
}

// The shared session bus that the Secret Service library uses must not end the program when
// the bus goes away (GLib's default for it): the key is only needed for a moment.
bool keepRunningWithoutBus(const UserKeyStore::Call &call)
{
    GDBusConnection *bus =
        runBounded(
            call, kBusCallTimeoutMs,
            [](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                g_bus_get(G_BUS_TYPE_SESSION, cancellable, done, slot);
            },
            [](GAsyncResult *result) { return g_bus_get_finish(result, nullptr); })
            .value_or(nullptr);
    if (!bus)
        return false;
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_object_unref(bus);
    return true;
}

SecretService *openSecretService(const UserKeyStore::Call &call)
{
    return runBounded(
               call, kBusCallTimeoutMs,
               [](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                   secret_service_get(SECRET_SERVICE_OPEN_SESSION, cancellable, done, slot);
               },
               [](GAsyncResult *result) { return secret_service_get_finish(result, nullptr); })
        .value_or(nullptr);
}

bool decodeKey(const char *text, std::size_t length, UserKey *key)
{
    std::size_t size = 0;
    return sodium_base642bin(key->data(), UserKey::Size, text, length, nullptr, &size, nullptr,
                             sodium_base64_VARIANT_ORIGINAL)
        == 0
        && size == UserKey::Size;
}

enum class Keyring {
    Absent, // no Secret Service answers
    Empty, // it answered, and holds no key of ours
    HasKeys, // it gave at least one key
    Unusable, // it holds keys it would not give (locked, prompt cancelled, too slow, damaged)
};

struct SearchOutcome
{
    GList *items = nullptr;
    bool failed = false;
};

// The keyring's items of ours, unlocked on the way; unlocking may put up the keyring's prompt,
// which the deadline takes down again. Nothing when the search failed or ran out of time.
std::optional<SearchOutcome> searchSecretService(SecretService *service,
                                                 const UserKeyStore::Call &call)
{
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>(kUsageAttribute),
                        const_cast<char *>(kUsage));
    std::optional<SearchOutcome> found = runBounded(
        call, remainingMs(call),
        [&](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
            secret_service_search(service, keySchema(), attributes,
                                  SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK
                                                    | SECRET_SEARCH_LOAD_SECRETS),
                                  cancellable, done, slot);
        },
        [&](GAsyncResult *result) {
            GError *error = nullptr;
            SearchOutcome outcome { secret_service_search_finish(service, result, &error),
                                    error != nullptr };
            if (error)
                g_error_free(error);
            return outcome;
        });
    g_hash_table_unref(attributes);
    if (found && found->failed) {
        g_list_free_full(found->items, g_object_unref);
        return std::nullopt;
    }
    return found;
}

enum class Unlock { NotLocked, Unlocked, Refused };

// A locked keyring shows no items to a search (gnome-keyring's does not), so that a search alone
// cannot tell "no key" from "locked". The keyring our keys go to, the default collection, is
// asked to unlock once when it is locked: the desktop shows its own prompt, within the call's
// bounds. Refused covers a prompt cancelled or left open and a service too slow to say.
Unlock unlockDefaultCollection(SecretService *service, const UserKeyStore::Call &call)
{
    SecretCollection *collection =
        runBounded(
            call, kBusCallTimeoutMs,
            [&](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT,
                                            SECRET_COLLECTION_NONE, cancellable, done, slot);
            },
            [](GAsyncResult *result) {
                return secret_collection_for_alias_finish(result, nullptr);
            })
            .value_or(nullptr);
    if (!collection)
        return Unlock::NotLocked; // no default keyring yet: storing makes it
    Unlock outcome = Unlock::NotLocked;
    if (secret_collection_get_locked(collection)) {
        GList *objects = g_list_append(nullptr, collection);
        const int unlocked =
            runBounded(
                call, remainingMs(call),
                [&](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                    secret_service_unlock(service, objects, cancellable, done, slot);
                },
                [&](GAsyncResult *result) {
                    return secret_service_unlock_finish(service, result, nullptr, nullptr);
                })
                .value_or(0);
        g_list_free(objects);
        outcome = unlocked > 0 && !secret_collection_get_locked(collection) ? Unlock::Unlocked
                                                                            : Unlock::Refused;
    }
    g_object_unref(collection);
    return outcome;
}

// The keys in the keyring. An empty answer from a locked keyring is not taken for "none": it is
// unlocked once and asked again.
Keyring findInSecretService(const UserKeyStore::Call &call, std::vector<UserKey> *keys)
{
    if (!secretServiceAvailable(call))
        return Keyring::Absent;
    if (!keepRunningWithoutBus(call))
        return Keyring::Unusable;
    SecretService *service = openSecretService(call);
    if (!service)
        return Keyring::Unusable;
    std::optional<SearchOutcome> found = searchSecretService(service, call);
    if (found && !found->items) {
        switch (unlockDefaultCollection(service, call)) {
        case Unlock::NotLocked:
            break;
        case Unlock::Unlocked:
            found = searchSecretService(service, call);
            break;
        case Unlock::Refused:
            found.reset();
            break;
        }
    }
    g_object_unref(service);
    if (!found)
        return Keyring::Unusable;
    if (!found->items)
        return Keyring::Empty;
    for (GList *entry = found->items; entry; entry = entry->next) {
        auto *item = static_cast<SecretItem *>(entry->data);
        SecretValue *value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        if (!value)
            continue;
        gsize length = 0;
        const gchar *text = secret_value_get(value, &length);
        UserKey key;
        if (decodeKey(text, length, &key))
            keys->push_back(key);
        secret_value_unref(value);
    }
    g_list_free_full(found->items, g_object_unref);
    return keys->empty() ? Keyring::Unusable : Keyring::HasKeys;
}

bool storeInSecretService(const UserKey &key, const UserKeyStore::Call &call)
{
    char text[sodium_base64_ENCODED_LEN(UserKey::Size, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(text, sizeof text, key.data(), UserKey::Size, sodium_base64_VARIANT_ORIGINAL);
    char id[17];
    std::snprintf(id, sizeof id, "%08x%08x", unsigned(randombytes_random()),
                  unsigned(randombytes_random()));
    // Storing may ask for a new keyring's password, or to unlock it: the deadline allows for that.
    const bool stored =
        runBounded(
            call, remainingMs(call),
            [&](GCancellable *cancellable, GAsyncReadyCallback done, gpointer slot) {
                secret_password_store(keySchema(), SECRET_COLLECTION_DEFAULT,
                                      Strings::KeyringItemLabel, text, cancellable, done, slot,
                                      kUsageAttribute, kUsage, kKeyIdAttribute, id, nullptr);
            },
            [](GAsyncResult *result) {
                return bool(secret_password_store_finish(result, nullptr));
            })
            .value_or(false);
    sodium_memzero(text, sizeof text);
    return stored;
}

// --- Key file ---

// The key file's folder, opened; -1 when it is missing (and not to be created), is a symbolic
// link, or is not this user's.
int openKeyDir(bool create)
{
    const QByteArray path = UserDataFolder::path();
    if (path.isEmpty())
        return -1;
    bool created = false;
    if (create) {
        if (!UserDataFolder::makePrivate(path.left(path.lastIndexOf('/'))))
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

enum class KeyFile { Found, Missing, Refused, Unreadable };

struct KeyFileOutcome
{
    KeyFile state;
    const char *reason = nullptr; // why it was refused
};

// Only a plain file of this user's, that nobody else can read or write, holds a usable key:
// a symbolic link, a key others could have read, or a damaged file are refused. A failure that
// may pass (no file handles left, an I/O error) is not a refusal: that key may still be good.
KeyFileOutcome readKeyFile(int dirFd, UserKey *key)
{
    const int fd =
        openat(dirFd, kKeyFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return { KeyFile::Missing };
        case ELOOP:
            return { KeyFile::Refused, "a symbolic link" };
        case EACCES:
            return { KeyFile::Refused, "not readable by its owner" };
        default:
            return { KeyFile::Unreadable };
        }
    }
    struct stat st;
    KeyFileOutcome outcome { KeyFile::Unreadable };
    if (fstat(fd, &st) != 0)
        outcome = { KeyFile::Unreadable };
    else if (!S_ISREG(st.st_mode))
        outcome = { KeyFile::Refused, "not a plain file" };
    else if (st.st_uid != geteuid())
        outcome = { KeyFile::Refused, "owned by another user" };
    else if ((st.st_mode & 077) != 0)
        outcome = { KeyFile::Refused, "others may read or change it" };
    else if (st.st_size != off_t(UserKey::Size))
        outcome = { KeyFile::Refused, "damaged: not the size of a key" };
    else if (readFully(fd, key->data(), UserKey::Size))
        outcome = { KeyFile::Found };
    close(fd);
    return outcome;
}

// Moves a refused key file out of the way under a name of its own, kept for the user, so that a
// new key can take its place. Says so on stderr, naming only the files.
bool setAsideKeyFile(int dirFd, const char *reason)
{
    const QByteArray dirPath = UserDataFolder::path();
    char asideName[sizeof kKeyFileName + 24];
    for (int n = 1; n < 100; ++n) {
        if (n == 1)
            std::snprintf(asideName, sizeof asideName, "%s.refused", kKeyFileName);
        else
            std::snprintf(asideName, sizeof asideName, "%s.refused.%d", kKeyFileName, n);
        if (renameat2(dirFd, kKeyFileName, dirFd, asideName, RENAME_NOREPLACE) == 0) {
            std::fprintf(stderr, Strings::KeyFileSetAside,
                         QByteArray(dirPath + '/' + kKeyFileName).constData(), reason,
                         QByteArray(dirPath + '/' + asideName).constData());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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
    bool written =
        fchmod(fd, 0600) == 0 && writeFully(fd, fresh.data(), UserKey::Size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    const bool linked = written && linkat(dirFd, temporaryName, dirFd, kKeyFileName, 0) == 0;
    const int linkError = errno;
    unlinkat(dirFd, temporaryName, 0);
    if (linked) {
        *key = fresh;
        return true;
    }
    return written && linkError == EEXIST && readKeyFile(dirFd, key).state == KeyFile::Found;
}

bool findInKeyFile(UserKey *key)
{
    const int dirFd = openKeyDir(false);
    if (dirFd < 0)
        return false;
    const bool found = readKeyFile(dirFd, key).state == KeyFile::Found;
    close(dirFd);
    return found;
}

// The key file's key; made when there is none, or in place of one that must be refused.
bool findOrCreateInKeyFile(UserKey *key)
{
    const int dirFd = openKeyDir(true);
    if (dirFd < 0)
        return false;
    const KeyFileOutcome existing = readKeyFile(dirFd, key);
    bool usable = existing.state == KeyFile::Found;
    if (existing.state == KeyFile::Missing
        || (existing.state == KeyFile::Refused && setAsideKeyFile(dirFd, existing.reason)))
        usable = createKeyFile(dirFd, key);
    close(dirFd);
    return usable;
}

} // namespace

namespace UserKeyStore {

std::vector<UserKey> findKeys(const Call &call)
{
    std::vector<UserKey> keys;
    findInSecretService(call, &keys);
    UserKey fileKey;
    if (findInKeyFile(&fileKey))
        keys.push_back(fileKey);
    return keys;
}

bool findOrCreateKey(UserKey *key, const Call &call)
{
    std::vector<UserKey> keys;
    const Keyring keyring = findInSecretService(call, &keys);
    if (!keys.empty()) {
        *key = keys.front();
        return true;
    }
    if (findInKeyFile(key))
        return true;
    // Only a keyring that answered that it holds no key of ours gets a new one.
    UserKey fresh;
    if (keyring == Keyring::Empty && fresh.generate() && storeInSecretService(fresh, call)) {
        *key = fresh;
        return true;
    }
    return findOrCreateInKeyFile(key);
}

} // namespace UserKeyStore
