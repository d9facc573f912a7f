#include "PasswordProtection.h"
#include "PrivateUserDirs.h"
#include "UserKeyStore.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

// The key file that keeps this user's key where no Secret Service answers.
class TestUserKeyStoreKeyFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findingCreatesNothing();
    void createdOnceForThisUserOnly_data();
    void createdOnceForThisUserOnly();
    void missingFoldersAreCreatedPrivate();
    void homeIsUsedWithoutAbsoluteDataHome_data();
    void homeIsUsedWithoutAbsoluteDataHome();
    void unsafeKeyFileIsRefused_data();
    void unsafeKeyFileIsRefused();
    void symlinkedFolderIsRefused();
    void anotherUsersKeyCannotUnseal();
    void deadBusFallsBackToKeyFile();
    void busWithoutSecretServiceFallsBackToKeyFile();
    void noStoreMeansNoProtection();

private:
    static QByteArray keyBytes(const UserKey &key)
    {
        return QByteArray(reinterpret_cast<const char *>(key.data()), UserKey::Size);
    }
    static int modeOf(const QString &path)
    {
        struct stat st;
        if (lstat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return st.st_mode & 07777;
    }

    std::unique_ptr<PrivateUserDirs> m_dirs;
    mode_t m_umask = 0;
};

void TestUserKeyStoreKeyFile::init()
{
    m_dirs = std::make_unique<PrivateUserDirs>();
    QVERIFY(m_dirs->isValid());
    m_umask = umask(022);
}

void TestUserKeyStoreKeyFile::cleanup()
{
    umask(m_umask);
    m_dirs.reset();
}

void TestUserKeyStoreKeyFile::findingCreatesNothing()
{
    UserKey key;
    QVERIFY(!UserKeyStore::findKey(&key));
    QVERIFY(!QFileInfo::exists(m_dirs->dataHome()));

    QByteArray clear = "kept";
    QVERIFY(!PasswordProtection::unprotect(QByteArray(64, 'x'), &clear));
    QVERIFY(clear.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dirs->dataHome()));
}

void TestUserKeyStoreKeyFile::createdOnceForThisUserOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0000;
    QTest::newRow("umask 022") << 0022;
    QTest::newRow("umask 077") << 0077;
    QTest::newRow("umask 277 takes the owner's write bit") << 0277;
    QTest::newRow("umask 777") << 0777;
}

void TestUserKeyStoreKeyFile::createdOnceForThisUserOnly()
{
    QFETCH(int, mask);
    umask(mode_t(mask));

    UserKey created;
    QVERIFY(UserKeyStore::findOrCreateKey(&created));
    QCOMPARE(modeOf(m_dirs->keyFilePath()), 0600);
    QCOMPARE(modeOf(m_dirs->dataHome() + QStringLiteral("/quorvel")), 0700);
    QFile file(m_dirs->keyFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), keyBytes(created));
    QVERIFY(created != UserKey());

    UserKey found;
    QVERIFY(UserKeyStore::findKey(&found));
    QVERIFY(found == created);
    UserKey again;
    QVERIFY(UserKeyStore::findOrCreateKey(&again));
    QVERIFY(again == created);

    // Nothing else is left in the folder, no temporary file of the creation.
    QCOMPARE(QDir(m_dirs->dataHome() + QStringLiteral("/quorvel"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{ QStringLiteral("credentials.key") });
}

void TestUserKeyStoreKeyFile::missingFoldersAreCreatedPrivate()
{
    const QString nested = m_dirs->path(QStringLiteral("deep/er/data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(nested));
    umask(0);
    UserKey key;
    QVERIFY(UserKeyStore::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("deep"))), 0700);
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("deep/er"))), 0700);
    QCOMPARE(modeOf(nested), 0700);
    QCOMPARE(modeOf(nested + QStringLiteral("/quorvel/credentials.key")), 0600);
}

void TestUserKeyStoreKeyFile::homeIsUsedWithoutAbsoluteDataHome_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::newRow("unset") << true << QByteArray();
    QTest::newRow("empty") << false << QByteArray();
    QTest::newRow("relative path is ignored") << false << QByteArray("relative/data");
}

void TestUserKeyStoreKeyFile::homeIsUsedWithoutAbsoluteDataHome()
{
    QFETCH(bool, unset);
    QFETCH(QByteArray, dataHome);
    if (unset)
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    UserKey key;
    QVERIFY(UserKeyStore::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("home/.local/share/quorvel/credentials.key"))), 0600);
    QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
}

void TestUserKeyStoreKeyFile::unsafeKeyFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic link to a key") << QStringLiteral("symlink");
    QTest::newRow("dangling symbolic link") << QStringLiteral("dangling");
    QTest::newRow("readable by others") << QStringLiteral("mode 0644");
    QTest::newRow("readable by the group") << QStringLiteral("mode 0640");
    QTest::newRow("damaged: too short") << QStringLiteral("short");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a named pipe") << QStringLiteral("fifo");
}

