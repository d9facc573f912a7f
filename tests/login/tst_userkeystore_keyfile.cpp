#include "IsolatedSession.h"
#include "KeyStoreCalls.h"
#include "PasswordProtection.h"
#include "UserKeyStore.h"

#include <QtTest>

#include <cstdio>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

// The key file that keeps this user's key where no Secret Service answers.
class tst_UserKeyStoreKeyFile : public QObject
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
    void silentBusFallsBackToKeyFile();
    void busWithoutSecretServiceFallsBackToKeyFile();
    void noStoreMeansNoProtection();

private:
    // What the key store writes to stderr while the object lives.
    class StderrCapture
    {
    public:
        StderrCapture()
        {
            QVERIFY(m_file.open());
            std::fflush(stderr);
            m_saved = dup(2);
            dup2(m_file.handle(), 2);
        }
        ~StderrCapture() { restore(); }
        QByteArray take()
        {
            restore();
            QFile read(m_file.fileName());
            return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
        }

    private:
        void restore()
        {
            if (m_saved < 0)
                return;
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
        QTemporaryFile m_file;
        int m_saved = -1;
    };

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
    QString keyFilePath() const
    {
        return m_dirs->dataHome() + QStringLiteral("/quorvel/credentials.key");
    }

    std::unique_ptr<IsolatedSession> m_dirs;
    mode_t m_umask = 0;
};

void tst_UserKeyStoreKeyFile::init()
{
    m_dirs = std::make_unique<IsolatedSession>();
    QVERIFY(m_dirs->isValid());
    m_dirs->enter();
    m_umask = umask(022);
}

void tst_UserKeyStoreKeyFile::cleanup()
{
    umask(m_umask);
    m_dirs.reset();
}

void tst_UserKeyStoreKeyFile::findingCreatesNothing()
{
    UserKey key;
    QVERIFY(!KeyStoreCalls::findKey(&key));
    QVERIFY(!QFileInfo::exists(m_dirs->dataHome()));

    QByteArray clear = "kept";
    QVERIFY(!KeyStoreCalls::unprotect(QByteArray(64, 'x'), &clear));
    QVERIFY(clear.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dirs->dataHome()));
}

void tst_UserKeyStoreKeyFile::createdOnceForThisUserOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 000") << 0000;
    QTest::newRow("umask 022") << 0022;
    QTest::newRow("umask 077") << 0077;
    QTest::newRow("umask 277 takes the owner's write bit") << 0277;
    QTest::newRow("umask 777") << 0777;
}

void tst_UserKeyStoreKeyFile::createdOnceForThisUserOnly()
{
    QFETCH(int, mask);
    umask(mode_t(mask));

    UserKey created;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&created));
    QCOMPARE(modeOf(keyFilePath()), 0600);
    QCOMPARE(modeOf(m_dirs->dataHome() + QStringLiteral("/quorvel")), 0700);
    QFile file(keyFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), keyBytes(created));
    QVERIFY(created != UserKey());

    UserKey found;
    QVERIFY(KeyStoreCalls::findKey(&found));
    QVERIFY(found == created);
    UserKey again;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&again));
    QVERIFY(again == created);

    // Nothing else is left in the folder, no temporary file of the creation.
    QCOMPARE(QDir(m_dirs->dataHome() + QStringLiteral("/quorvel"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("credentials.key") });
}

void tst_UserKeyStoreKeyFile::missingFoldersAreCreatedPrivate()
{
    const QString nested = m_dirs->path(QStringLiteral("deep/er/data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(nested));
    umask(0);
    UserKey key;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("deep"))), 0700);
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("deep/er"))), 0700);
    QCOMPARE(modeOf(nested), 0700);
    QCOMPARE(modeOf(nested + QStringLiteral("/quorvel/credentials.key")), 0600);
}

void tst_UserKeyStoreKeyFile::homeIsUsedWithoutAbsoluteDataHome_data()
{
    QTest::addColumn<bool>("unset");
    QTest::addColumn<QByteArray>("dataHome");
    QTest::newRow("unset") << true << QByteArray();
    QTest::newRow("empty") << false << QByteArray();
    QTest::newRow("relative path is ignored") << false << QByteArray("relative/data");
}

