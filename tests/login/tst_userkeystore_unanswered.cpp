#include "ChildProgram.h"
#include "CredentialsFile.h"
#include "KeyStoreCalls.h"
#include "PasswordProtection.h"
#include "UserKeyStore.h"

#include <QtTest>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

// A Secret Service that never gives an answer: one whose keyring prompt nobody answers
// (QUORVEL_KEYRING_MODE=prompting), or one that has hung (silent). Run with keyring-session.sh.
// The key store must end every call by its deadline or its cancellation, with the key file.
class tst_UserKeyStoreUnanswered : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sealingEndsByItsDeadline();
    void cancellingEndsAWaitAtOnce();
    void openingGetsOnWithTheKeyFile();

private:
    static bool prompting() { return qgetenv("QUORVEL_KEYRING_MODE") == "prompting"; }
    // Whether the keyring holds a key of ours; only a keyring that answers can be asked.
    static bool keyringHoldsAKey()
    {
        const ChildProgram::Ended tool = ChildProgram::run(
            QStringLiteral("secret-tool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("xdg:schema"),
              QStringLiteral("org.quorvel.CredentialsKey") },
            30000);
        return !tool.finished || !tool.out.trimmed().isEmpty();
    }
    static QString keyFilePath()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/quorvel/credentials.key");
    }
    // Waits for an answer a key-store call gives in the background; false if it hangs.
    template<typename T>
    static bool ends(std::future<T> &answer)
    {
        return answer.wait_for(60s) == std::future_status::ready;
    }
};

void tst_UserKeyStoreUnanswered::initTestCase()
{
    QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "run through keyring-session.sh");
    QVERIFY(!QFileInfo::exists(keyFilePath()));
}

void tst_UserKeyStoreUnanswered::sealingEndsByItsDeadline()
{
    // With a few seconds given, the password is sealed all the same, with a new key file; the
    // keyring that did not answer in time keeps no key.
    auto sealed = std::async(std::launch::async, [] {
        const UserKeyStore::Call call(3s);
        return PasswordProtection::protect("Secret-Passw0rd", call);
    });
    QVERIFY2(ends(sealed), "sealing waits for the Secret Service");
    QVERIFY(!sealed.get().isEmpty());
    QVERIFY(QFileInfo::exists(keyFilePath()));
    if (prompting())
        QVERIFY(!keyringHoldsAKey());
}

void tst_UserKeyStoreUnanswered::cancellingEndsAWaitAtOnce()
{
    QVERIFY(QFile::remove(keyFilePath()));
    UserKeyStore::Call call(10min);
    auto sealed =
        std::async(std::launch::async, [&call] { return PasswordProtection::protect("pw", call); });
    QTest::qWait(500);
    QVERIFY2(sealed.wait_for(0s) != std::future_status::ready || !prompting(),
             "the prompt was not waited for");
    call.cancel();
    QVERIFY2(ends(sealed), "a cancelled call goes on waiting");
    QVERIFY(!sealed.get().isEmpty());
    QVERIFY(QFileInfo::exists(keyFilePath()));
}

void tst_UserKeyStoreUnanswered::openingGetsOnWithTheKeyFile()
{
    // What the dialog does at start: the password sealed with the key file still opens.
    const QByteArray sealed = KeyStoreCalls::protect("Secret-Passw0rd");
    QVERIFY(!sealed.isEmpty());
    std::promise<QByteArray> promise;
    auto opened = promise.get_future();
    const auto job = OpenRememberedPassword(
        sealed, 30s, [&promise](const QByteArray &password) { promise.set_value(password); });
    QVERIFY2(ends(opened), "opening waits for the Secret Service");
    QCOMPARE(opened.get(), QByteArray("Secret-Passw0rd"));
}

QTEST_GUILESS_MAIN(tst_UserKeyStoreUnanswered)
#include "tst_userkeystore_unanswered.moc"
