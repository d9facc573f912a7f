#include "KeyStoreJob.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

// Key-store work on a thread of its own: the answer reaches done unless the job was cancelled
// first, and cancelling stops the work's call. The work here is the test's own, not a store's.
class tst_KeyStoreJob : public QObject
{
    Q_OBJECT

private slots:
    void answerReachesDone();
    void cancelledJobDropsItsAnswer();
    void cancelRacesTheAnswer();

private:
    // The job's thread has let go of it: its work and done have run, or never will.
    static bool ended(const std::shared_ptr<KeyStoreJob> &job)
    {
        const QDeadlineTimer deadline(30s);
        while (job.use_count() > 1 && !deadline.hasExpired())
            std::this_thread::sleep_for(1ms);
        return job.use_count() == 1;
    }
};

void tst_KeyStoreJob::answerReachesDone()
{
    std::promise<std::pair<QByteArray, bool>> answer;
    const auto caller = std::this_thread::get_id();
    const auto before = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point deadline;
    const auto job = KeyStoreJob::start(
        5s,
        [&deadline](const UserKeyStore::Call &call) {
            deadline = call.deadline();
            return QByteArray("opened");
        },
        [&answer, caller](const QByteArray &opened) {
            answer.set_value({ opened, std::this_thread::get_id() != caller });
        });
    auto got = answer.get_future();
    QVERIFY(got.wait_for(30s) == std::future_status::ready);
    const auto [opened, onItsOwnThread] = got.get();
    QCOMPARE(opened, QByteArray("opened"));
    QVERIFY(onItsOwnThread);
    QVERIFY(deadline >= before + 5s && deadline <= std::chrono::steady_clock::now() + 5s);
    QVERIFY(ended(job));
}

void tst_KeyStoreJob::cancelledJobDropsItsAnswer()
{
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::atomic<bool> sawCancel { false };
    std::atomic<bool> delivered { false };
    const auto job = KeyStoreJob::start(
        10min,
        [started, &sawCancel](const UserKeyStore::Call &call) {
            started.wait();
            sawCancel = call.isCancelled();
            return QByteArray("too late");
        },
        [&delivered](const QByteArray &) { delivered = true; });
    job->cancel();
    go.set_value();
    QVERIFY(ended(job));
    QVERIFY(sawCancel);
    QVERIFY(!delivered);
    job->cancel(); // harmless once more
}

void tst_KeyStoreJob::cancelRacesTheAnswer()
{
    // As the dialog does when it closes while the answer comes: after cancel() returns, done has
    // either run to its end or never runs.
    for (int round = 0; round < 200; ++round) {
        auto state = std::make_shared<std::atomic<int>>(0); // 1 in done, 2 done ended
        const auto job = KeyStoreJob::start(
            1min, [](const UserKeyStore::Call &) { return QByteArray("x"); },
            [state](const QByteArray &) {
                *state = 1;
                std::this_thread::yield();
                *state = 2;
            });
        job->cancel();
        const int seen = *state;
        QVERIFY2(seen == 0 || seen == 2, "done was still running after cancel() returned");
        QVERIFY(ended(job));
        if (seen == 0)
            QCOMPARE(state->load(), 0);
    }
}

QTEST_GUILESS_MAIN(tst_KeyStoreJob)
#include "tst_keystorejob.moc"
