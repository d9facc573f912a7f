#include "ChildProgram.h"
#include "CredentialsFile.h"
#include "KeyStoreCalls.h"
#include "PasswordProtection.h"
#include "UserKeyStore.h"

#include <QtTest>

#include <chrono>
#include <csignal>
#include <thread>

// The key kept in a Secret Service: run with a private session bus and keyring of its own
// (keyring-session.sh).
class tst_UserKeyStoreSecretService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyIsKeptInTheKeyring();
    void credentialsRoundTrip();
    void keyMadeDuringAnOutageNeverHidesTheKeyringsKey_data();
    void keyMadeDuringAnOutageNeverHidesTheKeyringsKey();
    void slowKeyringIsWaitedFor();
    void removedKeyLeavesPasswordEmpty();

private:
    static QByteArray keyBytes(const UserKey &key)
    {
        return QByteArray(reinterpret_cast<const char *>(key.data()), UserKey::Size);
    }
    // The key as the keyring holds it, base64; empty when there is none.
    static QByteArray keyringEntry(const QString &command)
    {
        const ChildProgram::Ended tool = ChildProgram::run(
            QStringLiteral("secret-tool"),
            { command, QStringLiteral("xdg:schema"), QStringLiteral("org.quorvel.CredentialsKey"),
              QStringLiteral("usage"), QStringLiteral("data.dat") },
            30000);
        if (!tool.finished)
            return QByteArray("<secret-tool hangs>");
        return tool.out.trimmed();
    }
    static void signalKeyring(int signal)
    {
        QVERIFY(::kill(pid_t(qEnvironmentVariableIntValue("QUORVEL_KEYRING_PID")), signal) == 0);
    }
    QString keyFolder() const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/quorvel");
    }

    QTemporaryDir m_files;
};

void tst_UserKeyStoreSecretService::initTestCase()
{
    QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "run through keyring-session.sh");
    QVERIFY(qgetenv("XDG_DATA_HOME").startsWith('/'));
    QVERIFY(m_files.isValid());
}

void tst_UserKeyStoreSecretService::keyIsKeptInTheKeyring()
{
    UserKey key;
    QVERIFY(!KeyStoreCalls::findKey(&key));
    QVERIFY(keyringEntry(QStringLiteral("lookup")).isEmpty());

    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    QVERIFY(key != UserKey());
    QCOMPARE(keyringEntry(QStringLiteral("lookup")), keyBytes(key).toBase64());
    QVERIFY(!QFileInfo::exists(keyFolder()));

    UserKey found;
    QVERIFY(KeyStoreCalls::findKey(&found));
    QVERIFY(found == key);
    QVERIFY(KeyStoreCalls::findOrCreateKey(&found));
    QVERIFY(found == key);
}

