#include "KeyStoreJob.h"

#include <system_error>
#include <thread>

KeyStoreJob::KeyStoreJob(std::chrono::milliseconds limit, Done done)
    : m_call(limit)
    , m_done(std::move(done))
{
}

std::shared_ptr<KeyStoreJob> KeyStoreJob::start(std::chrono::milliseconds limit, Work work,
                                                Done done)
{
    auto job = std::make_shared<KeyStoreJob>(limit, std::move(done));
    try {
        std::thread([job, work = std::move(work)] { job->deliver(work(job->m_call)); }).detach();
    } catch (const std::system_error &) {
        job->deliver(QByteArray());
    }
    return job;
}

void KeyStoreJob::cancel()
{
    m_call.cancel();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = nullptr;
}

void KeyStoreJob::deliver(const QByteArray &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_done)
        m_done(answer);
    m_done = nullptr;
}
