#include "CredentialsFile.h"
#include "FuzzSeeds.h"
#include "KeyStoreCalls.h"
#include "PasswordProtection.h"
#include "IsolatedSession.h"

#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

// "data.dat": files on disk against what is read, and writes against the bytes on disk.
// The password key is kept in a key file of the test's own.
class tst_CredentialsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void read_data();
    void read();
    void unopenableFile_data();
    void unopenableFile();
    void write_data();
    void write();
    void clearPasswordIsWrittenBackSealed();
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();
    void symlinkIsReplacedNotWrittenThrough();
    void concurrentWritesLeaveOneWholeFile();
    void rememberWritesTheAccountThenTheSealedPassword();
    void laterRequestWins();
    void withoutProtectionOnlyTheAccountIsWritten();

private:
    QString filePath(const QString &name) const { return m_files.filePath(name); }
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // What the dialog shows: the file read, and a sealed password opened with this user's keys.
    static std::optional<RememberedCredentials> readAndOpen(const QString &path)
    {
        auto read = ReadCredentialsFile(path);
        if (read && !read->sealedPassword.isEmpty()
            && !KeyStoreCalls::unprotect(read->sealedPassword, &read->password))
            read->password = "<not opened>";
        return read;
    }
    static bool write(const QString &path, bool remember, const QByteArray &account,
                      const QByteArray &password)
    {
        return WriteCredentialsFile(path, remember, account,
                                    remember ? KeyStoreCalls::protect(password) : QByteArray());
    }
    // data.dat and whatever a write left beside it.
    QStringList folderEntries() const
    {
        return QDir(m_files.path())
            .entryList({ QStringLiteral("data.dat*") },
                       QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    static void put(const QString &path, const QByteArray &content)
    {
        keepFuzzSeed("credentials", content);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    IsolatedSession m_dirs;
    QTemporaryDir m_files;
};

void tst_CredentialsFile::initTestCase()
{
    QVERIFY(m_dirs.isValid());
    m_dirs.enter();
    QVERIFY(m_files.isValid());
}

void tst_CredentialsFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");

    const QByteArray sealed = KeyStoreCalls::protect("Secret-Passw0rd").toBase64();
    QVERIFY(sealed.size() > 18);
    const QByteArray sealedGbk = KeyStoreCalls::protect("\xC3\xDC\xC2\xEB").toBase64();
    const QByteArray sealedEmpty = KeyStoreCalls::protect(QByteArray()).toBase64();
    QByteArray damaged = QByteArray::fromBase64(sealed);
    damaged[damaged.size() / 2] = char(damaged.at(damaged.size() / 2) ^ 0x40);
    UserKey otherUser;
    QVERIFY(otherUser.generate());
    const QByteArray foreign = PasswordProtection::seal("Secret-Passw0rd", otherUser).toBase64();
    // What another platform's data protection leaves: base64 of bytes no key here opens.
    const QByteArray otherPlatform =
        "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAAq3Jm5pRV0k6ObYQZWl1jUgAAAAACAAAA"
        "AAAQZgAAAAEAACAAAAAiIRJDXKN8rLnsC4nSeZQY";

    QTest::newRow("abc without a line end")
        << QByteArray("abc") << QByteArray("abc") << QByteArray();
    QTest::newRow("account line only")
        << QByteArray("abc\r\n") << QByteArray("abc") << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("clear password")
        << QByteArray("demo01\r\npass123") << QByteArray("demo01") << QByteArray("pass123");
    QTest::newRow("clear password of one byte")
        << QByteArray("demo01\r\nx") << QByteArray("demo01") << QByteArray("x");
    QTest::newRow("clear password of 18 bytes")
        << QByteArray("demo01\r\nabcdefghijklmnopqr") << QByteArray("demo01")
        << QByteArray("abcdefghijklmnopqr");
    QTest::newRow("clear password that is base64")
        << QByteArray("demo01\r\nQUJDREVGR0hJSktM") << QByteArray("demo01")
        << QByteArray("QUJDREVGR0hJSktM");
    QTest::newRow("clear GBK password")
        << QByteArray("\xD5\xCB\xBA\xC5\r\n\xC3\xDC\xC2\xEB") << QByteArray("\xD5\xCB\xBA\xC5")
        << QByteArray("\xC3\xDC\xC2\xEB");
    QTest::newRow("line end after the password")
        << QByteArray("demo01\r\npass123\r\n") << QByteArray("demo01") << QByteArray("pass123");
    QTest::newRow("LF-only lines")
        << QByteArray("demo01\npass123\n") << QByteArray("demo01") << QByteArray("pass123");
    QTest::newRow("lone CR stays in the line")
        << QByteArray("de\rmo\r\npa\rss") << QByteArray("de\rmo") << QByteArray("pa\rss");
    QTest::newRow("a third line is ignored") << QByteArray("demo01\r\npass123\r\nmore\r\n")
                                             << QByteArray("demo01") << QByteArray("pass123");
    QTest::newRow("empty first line")
        << QByteArray("\r\npass123") << QByteArray() << QByteArray("pass123");
    QTest::newRow("empty second line")
        << QByteArray("demo01\r\n\r\n") << QByteArray("demo01") << QByteArray();
    QTest::newRow("very long first line") << QByteArray(100000, 'a') + "\r\npass123"
                                          << QByteArray(100000, 'a') << QByteArray("pass123");
    QTest::newRow("sealed password")
        << "demo01\r\n" + sealed << QByteArray("demo01") << QByteArray("Secret-Passw0rd");
    QTest::newRow("sealed password, LF-only") << "demo01\n" + sealed
            + "\n" << QByteArray("demo01") << QByteArray("Secret-Passw0rd");
    QTest::newRow("sealed GBK password")
        << "demo01\r\n" + sealedGbk << QByteArray("demo01") << QByteArray("\xC3\xDC\xC2\xEB");
    QTest::newRow("sealed empty password")
        << "demo01\r\n" + sealedEmpty << QByteArray("demo01") << QByteArray();
    QTest::newRow("sealed password with a changed byte")
        << "demo01\r\n" + damaged.toBase64() << QByteArray("demo01") << QByteArray("<not opened>");
    QTest::newRow("sealed password cut short")
        << "demo01\r\n" + sealed.left(sealed.size() - 4) << QByteArray("demo01")
        << QByteArray("<not opened>");
    QTest::newRow("sealed by another user's key")
        << "demo01\r\n" + foreign << QByteArray("demo01") << QByteArray("<not opened>");
    QTest::newRow("protected on another platform")
        << "demo01\r\n" + otherPlatform << QByteArray("demo01") << QByteArray("<not opened>");
    QTest::newRow("19 bytes, not base64")
        << QByteArray("demo01\r\nabc!efghijklmnopqrs") << QByteArray("demo01") << QByteArray();
    QTest::newRow("base64 of too few bytes") << "demo01\r\n" + QByteArray(20, 'z').toBase64()
                                             << QByteArray("demo01") << QByteArray("<not opened>");
}

void tst_CredentialsFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    const QString path = filePath(QStringLiteral("data.dat"));
    put(path, content);
    const auto read = readAndOpen(path);
    QVERIFY(read.has_value());
    QCOMPARE(read->account, account);
    QCOMPARE(read->password, password);
    // Only the key store opens a sealed password; reading never does.
    const auto plain = ReadCredentialsFile(path);
    QVERIFY(plain->password.isEmpty() || plain->password == password);
}

