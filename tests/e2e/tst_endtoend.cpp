#include "ChildProgram.h"
#include "DemoPortal.h"
#include "XClient.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <optional>

// The whole program as a user meets it: the built Quorvel started from its folder on a real X
// server, the demo portal as login service and web site, and the user's clicks and keys sent
// through the X server. Nothing of the program is replaced.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    // In this order: the second start needs the account remembered by the login before it.
    void wrongPasswordKeepsTheDialog();
    void loginOpensThePortalMaximised();
    void secondStartHasTheFieldsFilled_data();
    void secondStartHasTheFieldsFilled();
    void silentSessionBusStillShowsTheDialog();
    // Only with QUORVEL_KEYRING_MODE=locked (a registration of its own).
    void lockedKeyringNeverHoldsTheLogin();

private:
    bool startQuorvel(const QStringList &environment = {});
    std::optional<XClient::Window> waitForLoginDialog();
    std::optional<XClient::Window> windowTitled(const QString &title);
    bool waitForKeys(xcb_window_t window);
    bool clickAt(const XClient::Window &window, QPoint position);
    bool typeCredentials(const XClient::Window &dialog, const QString &password);
    bool xdotool(const QStringList &arguments);
    bool enterUntilLoginAsked(qsizetype mark);
    void verifyPortalOpened(xcb_window_t dialog, qsizetype mark, xcb_window_t *portalWindow);
    void closeAndVerifyExit(xcb_window_t window);
    void verifyCleanExit();
    const char *failure(const char *what);
    void screenshot(const QString &name);

    std::unique_ptr<XClient> m_display;
    DemoPortal m_portal;
    QTemporaryDir m_programDir;
    std::unique_ptr<ChildProgram> m_quorvel;
    QByteArray m_failure;
};

namespace {

constexpr char DemoAccount[] = "demo";
constexpr char DemoPassword[] = "demo1234";

// Bounds for each step, wide enough for the sanitizer build on a busy machine.
constexpr int DialogTimeoutMs = 60000; // program start to the login dialog
constexpr int ReplyTimeoutMs = 30000; // Enter to the service's answer on screen
constexpr int PortalTimeoutMs = 90000; // login to the portal page painted
constexpr int ExitTimeoutMs = 60000; // closing to the last process gone

// Where a user clicks in the login dialog: the middle of each control.
constexpr QPoint AccountField(124, 214);
constexpr QPoint PasswordField(319, 214);
constexpr QPoint RememberBox(486, 212);

// The first sanitizer report in a program's output, empty if none.
QByteArray sanitizerReport(const QByteArray &text)
{
    for (const char *marker :
         { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:" }) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0)
            return text.mid(qMax<qsizetype>(0, text.lastIndexOf('\n', at) + 1), 4000);
    }
    return {};
}

template<typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

void tst_EndToEnd::initTestCase()
{
    // A home, a session bus and a keyring of the test's own: the remembered password's key
    // must not land in (or come from) the desktop of whoever runs the suite.
    QVERIFY2(qEnvironmentVariableIsSet("QUORVEL_KEYRING_SESSION"),
             "run under tests/login/keyring-session.sh");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
             "run with an X server of its own (tests/support/x-server.sh)");
    m_display = std::make_unique<XClient>();
    QVERIFY2(m_display->isConnected(), "cannot connect to the X server");

    const QString binDir = qEnvironmentVariable("QUORVEL_BIN_DIR");
    QVERIFY2(!binDir.isEmpty(), "QUORVEL_BIN_DIR is not set");

    // The program keeps data.dat beside itself: a copy of the built folder, so that the run
    // neither reads nor overwrites the one of the build tree.
    QVERIFY(m_programDir.isValid());
    QVERIFY(QDir(m_programDir.path()).mkpath(QStringLiteral("Res")));
    for (const char *file : { "Quorvel", "libPellwardDLL.so", "libQuorvelBrowser.so",
                              "libQuorvelKeyStore.so", "Res/LoginBG.bmp", "error" }) {
        const QString name = QString::fromLatin1(file);
        QVERIFY2(QFile::copy(binDir + u'/' + name, m_programDir.filePath(name)), file);
    }

    QString error;
    QVERIFY2(m_portal.start(binDir + QStringLiteral("/quorvel-demo-portal"), 30000, &error),
             qPrintable(error));
}

void tst_EndToEnd::cleanup()
{
    if (QTest::currentTestFailed()) {
        screenshot(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentTestFunction()));
        if (m_quorvel)
            qWarning().noquote() << "Quorvel's output:\n" << QString::fromUtf8(m_quorvel->output());
    }
    m_quorvel.reset(); // kills whatever of it still runs
}

