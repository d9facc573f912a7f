#include "ChildProgram.h"
#include "EngineHelpers.h"
#include "IsolatedSession.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <algorithm>

namespace {

using Report = QMap<QString, QString>;

const QString kUrl = QStringLiteral("http://127.0.0.1:8080/portal?ver=430");

QString probePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe");
}

// Whether any of the processes is still there, as a browser engine helper, after up to the time
// the engine's helpers take to notice that their program has gone.
bool anyHelperLeft(const QStringList &pids)
{
    QDeadlineTimer deadline(20000);
    for (;;) {
        const bool left = std::any_of(pids.begin(), pids.end(), isEngineHelper);
        if (!left || deadline.hasExpired())
            return left;
        QThread::msleep(20);
    }
}

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<none>");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// theApp's start-up, each case in a fresh process: the start-up_probe runs InitInstance with
// the login step and the template's classes replaced, and reports what it found.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loginSucceeds_data();
    void loginSucceeds();
    void anyOtherLoginEndingEndsQuietly_data();
    void anyOtherLoginEndingEndsQuietly();
    void commandLine_data();
    void commandLine();
    void unopenableFileEndsStartUp_data();
    void unopenableFileEndsStartUp();
    void browserEngineStartsWhileTheDialogIsUp();
    void quittingTheDialogStopsTheBrowserEngine();
    void browserEngineFailureShowsAfterTheLogin_data();
    void browserEngineFailureShowsAfterTheLogin();

private:
    Report runProbe(const QStringList &arguments, const QStringList &environment = {});
    QString profilePath() const;
    void seedProfile(const QStringList &files);
    QStringList profileRecentFiles() const;

    std::unique_ptr<IsolatedSession> m_session;
};

void tst_Startup::init()
{
    m_session = std::make_unique<IsolatedSession>();
    QVERIFY(m_session->isValid());
}

Report tst_Startup::runProbe(const QStringList &arguments, const QStringList &environment)
{
    QProcessEnvironment env = m_session->environment();
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    const ChildProgram::Ended probe =
        ChildProgram::run(probePath(), arguments, 120000, env, m_session->home());
    Report report;
    if (!probe.finished) {
        report.insert(QStringLiteral("failure"), QStringLiteral("timed out"));
        return report;
    }
    if (probe.crashed || probe.exitCode != 0) {
        report.insert(QStringLiteral("failure"),
                      QStringLiteral("exit %1: %2")
                          .arg(probe.exitCode)
                          .arg(QString::fromUtf8(probe.err.right(2000))));
        return report;
    }
    const QStringList lines =
        QString::fromUtf8(probe.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        report.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return report;
}

QString tst_Startup::profilePath() const
{
    return m_session->path(
        QStringLiteral("config/%1/Corvantis.conf").arg(fixedText(Strings::ProfileOrganization)));
}

void tst_Startup::seedProfile(const QStringList &files)
{
    QSettings profile(profilePath(), QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 0; i < files.size(); ++i)
        profile.setValue(QStringLiteral("File%1").arg(i + 1), files.at(i));
    profile.endGroup();
}

QStringList tst_Startup::profileRecentFiles() const
{
    QSettings profile(profilePath(), QSettings::IniFormat);
    QStringList files;
    profile.beginGroup(QStringLiteral("Recent File List"));
    for (int i = 1; i <= 4; ++i) {
        if (profile.contains(QStringLiteral("File%1").arg(i)))
            files << profile.value(QStringLiteral("File%1").arg(i)).toString();
    }
    return files;
}

void tst_Startup::loginSucceeds_data()
{
    QTest::addColumn<QString>("pellwardResult");
    QTest::newRow("PellwardSafe true") << QStringLiteral("1");
    QTest::newRow("PellwardSafe false changes nothing") << QStringLiteral("0");
}

void tst_Startup::loginSucceeds()
{
    QFETCH(QString, pellwardResult);
    const Report r = runProbe({},
                              { QStringLiteral("PROBE_LOGIN_RESULT=1"),
                                QStringLiteral("PROBE_PELLWARD=") + pellwardResult });
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    // Before the login: the program directory is known; the companion, the profile and the
    // template are not touched yet.
    QCOMPARE(r.value(QStringLiteral("login.portalUrlIsTheApps")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("login.appDir")),
             QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QCOMPARE(r.value(QStringLiteral("login.pellwardCalls")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("login.registryKey")), QString());
    QCOMPARE(r.value(QStringLiteral("login.template")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("login.mainWindow")), QStringLiteral("no"));

    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("loginCalls")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("pellwardCalls")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("messages")), QString());
    QCOMPARE(r.value(QStringLiteral("registryKey")), fixedText(Strings::ProfileOrganization));
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("visible")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("maximized")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("caption")), QStringLiteral("Corvantis"));
    QCOMPARE(r.value(QStringLiteral("visibleWindows")), QStringLiteral("1"));
    // The view's initial update ran once, after the login had filled the address.
    QCOMPARE(r.value(QStringLiteral("initialUpdates")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("portalUrlAtUpdate")), kUrl);
    QCOMPARE(r.value(QStringLiteral("windowIcon")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("writeToClosedPipe")), QStringLiteral("EPIPE"));
}

