// "data.dat" as ReadCredentialsFile reads it: the fuzzer's bytes are the whole file. The key
// store has a key file of its own in a private home, so sealed passwords are tried for real.
#include "CredentialsFile.h"
#include "PrivateUserDirs.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

PrivateUserDirs *g_dirs = nullptr;

QString dataFile()
{
    return g_dirs->path(QStringLiteral("data.dat"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dirs = new PrivateUserDirs;
    // Makes this user's key, so that sealed passwords in the corpus meet a real one.
    WriteCredentialsFile(dataFile(), true, "demo", "demo1234");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(dataFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    ReadCredentialsFile(dataFile());
    return 0;
}
