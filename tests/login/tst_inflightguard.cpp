#include "InFlightGuard.h"
#include "LoginSession.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class tst_InFlightGuard : public QObject
{
    Q_OBJECT

private slots:
    void oneClaimWinsAmongConcurrentClaims();
    void releaseFromAnotherThreadFreesIt();
    void claimFailsForTheHolderToo();
    void sessionStartsEmptyAndFree();
};

void tst_InFlightGuard::oneClaimWinsAmongConcurrentClaims()
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    InFlightGuard guard;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready { 0 };
        std::atomic<int> winners { 0 };
        std::vector<std::thread> claimers;
        for (int i = 0; i < kThreads; ++i) {
            claimers.emplace_back([&] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) { }
                if (guard.TryLock())
                    winners.fetch_add(1);
            });
        }
        for (std::thread &t : claimers)
            t.join();
        QCOMPARE(winners.load(), 1);
        guard.Unlock();
    }
}

void tst_InFlightGuard::releaseFromAnotherThreadFreesIt()
{
    InFlightGuard guard;
    QVERIFY(guard.TryLock());
    std::thread releaser([&] { guard.Unlock(); });
    releaser.join();
    QVERIFY(guard.TryLock());
    // And the other way round: taken elsewhere, released here. Qt Test's checks belong to the
    // test's own thread: the other thread only reports what it saw.
    guard.Unlock();
    bool taken = false;
    std::thread taker([&] { taken = guard.TryLock(); });
    taker.join();
    QVERIFY(taken);
    QVERIFY(!guard.TryLock());
    guard.Unlock();
    QVERIFY(guard.TryLock());
}

void tst_InFlightGuard::claimFailsForTheHolderToo()
{
    InFlightGuard guard;
    QVERIFY(guard.TryLock());
    QVERIFY(!guard.TryLock());
    QVERIFY(!guard.TryLock());
    guard.Unlock();
    QVERIFY(guard.TryLock());
}

void tst_InFlightGuard::sessionStartsEmptyAndFree()
{
    LoginSession &session = LoginSession::instance();
    QCOMPARE(&session, &LoginSession::instance());
    QVERIFY(session.m_strAccount.isEmpty());
    QVERIFY(session.m_strPassword.isEmpty());
    QVERIFY(session.m_strCompany.isEmpty());
    QVERIFY(session.m_inFlight.TryLock());
    session.m_inFlight.Unlock();
}

QTEST_GUILESS_MAIN(tst_InFlightGuard)
#include "tst_inflightguard.moc"