void tst_Startup::anyOtherLoginEndingEndsQuietly_data()
{
    QTest::addColumn<int>("loginResult");
    QTest::newRow("IDCANCEL") << IDCANCEL;
    QTest::newRow("0") << 0;
    QTest::newRow("-1, the dialog cannot be created") << -1;
    QTest::newRow("IDABORT") << IDABORT;
    QTest::newRow("another value") << 1124;
}

void tst_Startup::anyOtherLoginEndingEndsQuietly()
{
    QFETCH(int, loginResult);
    seedProfile({ QStringLiteral("/srv/a.txt"), QStringLiteral("/srv/b.txt") });
    const QByteArray before = fileDigest(profilePath());

    const Report r = runProbe({}, { QStringLiteral("PROBE_LOGIN_RESULT=%1").arg(loginResult) });
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("loginCalls")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("messages")), QString());
    QCOMPARE(r.value(QStringLiteral("pellwardCalls")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("visibleWindows")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("template")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("registryKey")), QString());
    QVERIFY(!r.contains(QStringLiteral("recentFiles")));
    QCOMPARE(r.value(QStringLiteral("initialUpdates")), QStringLiteral("0"));
    QCOMPARE(fileDigest(profilePath()), before);
}

void tst_Startup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file"); // created in the working folder; empty: none
    QTest::newRow("no argument") << QStringList() << QString();
    QTest::newRow("a switch only") << QStringList { QStringLiteral("-x") } << QString();
    QTest::newRow("a file name") << QStringList { QStringLiteral("notes.txt") }
                                 << QStringLiteral("notes.txt");
    QTest::newRow("a switch, then a file name")
        << QStringList { QStringLiteral("-x"), QStringLiteral("notes.txt") }
        << QStringLiteral("notes.txt");
}

void tst_Startup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QStringList earlier { QStringLiteral("/srv/1.txt"), QStringLiteral("/srv/2.txt"),
                                QStringLiteral("/srv/3.txt"), QStringLiteral("/srv/4.txt") };
    seedProfile(earlier);
    QString path;
    if (!file.isEmpty()) {
        path = QDir(m_session->home()).filePath(file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("nothing is read from it");
    }

    const Report r = runProbe(arguments);
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("messages")), QString());
    QCOMPARE(r.value(QStringLiteral("maximized")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("caption")), QStringLiteral("Corvantis"));
    QCOMPARE(r.value(QStringLiteral("initialUpdates")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("documentPath")), path);
    // An opened file goes first in the list of four, in the profile as well.
    const QStringList expected =
        path.isEmpty() ? earlier : QStringList { path } + earlier.mid(0, 3);
    QCOMPARE(r.value(QStringLiteral("recentFiles")), expected.join(QLatin1Char('|')));
    QCOMPARE(profileRecentFiles(), expected);
}

void tst_Startup::unopenableFileEndsStartUp_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("missing.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void tst_Startup::unopenableFileEndsStartUp()
{
    QFETCH(QString, name);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(m_session->home()).mkdir(name));
    seedProfile({ QStringLiteral("/srv/a.txt") });

    const Report r = runProbe({ name });
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("messages")),
             QStringLiteral("Corvantis:Failed to open document."));
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("visibleWindows")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("initialUpdates")), QStringLiteral("0"));
    QCOMPARE(profileRecentFiles(), QStringList { QStringLiteral("/srv/a.txt") });
}

