#include "ChildProgram.h"
#include "IsolatedSession.h"
#include "ScriptedPeer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The program ends within a second of the quit (70-80 ms measured in the plain build). The
// sanitizer builds are the exception: their interception slows the browser engine's shutdown
// (about 1.4 s measured under ThreadSanitizer, and over a second under AddressSanitizer while
// other engine tests run), so there this test checks for races, memory errors and an end, and
// the plain run of the same test checks the second.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kQuitBoundMs = 5000;
#else
constexpr int kQuitBoundMs = 1000;
#endif

} // namespace

// Quitting the login dialog while the login service has the request and never answers: the
// program ends at once, cleanly, with the worker still waiting on the service. In the
// ThreadSanitizer build this also shows that the worker touches nothing of the dialog,
// LoginSession or the portal buffer while they go away.
class tst_LoginQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitDuringLogin_data();
    void quitDuringLogin();
};

void tst_LoginQuit::quitDuringLogin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("dropAfterQuit");
    QTest::newRow("quit button") << QStringLiteral("button") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
    QTest::newRow("window closed") << QStringLiteral("close") << false;
    // The worker's call ends while the program goes down: it must still keep its hands off.
    QTest::newRow("quit button, then the service drops the connection")
        << QStringLiteral("button") << true;
}

void tst_LoginQuit::quitDuringLogin()
{
    QFETCH(QString, how);
    QFETCH(bool, dropAfterQuit);
    IsolatedSession userDirs;
    QVERIFY(userDirs.isValid());
    userDirs.enter();
    auto peer = std::make_unique<ScriptedPeer>(ScriptedPeer::silent());

    // The program finds data.dat beside itself: a copy of its own in a folder of the test's.
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QString program = programDir.filePath(QStringLiteral("Quorvel"));
    QVERIFY(QFile::copy(
        QCoreApplication::applicationDirPath() + QStringLiteral("/login_quit_probe"), program));

    ChildProgram child;
    QProcess &probe = child.process();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_LOGIN_HOST"),
                       QString::fromLatin1(peer->hostSetting()));
    probe.setProcessEnvironment(environment);
    QString error;
    QVERIFY2(child.start(program, { how }, &error), qPrintable(error));

    const bool requested = peer->waitForRequests(1, 60000);
    QVERIFY2(requested, probe.readAllStandardError().constData());

    QElapsedTimer sinceQuit;
    sinceQuit.start();
    probe.write("quit\n");
    probe.waitForBytesWritten();
    if (dropAfterQuit) {
        QCOMPARE(peer->requests().size(), 1);
        peer.reset();
    }
    const bool ended = probe.waitForFinished(kQuitBoundMs);
    const qint64 elapsed = sinceQuit.elapsed();
    if (!ended) {
        probe.kill();
        probe.waitForFinished();
    }
    const QByteArray errors = probe.readAllStandardError();
    QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the quit").arg(elapsed)));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    const bool clean = !errors.contains("Sanitizer") && !errors.contains("runtime error");
    // The test's own message is cut at a kilobyte, before any sanitizer report: give it whole.
    if (!clean)
        std::fwrite(errors.constData(), 1, size_t(errors.size()), stderr);
    QVERIFY2(clean, "the program's report is printed above");
    QCOMPARE(probe.exitCode(), 0);
    if (peer)
        QCOMPARE(peer->requests().size(), 1);
    // Nothing was remembered: the box was unticked.
    QCOMPARE(QFileInfo(programDir.filePath(QStringLiteral("data.dat"))).size(), 0);
}

QTEST_GUILESS_MAIN(tst_LoginQuit)
#include "tst_loginquit.moc"
