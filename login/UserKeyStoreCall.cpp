#include "UserKeyStore.h"

namespace UserKeyStore {

Call::Call(std::chrono::milliseconds limit)
    : m_deadline(std::chrono::steady_clock::now() + limit)
{
}

Call::~Call() = default;

void Call::cancel()
{
    Platform *platform = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancelled = true;
        platform = m_platform.get();
    }
    // Outside the lock: the store's cancellation may run its own handlers at once. The part,
    // once made, stays until the call goes.
    if (platform)
        platform->cancel();
}

Call::Platform &Call::platform(const std::function<std::unique_ptr<Platform>()> &make) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_platform) {
        m_platform = make();
        if (m_cancelled)
            m_platform->cancel();
    }
    return *m_platform;
}

} // namespace UserKeyStore
