#include "SecureWipe.h"

#include <cstring>

// glibc's explicit_bzero is the overwrite a compiler may not drop; it keeps libsodium, which
// only the key store needs, out of what the login dialog loads before it paints.
void secureZero(void *bytes, std::size_t size)
{
    // Empty storage may have no address, which explicit_bzero does not take.
    if (size)
        explicit_bzero(bytes, size);
}

void secureWipe(QByteArray &secret)
{
    if (!secret.isEmpty() && secret.data_ptr().isMutable())
        secureZero(const_cast<char *>(secret.constData()), std::size_t(secret.size()));
    secret.clear();
}

void secureWipe(QString &secret)
{
    if (!secret.isEmpty() && secret.data_ptr().isMutable())
        secureZero(const_cast<QChar *>(secret.constData()),
                   std::size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}