void tst_CredentialsFile::unopenableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("missing.dat");
    QTest::newRow("a folder") << QStringLiteral("folder.dat");
    QTest::newRow("in a missing folder") << QStringLiteral("nowhere/data.dat");
}

void tst_CredentialsFile::unopenableFile()
{
    QFETCH(QString, name);
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("folder.dat")));
    QVERIFY(!ReadCredentialsFile(filePath(name)).has_value());
}

void tst_CredentialsFile::write_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");

    QTest::newRow("unticked") << false << QByteArray("demo01") << QByteArray("Secret-Passw0rd");
    QTest::newRow("ticked") << true << QByteArray("demo01") << QByteArray("Secret-Passw0rd");
    QTest::newRow("ticked, one-byte password") << true << QByteArray("demo01") << QByteArray("x");
    QTest::newRow("ticked, empty password") << true << QByteArray("demo01") << QByteArray();
    QTest::newRow("ticked, 18-byte password")
        << true << QByteArray("demo01") << QByteArray("abcdefghijklmnopqr");
    QTest::newRow("ticked, GBK") << true << QByteArray("\xD5\xCB\xBA\xC5")
                                 << QByteArray("\xC3\xDC\xC2\xEB");
    QTest::newRow("ticked, password is its own base64")
        << true << QByteArray("demo01") << QByteArray("QUJD");
}

