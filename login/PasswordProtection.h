#pragma once

#include "UserKey.h"
#include "UserKeyStore.h"

#include <QByteArray>

// Seals a password so that only the same user on the same machine can open it again:
// XChaCha20-Poly1305 under this user's key, a random nonce in front of the ciphertext.
// A sealed password is never shorter than SealOverhead bytes, whatever the clear one.
namespace PasswordProtection {

inline constexpr int SealOverhead = 24 + 16; // nonce and authentication tag

// With this user's key from UserKeyStore, created at first use; blocks within the call's bound.
// Empty when no key can be had: the caller then keeps no password at all.
QByteArray protect(const QByteArray &clear, const UserKeyStore::Call &call);

// With whichever of this user's keys sealed it; blocks within the call's bound. False, and
// *clear emptied, when no key of this user's can be had or the bytes were not sealed by one of
// them or have changed since.
bool unprotect(const QByteArray &sealed, QByteArray *clear, const UserKeyStore::Call &call);

// The same with a given key.
QByteArray seal(const QByteArray &clear, const UserKey &key);
bool unseal(const QByteArray &sealed, const UserKey &key, QByteArray *clear);

} // namespace PasswordProtection
