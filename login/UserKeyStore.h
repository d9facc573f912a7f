#pragma once

#include "UserKey.h"

#include <chrono>
#include <memory>
#include <vector>

// Where this user's sealing keys are kept, so that only the same user on the same machine can
// use them. The store is the platform's (UserKeyStore_<platform>.cpp). Its calls block, so they
// never run on the user-interface thread (see KeyStoreJob); each one is bounded by its
// UserKeyStore::Call.
namespace UserKeyStore {

// One use of the key store: the time it may take at most, and a stop that any thread may pull.
// A call given one returns by then (or soon after the stop) with what it could find.
class Call
{
public:
    explicit Call(std::chrono::milliseconds limit);
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
    ~Call();

    // Any thread; harmless when repeated.
    void cancel();
    bool isCancelled() const;
    std::chrono::steady_clock::time_point deadline() const { return m_deadline; }

    struct Platform;
    Platform &platform() const { return *m_platform; }

private:
    const std::chrono::steady_clock::time_point m_deadline;
    std::unique_ptr<Platform> m_platform;
};

// Every key of this user's that can be had now, the desktop keyring's first. A password sealed
// with any of them stays readable, so a key made during an outage of one store never hides
// another. Empty when there is none or no store answered in time. Creates nothing.
std::vector<UserKey> findKeys(const Call &call);

// The key to seal with: the keyring's, else the key file's; a new random one is kept at first
// use. A store that fails for the moment (locked, a prompt cancelled, gone, too slow) is never
// given a second key: the key file is used instead. False when no store can keep one.
bool findOrCreateKey(UserKey *key, const Call &call);

} // namespace UserKeyStore
