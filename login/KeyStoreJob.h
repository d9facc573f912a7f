#pragma once

#include "UserKeyStore.h"

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// One piece of key-store work (sealing or opening a password) on a thread of its own, so that no
// window ever waits for the desktop's keyring: a prompt, a stopped service or a silent bus hold
// only that thread, and only until the work's time is up. Like the login worker's, the thread is
// never waited for: cancel() cuts its outcome off and it ends on its own.
//
//     m_job = KeyStoreJob::start(limit, [sealed](const UserKeyStore::Call &call) { ... },
//                                [](const QByteArray &answer) { ... });
//     ...
//     m_job->cancel();   // the answer is no longer wanted
class KeyStoreJob
{
public:
    using Work = std::function<QByteArray(const UserKeyStore::Call &)>;
    using Done = std::function<void(const QByteArray &)>;

    // Runs work with a call bounded by limit, then hands its answer to done on the job's thread,
    // unless the job was cancelled first. When no thread can be started, done gets an empty
    // answer at once, on the caller's thread.
    static std::shared_ptr<KeyStoreJob> start(std::chrono::milliseconds limit, Work work,
                                              Done done);

    KeyStoreJob(std::chrono::milliseconds limit, Done done);
    KeyStoreJob(const KeyStoreJob &) = delete;
    KeyStoreJob &operator=(const KeyStoreJob &) = delete;

    // Any thread. Stops the work's key-store calls; from the return on, done is not called (one
    // already under way has ended). Harmless when repeated or after the job has ended.
    void cancel();

private:
    void deliver(const QByteArray &answer);

    UserKeyStore::Call m_call;
    std::mutex m_mutex;
    Done m_done; // emptied by cancel()
};
