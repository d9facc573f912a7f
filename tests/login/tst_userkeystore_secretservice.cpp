#include "CredentialsFile.h"
#include "KeyStoreCalls.h"
#include "PasswordProtection.h"
#include "UserKeyStore.h"

#include <QProcess>
#include <QtTest>

// The key kept in a Secret Service: run with a private session bus and keyring of its own
// (keyring-session.sh).
class TestUserKeyStoreSecretService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyIsKeptInTheKeyring();
    void credentialsRoundTrip();
    void removedKeyLeavesPasswordEmpty();

private:
    static QByteArray keyBytes(const UserKey &key)
    {
        return QByteArray(reinterpret_cast<const char *>(key.data()), UserKey::Size);
    }
    // The key as the keyring holds it, base64; empty when there is none.
    static QByteArray keyringEntry(const QString &command)
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"),
                   { command, QStringLiteral("xdg:schema"), QStringLiteral("org.quorvel.CredentialsKey"),
                     QStringLiteral("usage"), QStringLiteral("data.dat") });
        if (!tool.waitForFinished(30000))
            return QByteArray("<secret-tool hangs>");
        return tool.readAllStandardOutput().trimmed();
    }
    QString keyFolder() const { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/quorvel"); }

    QTemporaryDir m_files;
};

void TestUserKeyStoreSecretService::initTestCase()
{
    QVERIFY2(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty(), "run through keyring-session.sh");
    QVERIFY(qgetenv("XDG_DATA_HOME").startsWith('/'));
    QVERIFY(m_files.isValid());
}

void TestUserKeyStoreSecretService::keyIsKeptInTheKeyring()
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

void TestUserKeyStoreSecretService::credentialsRoundTrip()
{
    const QString path = m_files.filePath(QStringLiteral("data.dat"));
    WriteCredentialsFile(path, true, "demo01", "Secret-Passw0rd");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("demo01\r\n"));
    QVERIFY(bytes.size() > int(qstrlen("demo01\r\n")) + 18);
    QVERIFY(!bytes.contains("Secret-Passw0rd"));

    const auto read = ReadCredentialsFile(path);
    QVERIFY(read.has_value());
    QCOMPARE(read->account, QByteArray("demo01"));
    QCOMPARE(read->password, QByteArray("Secret-Passw0rd"));
    QVERIFY(!QFileInfo::exists(keyFolder()));
}

void TestUserKeyStoreSecretService::removedKeyLeavesPasswordEmpty()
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

    // A new key takes its place at the next sealing, and it is not the old one.
    UserKey after;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&after));
    QVERIFY(after != before);
    QVERIFY(!KeyStoreCalls::unprotect(sealed, &opened));
}

QTEST_GUILESS_MAIN(TestUserKeyStoreSecretService)
#include "tst_userkeystore_secretservice.moc"
