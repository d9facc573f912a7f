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
    // First: gnome-keyring asks its prompter again only once the open prompt has gone.
    void lockedKeyringIsAskedToUnlockAndKeepsOneKey();
    void sealingEndsByItsDeadline();
    void cancellingEndsAWaitAtOnce();
    void openingGetsOnWithTheKeyFile();
    void accountKeptWhileSealingWaits();

private:
    static bool prompting() { return qgetenv("QUORVEL_KEYRING_MODE") == "prompting"; }
    static bool locked() { return qgetenv("QUORVEL_KEYRING_MODE") == "locked"; }
    // The prompts gnome-keyring asked the (never answering) prompter for so far.
    static int promptsAsked()
    {
        QFile log(qEnvironmentVariable("XDG_RUNTIME_DIR")
                  + QStringLiteral("/org.gnome.keyring.SystemPrompter.log"));
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("BeginPrompting")) : -1;
    }
    // How many items the login keyring holds: its file keeps the count in clear, locked or not.
    static int loginKeyringItems()
    {
        QFile file(qEnvironmentVariable("XDG_DATA_HOME")
                   + QStringLiteral("/keyrings/login.keyring"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QDataStream in(&file);
        in.skipRawData(16 + 4); // the magic bytes, the version, crypto and hash kinds
        quint32 nameLength = 0;
        in >> nameLength;
        in.skipRawData(int(nameLength) + 8 + 8 + 4 + 4 + 4 + 8 + 16); // up to the item count
        quint32 items = 0;
        in >> items;
        return in.status() == QDataStream::Ok ? int(items) : -1;
    }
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

void tst_UserKeyStoreUnanswered::lockedKeyringIsAskedToUnlockAndKeepsOneKey()
{
    if (!locked())
        QSKIP("the locked keyring's case");
    // Opening asks the desktop to unlock the keyring (its prompt is never answered here): a
    // locked keyring shows no items, and "none" is not taken for an answer.
    const int before = promptsAsked();
    QVERIFY(before >= 0);
    auto found = std::async(std::launch::async, [] {
        const UserKeyStore::Call call(3s);
        return UserKeyStore::findKeys(call);
    });
    QVERIFY2(ends(found), "opening waits for the unlock prompt");
    found.get();
    QVERIFY2(promptsAsked() > before, "no unlock was asked for");

    // Three logins while it stays locked: no key is added to it, and one key file serves all.
    QByteArray keyFile;
    for (int login = 0; login < 3; ++login) {
        auto sealed = std::async(std::launch::async, [] {
            const UserKeyStore::Call call(3s);
            return PasswordProtection::protect("Secret-Passw0rd", call);
        });
        QVERIFY2(ends(sealed), "sealing waits for the Secret Service");
        QVERIFY(!sealed.get().isEmpty());
        QFile file(keyFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (login == 0)
            keyFile = file.readAll();
        else
            QCOMPARE(file.readAll(), keyFile);
    }
    QCOMPARE(loginKeyringItems(), 1);
}

void tst_UserKeyStoreUnanswered::accountKeptWhileSealingWaits()
{
    // An accepted login while the keyring's prompt stays open: the account is in data.dat at
    // once, and stays there whatever the sealing does meanwhile, so that a quit keeps it.
    if (!prompting())
        QSKIP("the open prompt's case");
    // No key file yet: the key has to come from the keyring, whose prompt nobody answers.
    QFile::remove(keyFilePath());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.dat"));
    RememberCredentials(path, true, "demo01", "Secret-Passw0rd", 10min);
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    QCOMPARE(content(), QByteArray("demo01\r\n"));
    QTest::qWait(1000);
    QCOMPARE(content(), QByteArray("demo01\r\n"));
}

QTEST_GUILESS_MAIN(tst_UserKeyStoreUnanswered)
#include "tst_userkeystore_unanswered.moc"
