#include "TrustStore.h"

#include <openssl/x509.h>

#include <sys/stat.h>

#include <mutex>

namespace {

// What a store was made from.
struct Source
{
    QByteArray caFile;
    QByteArray certFileVariable;
    QByteArray certDirVariable;
    // The CA file as it was read: which file, and its last change.
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed {};

    bool operator==(const Source &other) const
    {
        return caFile == other.caFile && certFileVariable == other.certFileVariable
            && certDirVariable == other.certDirVariable && device == other.device
            && inode == other.inode && size == other.size && changed.tv_sec == other.changed.tv_sec
            && changed.tv_nsec == other.changed.tv_nsec;
    }
};

Source sourceOf(const QByteArray &caFile)
{
    Source source;
    source.caFile = caFile;
    source.certFileVariable = qgetenv(X509_get_default_cert_file_env());
    source.certDirVariable = qgetenv(X509_get_default_cert_dir_env());
    struct stat st;
    if (!caFile.isEmpty() && stat(caFile.constData(), &st) == 0) {
        source.device = st.st_dev;
        source.inode = st.st_ino;
        source.size = st.st_size;
        source.changed = st.st_mtim;
    }
    return source;
}

X509_STORE *makeStore(const QByteArray &caFile)
{
    X509_STORE *store = X509_STORE_new();
    if (!store || X509_STORE_set_default_paths(store) != 1
        || (!caFile.isEmpty() && X509_STORE_load_file(store, caFile.constData()) != 1)) {
        X509_STORE_free(store);
        return nullptr;
    }
    return store;
}

// The last store made, for the source it was made from. Never destroyed: a login thread may
// still be connecting while the program ends.
struct Kept
{
    std::mutex mutex;
    Source source;
    X509_STORE *store = nullptr;
};

Kept &kept()
{
    static Kept *kept = new Kept;
    return *kept;
}

} // namespace

bool TrustStore::trustIn(SSL_CTX *context, const QByteArray &caFile)
{
    const Source source = sourceOf(caFile);
    Kept &last = kept();
    std::lock_guard<std::mutex> lock(last.mutex);
    if (!last.store || !(last.source == source)) {
        X509_STORE *store = makeStore(caFile);
        if (!store)
            return false;
        // Contexts that still use the old store hold a reference of their own.
        X509_STORE_free(last.store);
        last.store = store;
        last.source = source;
    }
    // The context takes a reference of its own.
    SSL_CTX_set1_cert_store(context, last.store);
    return true;
}