void tst_UserKeyStoreKeyFile::homeIsUsedWithoutAbsoluteDataHome()
{
    QFETCH(bool, unset);
    QFETCH(QByteArray, dataHome);
    if (unset)
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    UserKey key;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    QCOMPARE(modeOf(m_dirs->path(QStringLiteral("home/.local/share/quorvel/credentials.key"))),
             0600);
    QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
}

void tst_UserKeyStoreKeyFile::unsafeKeyFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("symbolic link to a key")
        << QStringLiteral("symlink") << QStringLiteral("a symbolic link");
    QTest::newRow("dangling symbolic link")
        << QStringLiteral("dangling") << QStringLiteral("a symbolic link");
    QTest::newRow("readable by others")
        << QStringLiteral("mode 0644") << QStringLiteral("others may read");
    QTest::newRow("readable by the group")
        << QStringLiteral("mode 0640") << QStringLiteral("others may read");
    QTest::newRow("owned by another user")
        << QStringLiteral("owner") << QStringLiteral("another user");
    QTest::newRow("damaged: too short") << QStringLiteral("short") << QStringLiteral("damaged");
    QTest::newRow("damaged: empty") << QStringLiteral("empty") << QStringLiteral("damaged");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("not a plain file");
    QTest::newRow("a named pipe") << QStringLiteral("fifo") << QStringLiteral("not a plain file");
}

void tst_UserKeyStoreKeyFile::unsafeKeyFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(m_dirs->dataHome() + QStringLiteral("/quorvel")));
    const QString keyPath = keyFilePath();
    const QString asidePath = keyPath + QStringLiteral(".refused");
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
    } else if (kind == QLatin1String("owner")) {
        plant(keyPath, 0600, planted);
        if (chown(QFile::encodeName(keyPath).constData(), 65534, 65534) != 0)
            QSKIP("only root can give a file to another user");
    } else if (kind == QLatin1String("short")) {
        plant(keyPath, 0600, planted.left(16));
    } else if (kind == QLatin1String("empty")) {
        plant(keyPath, 0600, QByteArray());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(keyPath));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(keyPath).constData(), 0600), 0);
    }

    // Never read into use, and finding alone changes nothing.
    UserKey key;
    QVERIFY(!KeyStoreCalls::findKey(&key));
    QVERIFY(!QFileInfo::exists(asidePath) && !QFileInfo(asidePath).isSymLink());

    // Sealing sets it aside, says so once, and makes a new key in its place.
    StderrCapture stderrOutput;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    UserKey again;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&again));
    const QByteArray said = stderrOutput.take();
    QVERIFY(again == key);
    QCOMPARE(said.count('\n'), 1);
    QVERIFY2(said.contains(QFile::encodeName(keyPath))
                 && said.contains(QFile::encodeName(asidePath)) && said.contains(reason.toUtf8()),
             said.constData());
    QVERIFY(!said.contains(keyBytes(key).toBase64()) && !said.contains(planted));
    QCOMPARE(modeOf(keyPath), 0600);
    QFile fresh(keyPath);
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QCOMPARE(fresh.readAll(), keyBytes(key));
    QVERIFY(!KeyStoreCalls::protect("secret-pw").isEmpty());

    // What was there is kept as it was; a link's target is neither read into use nor created.
    const QFileInfo aside(asidePath);
    QVERIFY(aside.exists() || aside.isSymLink());
    if (kind == QLatin1String("dangling")) {
        QVERIFY(aside.isSymLink());
        QVERIFY(!QFileInfo::exists(target));
    } else if (kind == QLatin1String("symlink")) {
        QVERIFY(aside.isSymLink());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), planted);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(aside.isDir());
    }

    // A second refused file does not take the first one's place.
    QCOMPARE(chmod(QFile::encodeName(keyPath).constData(), 0644), 0);
    StderrCapture second;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&again));
    QVERIFY(again != key);
    QVERIFY(second.take().contains(QFile::encodeName(keyPath + QStringLiteral(".refused.2"))));
    QVERIFY(aside.exists() || aside.isSymLink());
}