void TestUserKeyStoreKeyFile::unsafeKeyFileIsRefused()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(m_dirs->dataHome() + QStringLiteral("/quorvel")));
    const QString keyPath = m_dirs->keyFilePath();
    const QString target = m_dirs->path(QStringLiteral("elsewhere.key"));
    const QByteArray planted(int(UserKey::Size), 'k');
    auto plant = [&](const QString &path, int mode, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    };
    if (kind == QLatin1String("symlink")) {
        plant(target, 0600, planted);
        QVERIFY(QFile::link(target, keyPath));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(target, keyPath));
    } else if (kind == QLatin1String("mode 0644")) {
        plant(keyPath, 0644, planted);
    } else if (kind == QLatin1String("mode 0640")) {
        plant(keyPath, 0640, planted);
    } else if (kind == QLatin1String("short")) {
        plant(keyPath, 0600, planted.left(16));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(keyPath));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(keyPath).constData(), 0600), 0);
    }

    UserKey key;
    QVERIFY(!UserKeyStore::findKey(&key));
    QVERIFY(!UserKeyStore::findOrCreateKey(&key));
    QVERIFY(PasswordProtection::protect("secret-pw").isEmpty());

    // What was there is left as it was; a link's target is neither read into use nor created.
    if (kind == QLatin1String("dangling")) {
        QVERIFY(!QFileInfo::exists(target));
    } else if (kind == QLatin1String("symlink")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), planted);
    }
}

void TestUserKeyStoreKeyFile::symlinkedFolderIsRefused()
{
    // A folder elsewhere holding a perfectly good key, linked in as the key's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->path(QStringLiteral("other"))));
    UserKey other;
    QVERIFY(UserKeyStore::findOrCreateKey(&other));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->dataHome()));
    QVERIFY(QDir().mkpath(m_dirs->dataHome()));
    QVERIFY(QFile::link(m_dirs->path(QStringLiteral("other/quorvel")),
                        m_dirs->dataHome() + QStringLiteral("/quorvel")));

    UserKey key;
    QVERIFY(!UserKeyStore::findKey(&key));
    QVERIFY(!UserKeyStore::findOrCreateKey(&key));
}

void TestUserKeyStoreKeyFile::anotherUsersKeyCannotUnseal()
{
    const QByteArray clear = "pass-of-alice";
    const QByteArray sealed = PasswordProtection::protect(clear);
    QVERIFY(!sealed.isEmpty());
    QByteArray opened;
    QVERIFY(PasswordProtection::unprotect(sealed, &opened));
    QCOMPARE(opened, clear);

    // Bob has his own data home, and so his own key.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->path(QStringLiteral("bob"))));
    QVERIFY(!PasswordProtection::unprotect(sealed, &opened));
    QVERIFY(opened.isEmpty());
    QVERIFY(!PasswordProtection::protect("pass-of-bob").isEmpty());
    QVERIFY(!PasswordProtection::unprotect(sealed, &opened));
    QVERIFY(opened.isEmpty());
}

void TestUserKeyStoreKeyFile::deadBusFallsBackToKeyFile()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            "unix:path=" + QFile::encodeName(m_dirs->path(QStringLiteral("run/no-such-bus"))));
    UserKey key;
    QVERIFY(UserKeyStore::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->keyFilePath()), 0600);
}

void TestUserKeyStoreKeyFile::busWithoutSecretServiceFallsBackToKeyFile()
{
    // A private bus from which no service can be started.
    const QString config = m_dirs->path(QStringLiteral("bus.conf"));
    QFile configFile(config);
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type>"
                     "<listen>unix:path=" + QFile::encodeName(m_dirs->path(QStringLiteral("run/bus")))
                     + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
    configFile.close();
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              { QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config,
                QStringLiteral("--print-address=1") });
    QVERIFY2(bus.waitForStarted(), "dbus-daemon is missing");
    QVERIFY(bus.waitForReadyRead(10000));
    QVERIFY(bus.readLine().startsWith("unix:"));

    // Found through $XDG_RUNTIME_DIR/bus, as a systemd user session announces it.
    UserKey key;
    QVERIFY(UserKeyStore::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->keyFilePath()), 0600);

    bus.terminate();
    QVERIFY(bus.waitForFinished(10000));
}

void TestUserKeyStoreKeyFile::noStoreMeansNoProtection()
{
    // Data home is a plain file: no folder, and so no key, can be made there.
    const QString blocker = m_dirs->path(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    UserKey key;
    QVERIFY(!UserKeyStore::findOrCreateKey(&key));
    QVERIFY(PasswordProtection::protect("secret-pw").isEmpty());
}

QTEST_GUILESS_MAIN(TestUserKeyStoreKeyFile)
#include "tst_userkeystore_keyfile.moc"