void tst_Startup::browserEngineStartsWhileTheDialogIsUp()
{
    const Report r = runProbe({}, { QStringLiteral("PROBE_LOGIN_WINDOW=until-engine") });
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    // Nothing of the engine before the dialog is shown; its processes while the dialog is up.
    QCOMPARE(r.value(QStringLiteral("login.helpersBeforeShow")), QStringLiteral("0"));
    QVERIFY2(!r.value(QStringLiteral("login.engineHelpers")).isEmpty(),
             "the engine did not start while the dialog was up");
    QCOMPARE(r.value(QStringLiteral("login.messages")), QString());
    // The start-up under way is the one the browser step takes: the window comes up as ever.
    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("messages")), QString());
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("maximized")), QStringLiteral("yes"));
    QCOMPARE(r.value(QStringLiteral("initialUpdates")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("portalUrlAtUpdate")), kUrl);
}

void tst_Startup::quittingTheDialogStopsTheBrowserEngine()
{
    seedProfile({ QStringLiteral("/srv/a.txt") });
    const QByteArray before = fileDigest(profilePath());

    // The dialog is quit as soon as the engine's first processes are there, while its
    // start-up is still under way.
    const Report r = runProbe({},
                              { QStringLiteral("PROBE_LOGIN_WINDOW=until-engine"),
                                QStringLiteral("PROBE_LOGIN_RESULT=%1").arg(IDCANCEL) });
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    const QStringList helpers =
        r.value(QStringLiteral("login.engineHelpers")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVERIFY(!helpers.isEmpty());
    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("messages")), QString());
    QCOMPARE(r.value(QStringLiteral("pellwardCalls")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("template")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("no"));
    QCOMPARE(fileDigest(profilePath()), before);
    // The program ended normally (runProbe saw exit code 0), and took the engine with it.
    QVERIFY2(!anyHelperLeft(helpers), qPrintable(helpers.join(QLatin1Char(' '))));
}

void tst_Startup::browserEngineFailureShowsAfterTheLogin_data()
{
    QTest::addColumn<QString>("window"); // PROBE_LOGIN_WINDOW; empty: the dialog never shows
    QTest::addColumn<int>("loginResult");
    QTest::addColumn<QString>("messages");
    const QString failed = QStringLiteral("Corvantis:") + fixedText(Strings::OleInitFailed);
    QTest::newRow("failed while the dialog was up, then a login")
        << QStringLiteral("3000") << IDOK << failed;
    QTest::newRow("a login before the dialog showed") << QString() << IDOK << failed;
    QTest::newRow("failed while the dialog was up, then quit")
        << QStringLiteral("3000") << IDCANCEL << QString();
}

void tst_Startup::browserEngineFailureShowsAfterTheLogin()
{
    QFETCH(QString, window);
    QFETCH(int, loginResult);
    QFETCH(QString, messages);
    // A helper program that ends at once: the engine cannot bring up a page process.
    QStringList environment { QStringLiteral("QTWEBENGINEPROCESS_PATH=/bin/false"),
                              QStringLiteral("PROBE_LOGIN_RESULT=%1").arg(loginResult) };
    if (!window.isEmpty())
        environment << QStringLiteral("PROBE_LOGIN_WINDOW=") + window;
    const Report r = runProbe({}, environment);
    QVERIFY2(!r.contains(QStringLiteral("failure")),
             qPrintable(r.value(QStringLiteral("failure"))));

    // Nothing shows while the dialog is up; after a login, the browser step reports it and
    // start-up ends there.
    QCOMPARE(r.value(QStringLiteral("login.messages")), QString());
    QCOMPARE(r.value(QStringLiteral("messages")), messages);
    QCOMPARE(r.value(QStringLiteral("result")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("pellwardCalls")),
             QString::number(loginResult == IDOK ? 1 : 0));
    QCOMPARE(r.value(QStringLiteral("registryKey")), QString());
    QCOMPARE(r.value(QStringLiteral("template")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("mainWindow")), QStringLiteral("no"));
    QCOMPARE(r.value(QStringLiteral("visibleWindows")), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
