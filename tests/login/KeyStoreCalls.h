#pragma once

#include "PasswordProtection.h"
#include "UserKeyStore.h"

#include <QByteArray>

#include <chrono>

// The key store's calls as the tests make them: blocking, with a bound no working store comes
// near, on the test's own thread.
namespace KeyStoreCalls {

inline constexpr std::chrono::milliseconds kLimit { 30000 };

// The first key found, as the one sealing would take when it exists.
inline bool findKey(UserKey *key)
{
    const UserKeyStore::Call call(kLimit);
    const std::vector<UserKey> keys = UserKeyStore::findKeys(call);
    if (keys.empty())
        return false;
    *key = keys.front();
    return true;
}

inline bool findOrCreateKey(UserKey *key)
{
    const UserKeyStore::Call call(kLimit);
    return UserKeyStore::findOrCreateKey(key, call);
}

inline QByteArray protect(const QByteArray &clear)
{
    const UserKeyStore::Call call(kLimit);
    return PasswordProtection::protect(clear, call);
}

inline bool unprotect(const QByteArray &sealed, QByteArray *clear)
{
    const UserKeyStore::Call call(kLimit);
    return PasswordProtection::unprotect(sealed, clear, call);
}

} // namespace KeyStoreCalls