void tst_EndToEnd::cleanupTestCase()
{
    QString error;
    QVERIFY2(m_portal.stop(10000, &error), qPrintable(error));
}

// environment: "NAME=value" entries added to the user's.
bool tst_EndToEnd::startQuorvel(const QStringList &extraEnvironment)
{
    // The environment of a user's session on X, with the two host settings at the demo portal.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QUORVEL_LOGIN_HOST"),
                       QString::fromLatin1(m_portal.hostSetting()));
    environment.insert(QStringLiteral("QUORVEL_PORTAL_HOST"),
                       QString::fromLatin1(m_portal.hostSetting()));
    for (const QString &entry : extraEnvironment)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    m_quorvel = std::make_unique<ChildProgram>();
    m_quorvel->process().setProcessChannelMode(QProcess::MergedChannels);
    m_quorvel->process().setWorkingDirectory(m_programDir.path());
    m_quorvel->process().setProcessEnvironment(environment);
    QString error;
    if (!m_quorvel->start(m_programDir.filePath(QStringLiteral("Quorvel")), {}, &error, 10000)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

// The program's one window, ready for typing.
std::optional<XClient::Window> tst_EndToEnd::waitForLoginDialog()
{
    std::optional<XClient::Window> dialog;
    waitFor(
        [&] {
            const QList<XClient::Window> windows = m_display->viewableWindows(m_quorvel->pid());
            if (windows.size() == 1 && m_display->receivesKeys(windows.first().id))
                dialog = windows.first();
            return dialog || !m_quorvel->isRunning();
        },
        DialogTimeoutMs);
    return dialog;
}

std::optional<XClient::Window> tst_EndToEnd::windowTitled(const QString &title)
{
    for (const XClient::Window &window : m_display->viewableWindows(m_quorvel->pid())) {
        if (window.title == title)
            return window;
    }
    return std::nullopt;
}

bool tst_EndToEnd::waitForKeys(xcb_window_t window)
{
    return waitFor([&] { return m_display->receivesKeys(window); }, ReplyTimeoutMs);
}

bool tst_EndToEnd::clickAt(const XClient::Window &window, QPoint position)
{
    const QPoint onScreen = window.geometry.topLeft() + position;
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QString::number(onScreen.x()), QString::number(onScreen.y()),
                     QStringLiteral("click"), QStringLiteral("1") });
}

// The demo account and the given password, each typed into its field after a click on it.
bool tst_EndToEnd::typeCredentials(const XClient::Window &dialog, const QString &password)
{
    return clickAt(dialog, AccountField)
        && xdotool({ QStringLiteral("type"), QString::fromLatin1(DemoAccount) })
        && clickAt(dialog, PasswordField) && xdotool({ QStringLiteral("type"), password });
}

