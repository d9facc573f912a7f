#include "SecureWipe.h"

#include <sodium.h>

void secureWipe(QByteArray &secret)
{
    if (!secret.isEmpty() && secret.data_ptr().isMutable())
        sodium_memzero(const_cast<char *>(secret.constData()), std::size_t(secret.size()));
    secret.clear();
}

void secureWipe(QString &secret)
{
    if (!secret.isEmpty() && secret.data_ptr().isMutable())
        sodium_memzero(const_cast<QChar *>(secret.constData()),
                       std::size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}
