// "data.dat" as ReadCredentialsFile reads it: the fuzzer's bytes are the whole file. A sealed
// password read from it is opened for real, with a key of this user's as the key store gives it.
#include "CredentialsFile.h"
#include "PasswordProtection.h"
#include "IsolatedSession.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

IsolatedSession *g_dirs = nullptr;
UserKey *g_key = nullptr;

QString dataFile()
{
    return g_dirs->path(QStringLiteral("data.dat"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dirs = new IsolatedSession;
    g_dirs->enter();
    g_key = new UserKey;
    return g_key->generate() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(dataFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const auto read = ReadCredentialsFile(dataFile());
    if (read && !read->sealedPassword.isEmpty()) {
        QByteArray clear;
        PasswordProtection::unseal(read->sealedPassword, *g_key, &clear);
    }
    return 0;
}
