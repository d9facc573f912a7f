#pragma once

#include <atomic>

// The one lock of the login: at most one exchange in flight. It is taken on the
// user-interface thread and usually released on the worker's, so it is an atomic flag,
// not a mutex owned by the thread that took it. Not re-entrant: a claim fails whenever
// the guard is held, also for the thread that holds it.
class InFlightGuard
{
public:
    // Takes the guard if it is free; never waits.
    bool TryLock() noexcept { return !m_taken.exchange(true, std::memory_order_acquire); }

    // Frees the guard; any thread may call it.
    void Unlock() noexcept { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken { false };
};