bool tst_EndToEnd::xdotool(const QStringList &arguments)
{
    QString error;
    if (!XClient::xdotool(arguments, &error, 15000)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}

// Enter until the login service is asked: while a remembered password is still on its way from
// the key store, Enter only shows the dialog's length prompt.
bool tst_EndToEnd::enterUntilLoginAsked(qsizetype mark)
{
    return waitFor(
        [&] {
            if (!m_portal.logins(mark).isEmpty())
                return true;
            xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
            QTest::qWait(500);
            return !m_portal.logins(mark).isEmpty();
        },
        ReplyTimeoutMs);
}

// After a login with the demo account: the dialog has gone, the portal window is up maximised
// and shows the portal home page, asked for with the client's version.
void tst_EndToEnd::verifyPortalOpened(xcb_window_t dialog, qsizetype mark,
                                      xcb_window_t *portalWindow)
{
    QVERIFY2(waitFor([&] { return !m_portal.logins(mark).isEmpty(); }, ReplyTimeoutMs),
             failure("the login service was never asked"));
    QCOMPARE(m_portal.logins(mark).first().detail, QByteArray("account=demo reply=portal"));

    std::optional<XClient::Window> frame;
    QVERIFY2(waitFor(
                 [&] {
                     frame = windowTitled(QStringLiteral("Corvantis"));
                     return (frame && !m_display->isViewable(dialog)) || !m_quorvel->isRunning();
                 },
                 PortalTimeoutMs),
             failure("no window \"Corvantis\" in place of the login dialog"));
    QVERIFY2(frame && !m_display->isViewable(dialog),
             failure("the program ended instead of opening the portal"));
    QCOMPARE(m_display->viewableWindows(m_quorvel->pid()).size(), 1);
    const QStringList state = m_display->netWmState(frame->id);
    QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
                 && state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")),
             qPrintable(QStringLiteral("not shown maximised; _NET_WM_STATE: ") + state.join(u' ')));
    // One Enter, one login.
    QCOMPARE(m_portal.logins(mark).size(), 1);

    QVERIFY2(waitFor([&] { return !m_portal.portalPages(mark).isEmpty(); }, PortalTimeoutMs),
             failure("the portal page was never requested"));
    const DemoPortal::Request page = m_portal.portalPages(mark).first();
    const QUrlQuery query(QUrl::fromEncoded(QByteArray("http://portal" + page.target)));
    QCOMPARE(query.queryItemValue(QStringLiteral("ver")), QStringLiteral("430"));
    QVERIFY(!query.queryItemValue(QStringLiteral("ticket")).isEmpty());
    QCOMPARE(page.status, 200);
    // The login's ticket opened the demo account's session.
    QCOMPARE(page.detail, QByteArray("account=demo session=new"));

    // The page painted: between the toolbar and the status bar the window shows far more than
    // the one or two colours of an empty or unpainted view.
    const QRect pageArea = QRect(QPoint(0, 0), frame->geometry.size()).adjusted(0, 40, 0, -40);
    int colours = 0;
    QVERIFY2(
        waitFor([&] { return (colours = m_display->distinctColours(frame->id, pageArea)) > 32; },
                PortalTimeoutMs),
        failure(qPrintable(
            QStringLiteral("the portal page was not painted (%1 colours)").arg(colours))));
    QString name = QStringLiteral("portal-") + QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += u'-' + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    screenshot(name);
    *portalWindow = frame->id;
}

// Closing the window as a window manager's close button does ends the program cleanly.
void tst_EndToEnd::closeAndVerifyExit(xcb_window_t window)
{
    m_display->closeWindow(window);
    verifyCleanExit();
}

void tst_EndToEnd::verifyCleanExit()
{
    QVERIFY2(m_quorvel->waitForExit(ExitTimeoutMs), failure("the program did not end"));
    QVERIFY2(!m_quorvel->crashed(), failure("the program crashed"));
    const QByteArray report = sanitizerReport(m_quorvel->output());
    QVERIFY2(report.isEmpty(), report.constData());
    QCOMPARE(m_quorvel->exitCode(), 0);
    QVERIFY2(m_quorvel->waitForGroupEnd(ExitTimeoutMs),
             QByteArray("processes left behind: " + m_quorvel->liveGroupMembers().join(", "))
                 .constData());
}

// A failure message with what the program shows and what the portal was asked.
const char *tst_EndToEnd::failure(const char *what)
{
    QByteArray &text = m_failure;
    text = QByteArray(what) + "\nwindows of the program:";
    if (m_quorvel) {
        for (const XClient::Window &window : m_display->viewableWindows(m_quorvel->pid())) {
            const QRect &g = window.geometry;
            text += QStringLiteral("\n  0x%1 \"%2\" %3x%4+%5+%6")
                        .arg(window.id, 0, 16)
                        .arg(window.title)
                        .arg(g.width())
                        .arg(g.height())
                        .arg(g.x())
                        .arg(g.y())
                        .toUtf8();
        }
        text += "\nprogram " + QByteArray(m_quorvel->isRunning() ? "running" : "ended");
    }
    text += "\ndemo portal:\n" + m_portal.output();
    return text.constData();
}

// For a person to look at: into $QUORVEL_E2E_SCREENSHOTS when set, and always when a test
// failed (into the working directory).
void tst_EndToEnd::screenshot(const QString &name)
{
    QString folder = qEnvironmentVariable("QUORVEL_E2E_SCREENSHOTS");
    if (folder.isEmpty() && !QTest::currentTestFailed())
        return;
    if (folder.isEmpty())
        folder = QDir::currentPath();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (ChildProgram::run(QStringLiteral("import"),
                          { QStringLiteral("-window"), QStringLiteral("root"), file }, 30000)
            .exitCode
        == 0)
        qInfo().noquote() << "screenshot:" << file;
}