void tst_UserKeyStoreKeyFile::symlinkedFolderIsRefused()
{
    // A folder elsewhere holding a perfectly good key, linked in as the key's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->path(QStringLiteral("other"))));
    UserKey other;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&other));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->dataHome()));
    QVERIFY(QDir().mkpath(m_dirs->dataHome()));
    QVERIFY(QFile::link(m_dirs->path(QStringLiteral("other/quorvel")),
                        m_dirs->dataHome() + QStringLiteral("/quorvel")));

    UserKey key;
    QVERIFY(!KeyStoreCalls::findKey(&key));
    QVERIFY(!KeyStoreCalls::findOrCreateKey(&key));
}

void tst_UserKeyStoreKeyFile::anotherUsersKeyCannotUnseal()
{
    const QByteArray clear = "pass-of-alice";
    const QByteArray sealed = KeyStoreCalls::protect(clear);
    QVERIFY(!sealed.isEmpty());
    QByteArray opened;
    QVERIFY(KeyStoreCalls::unprotect(sealed, &opened));
    QCOMPARE(opened, clear);

    // Bob has his own data home, and so his own key.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dirs->path(QStringLiteral("bob"))));
    QVERIFY(!KeyStoreCalls::unprotect(sealed, &opened));
    QVERIFY(opened.isEmpty());
    QVERIFY(!KeyStoreCalls::protect("pass-of-bob").isEmpty());
    QVERIFY(!KeyStoreCalls::unprotect(sealed, &opened));
    QVERIFY(opened.isEmpty());
}

void tst_UserKeyStoreKeyFile::deadBusFallsBackToKeyFile()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path="
                       + QFile::encodeName(m_dirs->path(QStringLiteral("run/no-such-bus")))));
    UserKey key;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    QCOMPARE(modeOf(keyFilePath()), 0600);
}

void tst_UserKeyStoreKeyFile::silentBusFallsBackToKeyFile()
{
    // A bus socket that takes connections and never says a word, where a session bus would be.
    const QByteArray socketPath = QFile::encodeName(m_dirs->path(QStringLiteral("run/bus")));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(socketPath.size() < int(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
    QCOMPARE(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(listen(listener, 16), 0);

    // Sealing and opening both get on with the key file; waiting for the bus would hang them.
    auto sealAndOpen = std::async(std::launch::async, [] {
        QByteArray opened;
        return KeyStoreCalls::unprotect(KeyStoreCalls::protect("secret-pw"), &opened)
            && opened == "secret-pw";
    });
    const bool ended = sealAndOpen.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    close(listener);
    QVERIFY2(ended, "the key store waits for a silent bus");
    QVERIFY(sealAndOpen.get());
    QCOMPARE(modeOf(keyFilePath()), 0600);
}

void tst_UserKeyStoreKeyFile::busWithoutSecretServiceFallsBackToKeyFile()
{
    // A private bus from which no service can be started.
    QString error;
    QVERIFY2(m_dirs->startBus(&error), qPrintable(error));

    // Found through $XDG_RUNTIME_DIR/bus, as a systemd user session announces it.
    UserKey key;
    QVERIFY(KeyStoreCalls::findOrCreateKey(&key));
    QCOMPARE(modeOf(keyFilePath()), 0600);
}

void tst_UserKeyStoreKeyFile::noStoreMeansNoProtection()
{
    // Data home is a plain file: no folder, and so no key, can be made there.
    const QString blocker = m_dirs->path(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    UserKey key;
    QVERIFY(!KeyStoreCalls::findOrCreateKey(&key));
    QVERIFY(KeyStoreCalls::protect("secret-pw").isEmpty());
}

QTEST_GUILESS_MAIN(tst_UserKeyStoreKeyFile)
#include "tst_userkeystore_keyfile.moc"