void tst_CredentialsFile::write()
{
    QFETCH(bool, remember);
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    const QString path = filePath(QStringLiteral("data.dat"));
    put(path, "old-account\r\nold-password");

    QVERIFY(write(path, remember, account, password));
    QCOMPARE(folderEntries(), QStringList { QStringLiteral("data.dat") });
    const QByteArray bytes = contentOf(path);
    if (!remember) {
        QCOMPARE(bytes.size(), 0);
        QCOMPARE(QFileInfo(path).size(), 0);
        const auto read = readAndOpen(path);
        QVERIFY(read.has_value());
        QVERIFY(read->account.isEmpty());
        return;
    }
    QVERIFY(bytes.startsWith(QByteArray(account + "\r\n")));
    const QByteArray sealed = bytes.mid(account.size() + 2);
    QVERIFY(sealed.size() > 18);
    QVERIFY(!sealed.contains('\r') && !sealed.contains('\n'));
    QCOMPARE(QByteArray::fromBase64(sealed).toBase64(), sealed); // plain base64, padded
    // Only a text of some length can be looked for: a byte or two turn up in any base64.
    if (password.size() >= 6)
        QVERIFY(!bytes.mid(account.size()).contains(password));

    const auto read = readAndOpen(path);
    QVERIFY(read.has_value());
    QCOMPARE(read->account, account);
    QCOMPARE(read->password, password);
}

void tst_CredentialsFile::clearPasswordIsWrittenBackSealed()
{
    const QString path = filePath(QStringLiteral("legacy.dat"));
    put(path, "demo01\r\nold-clear-pw");
    const auto legacy = ReadCredentialsFile(path);
    QVERIFY(legacy.has_value());
    QCOMPARE(legacy->password, QByteArray("old-clear-pw"));

    QVERIFY(write(path, true, legacy->account, legacy->password));
    QVERIFY(!contentOf(path).contains("old-clear-pw"));
    QVERIFY(contentOf(path).size() > int(qstrlen("demo01\r\n")) + 18);
    const auto again = readAndOpen(path);
    QVERIFY(again.has_value());
    QCOMPARE(again->account, QByteArray("demo01"));
    QCOMPARE(again->password, QByteArray("old-clear-pw"));
}

void tst_CredentialsFile::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("disk full while writing") << QStringLiteral("full");
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder");
    QTest::newRow("the folder is gone") << QStringLiteral("no folder");
}

void tst_CredentialsFile::failedWriteLeavesTheOldFile()
{
    QFETCH(QString, failure);
    QString path = filePath(QStringLiteral("data.dat"));
    const QByteArray old = "old-account\r\n" + KeyStoreCalls::protect("old-password").toBase64();
    put(path, old);
    const QByteArray sealed = KeyStoreCalls::protect("Secret-Passw0rd");
    bool written = true;
    if (failure == QLatin1String("full")) {
        // The file system takes the first bytes, then refuses the rest.
        rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 10;
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        written = WriteCredentialsFile(path, true, "new-account", sealed);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::signal(SIGXFSZ, savedSignal);
    } else if (failure == QLatin1String("folder")) {
        path = filePath(QStringLiteral("busy.dat"));
        QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("busy.dat/inside")));
        written = WriteCredentialsFile(path, true, "new-account", sealed);
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(m_files.path()).rmpath(QStringLiteral("busy.dat/inside")));
    } else {
        written = WriteCredentialsFile(filePath(QStringLiteral("nowhere/data.dat")), true,
                                       "new-account", sealed);
        QVERIFY(!QFileInfo::exists(filePath(QStringLiteral("nowhere"))));
    }
    QVERIFY(!written);
    QCOMPARE(contentOf(filePath(QStringLiteral("data.dat"))), old);
    // Nothing half-written is left behind.
    QCOMPARE(folderEntries(), QStringList { QStringLiteral("data.dat") });
}