void tst_EndToEnd::wrongPasswordKeepsTheDialog()
{
    const qsizetype mark = m_portal.requests().size();
    QVERIFY(startQuorvel());
    const std::optional<XClient::Window> dialog = waitForLoginDialog();
    QVERIFY2(dialog, failure("no login dialog taking key presses"));

    QVERIFY(typeCredentials(*dialog, QStringLiteral("not-the-password")));
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    // The credentials message, modal to the dialog, which stays.
    std::optional<XClient::Window> message;
    QVERIFY2(
        waitFor([&] { return (message = windowTitled(QStringLiteral("信息提示"))).has_value(); },
                ReplyTimeoutMs),
        failure("no message box \"信息提示\""));
    QCOMPARE(message->transientFor, dialog->id);
    QVERIFY2(m_display->isViewable(dialog->id), failure("the login dialog closed"));
    // The portal logs a login once its answer is out, so the message may come first.
    QVERIFY2(waitFor([&] { return !m_portal.logins(mark).isEmpty(); }, ReplyTimeoutMs),
             failure("the portal logged no login"));
    const QList<DemoPortal::Request> logins = m_portal.logins(mark);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().detail, QByteArray("account=demo reply=0"));
    screenshot(QStringLiteral("wrong-password"));

    // Enter dismisses the message; the dialog is back, still unanswered.
    QVERIFY2(waitForKeys(message->id), failure("key presses do not reach the message box"));
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    QVERIFY2(waitFor([&] { return !m_display->isViewable(message->id); }, ReplyTimeoutMs),
             failure("the message box stayed after Enter"));
    QVERIFY2(m_display->isViewable(dialog->id),
             failure("the login dialog closed with the message"));
    QVERIFY2(waitForKeys(dialog->id), failure("key presses do not reach the login dialog again"));

    // Escape quits: the program ends without a portal window, having asked only once.
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    verifyCleanExit();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_portal.logins(mark).size(), 1);
    QVERIFY(m_portal.portalPages(mark).isEmpty());
}

void tst_EndToEnd::loginOpensThePortalMaximised()
{
    const qsizetype mark = m_portal.requests().size();
    QVERIFY(startQuorvel());
    const std::optional<XClient::Window> dialog = waitForLoginDialog();
    QVERIFY2(dialog, failure("no login dialog taking key presses"));

    QVERIFY(typeCredentials(*dialog, QString::fromLatin1(DemoPassword)));
    QVERIFY(clickAt(*dialog, RememberBox));
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    xcb_window_t portalWindow = XCB_WINDOW_NONE;
    verifyPortalOpened(dialog->id, mark, &portalWindow);
    if (QTest::currentTestFailed())
        return;

    // Remembered, but not in the clear; written once the key store has sealed the password.
    QFile remembered(m_programDir.filePath(QStringLiteral("data.dat")));
    QVERIFY2(waitFor([&] { return remembered.exists(); }, ReplyTimeoutMs),
             "data.dat was not written");
    QVERIFY(remembered.open(QIODevice::ReadOnly));
    const QByteArray content = remembered.readAll();
    QVERIFY(content.startsWith(DemoAccount));
    QVERIFY2(!content.contains(DemoPassword), "data.dat holds the password in the clear");

    closeAndVerifyExit(portalWindow);
}

// Each row starts the program again with the fields filled; the second on an X server without
// OpenGL for the program (as some remote and VNC servers are): the portal composites in software.
void tst_EndToEnd::secondStartHasTheFieldsFilled_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("OpenGL") << QStringList();
    QTest::newRow("no OpenGL") << QStringList { QStringLiteral("QT_XCB_GL_INTEGRATION=none") };
}

