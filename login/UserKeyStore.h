#pragma once

#include "UserKey.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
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
    bool isCancelled() const { return m_cancelled; }
    std::chrono::steady_clock::time_point deadline() const { return m_deadline; }

    // The store's own part of the call (what stops its requests), made by the store at its
    // first use, on the thread that uses it: a call is made before the store's libraries are
    // loaded, and only the thread that does the work loads them. A call cancelled before is
    // cancelled at once.
    class Platform
    {
    public:
        virtual ~Platform() = default;
        // Any thread; harmless when repeated.
        virtual void cancel() = 0;
    };
    Platform &platform(const std::function<std::unique_ptr<Platform>()> &make) const;

private:
    const std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_cancelled { false };
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Platform> m_platform;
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