void tst_CredentialsFile::symlinkIsReplacedNotWrittenThrough()
{
    const QString path = filePath(QStringLiteral("data.dat"));
    const QString target = filePath(QStringLiteral("precious.txt"));
    put(target, "not ours");
    QFile::remove(path);
    QVERIFY(QFile::link(target, path));
    QVERIFY(write(path, true, "demo01", "Secret-Passw0rd"));
    QCOMPARE(contentOf(target), QByteArray("not ours"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readAndOpen(path)->password, QByteArray("Secret-Passw0rd"));
}

void tst_CredentialsFile::concurrentWritesLeaveOneWholeFile()
{
    // Two instances saving at once, and a third reading all the while: every read finds the
    // one or the other file whole.
    const QString path = filePath(QStringLiteral("data.dat"));
    const QByteArray sealedA = KeyStoreCalls::protect("password-of-alice");
    const QByteArray sealedB = KeyStoreCalls::protect("password-of-bob");
    const QByteArray fileA = "alice\r\n" + sealedA.toBase64();
    const QByteArray fileB = "bob-the-second-account\r\n" + sealedB.toBase64();
    put(path, fileA);
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    auto saver = [&](const QByteArray &account, const QByteArray &sealed) {
        for (int i = 0; i < 300; ++i)
            WriteCredentialsFile(path, true, account, sealed);
    };
    std::thread reader([&] {
        while (!stop) {
            const QByteArray seen = contentOf(path);
            if (seen != fileA && seen != fileB)
                ++torn;
        }
    });
    std::thread alice(saver, QByteArray("alice"), sealedA);
    std::thread bob(saver, QByteArray("bob-the-second-account"), sealedB);
    alice.join();
    bob.join();
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
    QCOMPARE(folderEntries(), QStringList { QStringLiteral("data.dat") });
}

void tst_CredentialsFile::rememberWritesTheAccountThenTheSealedPassword()
{
    // The account line replaces the old content at once; the sealed password follows in a second
    // whole write once the key store has sealed it.
    const QString path = filePath(QStringLiteral("data.dat"));
    put(path, "old\r\nold");
    RememberCredentials(path, true, "demo01", "Secret-Passw0rd", KeyStoreCalls::kLimit);
    QCOMPARE(contentOf(path), QByteArray("demo01\r\n"));
    QTRY_VERIFY(contentOf(path).size() > 30);
    QCOMPARE(readAndOpen(path)->password, QByteArray("Secret-Passw0rd"));

    // Unticked: emptied at once, no key store asked.
    RememberCredentials(path, false, "demo01", "Secret-Passw0rd", KeyStoreCalls::kLimit);
    QCOMPARE(contentOf(path), QByteArray());
}

void tst_CredentialsFile::laterRequestWins()
{
    // However the sealing threads run, the last request made is what the file keeps.
    const QString path = filePath(QStringLiteral("data.dat"));
    for (int round = 0; round < 5; ++round) {
        RememberCredentials(path, true, "first", "password-1", KeyStoreCalls::kLimit);
        RememberCredentials(path, true, "second", "password-2", KeyStoreCalls::kLimit);
        RememberCredentials(path, false, "third", "password-3", KeyStoreCalls::kLimit);
        QCOMPARE(contentOf(path), QByteArray());
        RememberCredentials(path, true, "fourth", "password-4", KeyStoreCalls::kLimit);
        QTRY_VERIFY(contentOf(path).startsWith("fourth\r\n"));
        QTest::qWait(100);
        QCOMPARE(readAndOpen(path)->account, QByteArray("fourth"));
    }
}

void tst_CredentialsFile::withoutProtectionOnlyTheAccountIsWritten()
{
    // No key can be kept: the data home is a plain file.
    const QString blocker = filePath(QStringLiteral("blocker"));
    put(blocker, QByteArray());
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    const QString path = filePath(QStringLiteral("unprotected.dat"));
    put(path, "old\r\nold");
    RememberCredentials(path, true, "demo01", "Secret-Passw0rd", KeyStoreCalls::kLimit);
    QTRY_COMPARE(contentOf(path), QByteArray("demo01\r\n"));
    qputenv("XDG_DATA_HOME", savedDataHome);

    const auto read = readAndOpen(path);
    QVERIFY(read.has_value());
    QCOMPARE(read->account, QByteArray("demo01"));
    QVERIFY(read->password.isEmpty());
}

QTEST_GUILESS_MAIN(tst_CredentialsFile)
#include "tst_credentialsfile.moc"
