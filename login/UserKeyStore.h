#pragma once

#include "UserKey.h"

// Where this user's sealing key is kept, so that only the same user on the same machine can
// use it. The store is the platform's (UserKeyStore_<platform>.cpp).
namespace UserKeyStore {

// This user's key, if one has been kept. False when there is none or no store can be read.
bool findKey(UserKey *key);

// This user's key; a new random one is kept at first use. False when no store can keep one.
bool findOrCreateKey(UserKey *key);

} // namespace UserKeyStore