void tst_EndToEnd::secondStartHasTheFieldsFilled()
{
    QFETCH(QStringList, environment);
    QVERIFY2(QFile::exists(m_programDir.filePath(QStringLiteral("data.dat"))),
             "nothing remembered: loginOpensThePortalMaximised runs first");
    const qsizetype mark = m_portal.requests().size();
    QVERIFY(startQuorvel(environment));
    const std::optional<XClient::Window> dialog = waitForLoginDialog();
    QVERIFY2(dialog, failure("no login dialog taking key presses"));

    screenshot(QStringLiteral("remembered-")
               + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    // Enter alone: only an account and password both filled in, and right, get the portal.
    QVERIFY2(enterUntilLoginAsked(mark), failure("the remembered password never came"));
    xcb_window_t portalWindow = XCB_WINDOW_NONE;
    verifyPortalOpened(dialog->id, mark, &portalWindow);
    if (QTest::currentTestFailed())
        return;
    closeAndVerifyExit(portalWindow);
    // With OpenGL or without, nothing of Qt's on standard error. The engine's one line about its
    // sandbox (off for the superuser) and the log lines of the engine's own Chromium, which has
    // its say at times as it shuts down ("[pid:tid:time:LEVEL:file(line)] ..."), aside.
    const QRegularExpression chromiumLog(QStringLiteral("^\\[\\d+:\\d+:[^\\]]*\\] "));
    QStringList qtLines;
    for (const QString &line :
         QString::fromUtf8(m_quorvel->output()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line != QLatin1String("Sandboxing disabled by user.")
            && !chromiumLog.match(line).hasMatch())
            qtLines << line;
    }
    QVERIFY2(qtLines.isEmpty(), qPrintable(qtLines.join(u'\n')));
}

// A session bus that takes connections and never answers (as a hung bus does): the program
// runs as if there were none, and the dialog comes up at once instead of after the bus
// library's 25-second time-out at its first window.
void tst_EndToEnd::silentSessionBusStillShowsTheDialog()
{
    QTemporaryDir busDir;
    QLocalServer silentBus;
    QVERIFY(silentBus.listen(busDir.filePath(QStringLiteral("bus"))));
    QVERIFY(startQuorvel(
        { QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=") + silentBus.fullServerName() }));
    QDeadlineTimer shown(15000);
    const std::optional<XClient::Window> dialog = waitForLoginDialog();
    QVERIFY2(dialog && !shown.hasExpired(),
             failure("no login dialog taking key presses while the bus is silent"));
    QVERIFY(silentBus.hasPendingConnections());
    screenshot(QStringLiteral("silent-bus"));
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    verifyCleanExit();
}

void tst_EndToEnd::lockedKeyringNeverHoldsTheLogin()
{
    if (qgetenv("QUORVEL_KEYRING_MODE") != "locked")
        QSKIP(
            "needs a locked keyring whose unlock prompt nobody answers (QUORVEL_KEYRING_MODE=locked)");
    // What the keyring's prompter has been asked to show (keyring-session.sh keeps its log).
    auto prompterCalls = [] {
        QFile log(qEnvironmentVariable("XDG_RUNTIME_DIR")
                  + QStringLiteral("/org.gnome.keyring.SystemPrompter.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };

    // Remembered by an older version, the password in clear. Once the service has accepted the
    // login, sealing it asks the locked keyring to unlock; the portal opens all the same.
    const QString dataPath = m_programDir.filePath(QStringLiteral("data.dat"));
    const QByteArray remembered = QByteArray(DemoAccount) + "\r\n" + DemoPassword;
    QFile data(dataPath);
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(remembered);
    data.close();

    const qsizetype mark = m_portal.requests().size();
    QVERIFY(startQuorvel());
    const std::optional<XClient::Window> dialog = waitForLoginDialog();
    QVERIFY2(dialog, failure("no login dialog taking key presses"));
    QVERIFY(!prompterCalls().contains("BeginPrompting"));
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));

    // The unlock prompt goes up and stays, and the login goes on: the portal opens.
    xcb_window_t portalWindow = XCB_WINDOW_NONE;
    verifyPortalOpened(dialog->id, mark, &portalWindow);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitFor([&] { return prompterCalls().contains("BeginPrompting"); }, ReplyTimeoutMs),
             failure("the keyring was never asked to unlock"));
    QVERIFY2(!prompterCalls().contains("StopPrompting"),
             "the program waited for the keyring's prompt");
    // The account is written at once; the password in clear is gone from the file.
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray(DemoAccount).append("\r\n"));
    data.close();
    screenshot(QStringLiteral("locked-keyring-portal"));

    // Ending while the sealing still waits for the prompt does not wait for it, and keeps the
    // account; the password of that login is not kept.
    closeAndVerifyExit(portalWindow);
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray(DemoAccount).append("\r\n"));
}

QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