void tst_UserKeyStoreSecretService::credentialsRoundTrip()
{
    const QString path = m_files.filePath(QStringLiteral("data.dat"));
    QVERIFY(WriteCredentialsFile(path, true, "demo01", KeyStoreCalls::protect("Secret-Passw0rd")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("demo01\r\n"));
    QVERIFY(bytes.size() > int(qstrlen("demo01\r\n")) + 18);
    QVERIFY(!bytes.contains("Secret-Passw0rd"));

    const auto read = ReadCredentialsFile(path);
    QVERIFY(read.has_value());
    QCOMPARE(read->account, QByteArray("demo01"));
    QByteArray opened;
    QVERIFY(KeyStoreCalls::unprotect(read->sealedPassword, &opened));
    QCOMPARE(opened, QByteArray("Secret-Passw0rd"));
    QVERIFY(!QFileInfo::exists(keyFolder()));
}

void tst_UserKeyStoreSecretService::keyMadeDuringAnOutageNeverHidesTheKeyringsKey_data()
{
    QTest::addColumn<QString>("outage");
    QTest::newRow("keyring daemon stopped") << QStringLiteral("stopped");
    QTest::newRow("session bus away") << QStringLiteral("no bus");
}

void tst_UserKeyStoreSecretService::keyMadeDuringAnOutageNeverHidesTheKeyringsKey()
{
    QFETCH(QString, outage);
    UserKey keyringKey;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&keyringKey));
    const QByteArray keyringEntryBefore = keyringEntry(QStringLiteral("lookup"));
    QCOMPARE(keyringEntryBefore, keyBytes(keyringKey).toBase64());
    const QByteArray sealedBefore = KeyStoreCalls::protect("password-before");

    // Sealing during the outage gets on with the key file at once; the keyring gets no new key.
    const QByteArray busAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (outage == QLatin1String("stopped"))
        signalKeyring(SIGSTOP);
    else
        qputenv(
            "DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=" + QFile::encodeName(m_files.filePath(QStringLiteral("gone")))));
    const QByteArray sealedDuring = KeyStoreCalls::protect("password-during");
    QByteArray opened;
    const bool openedDuring = KeyStoreCalls::unprotect(sealedDuring, &opened);
    if (outage == QLatin1String("stopped"))
        signalKeyring(SIGCONT);
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    QVERIFY(!sealedDuring.isEmpty());
    QVERIFY(openedDuring);
    QCOMPARE(opened, QByteArray("password-during"));
    QVERIFY(QFileInfo::exists(keyFolder() + QStringLiteral("/credentials.key")));

    // Once it is back, both passwords open: each with the key that sealed it.
    QVERIFY(KeyStoreCalls::unprotect(sealedBefore, &opened));
    QCOMPARE(opened, QByteArray("password-before"));
    QVERIFY(KeyStoreCalls::unprotect(sealedDuring, &opened));
    QCOMPARE(opened, QByteArray("password-during"));
    QCOMPARE(keyringEntry(QStringLiteral("lookup")), keyringEntryBefore);
    // New seals use the keyring's key again.
    UserKey sealing;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&sealing));
    QVERIFY(sealing == keyringKey);
}

void tst_UserKeyStoreSecretService::slowKeyringIsWaitedFor()
{
    // A keyring that answers late, but in time, still gives its key.
    const QByteArray sealed = KeyStoreCalls::protect("password-slow");
    QVERIFY(!sealed.isEmpty());
    QVERIFY(QFile::remove(keyFolder() + QStringLiteral("/credentials.key")));
    signalKeyring(SIGSTOP);
    std::thread resume([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid_t(qEnvironmentVariableIntValue("QUORVEL_KEYRING_PID")), SIGCONT);
    });
    QByteArray opened;
    const bool ok = KeyStoreCalls::unprotect(sealed, &opened);
    resume.join();
    QVERIFY(ok);
    QCOMPARE(opened, QByteArray("password-slow"));
}

void tst_UserKeyStoreSecretService::removedKeyLeavesPasswordEmpty()
{
    UserKey before;
    QVERIFY(KeyStoreCalls::findKey(&before));
    const QByteArray sealed = KeyStoreCalls::protect("Secret-Passw0rd");
    QVERIFY(!sealed.isEmpty());

    keyringEntry(QStringLiteral("clear"));
    QVERIFY(keyringEntry(QStringLiteral("lookup")).isEmpty());
    QByteArray opened = "stale";
    QVERIFY(!KeyStoreCalls::unprotect(sealed, &opened));
    QVERIFY(opened.isEmpty());

    // A new key takes its place at the next sealing (the keyring's, as no key file is left),
    // and it is not the old one.
    QVERIFY(!QFileInfo::exists(keyFolder() + QStringLiteral("/credentials.key")));
    UserKey after;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&after));
    QVERIFY(after != before);
    QVERIFY(!KeyStoreCalls::unprotect(sealed, &opened));
}

QTEST_GUILESS_MAIN(tst_UserKeyStoreSecretService)
#include "tst_userkeystore_secretservice.moc"
