#include "BitmapButton.h"
#include "CLogin.h"
#include "CredentialsFile.h"
#include "FakeDesktopOpener.h"
#include "IsolatedSession.h"
#include "LoginSession.h"
#include "ModalAnswerer.h"
#include "MyOPCStatic.h"
#include "PasswordProtection.h"
#include "ReplyText.h"
#include "ResourceIds.h"
#include "ScriptedPeer.h"
#include "Strings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const QByteArray kSuccessReply = loginResultReply("http://portal.test/home?id=7&amp;ver=1");
const char kRewrittenAddress[] = "http://portal.test/home?id=7&ver=430";

// Records what the dialog hands to the user's browser.

bool guardIsFree()
{
    InFlightGuard &guard = LoginSession::instance().m_inFlight;
    if (!guard.TryLock())
        return false;
    guard.Unlock();
    return true;
}

} // namespace

// The login dialog as the user meets it, offscreen, against a scripted login service.
class tst_CLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void templateLayout();
    void backgroundReadAtEveryPaint();
    void sharpOnAScaledScreen();
    void startWithoutCredentialsFile();
    void startWithCredentialsFile_data();
    void startWithCredentialsFile();
    void promptsFollowTheFocus();
    void promptsFollowTheMouse();
    void loginRequest_data();
    void loginRequest();
    void quit_data();
    void quit();
    void requestWhileInFlightIsIgnored();
    void busyCursorUntilTheAnswer_data();
    void busyCursorUntilTheAnswer();
    void rememberedPasswordArrivesLater();
    void enterWaitsForTheRememberedPassword_data();
    void enterWaitsForTheRememberedPassword();
    void promptWhileLoggingIn();
    void promptTextsStandOutFromTheirBackground_data();
    void promptTextsStandOutFromTheirBackground();
    void rejectedInput_data();
    void rejectedInput();
    void credentialsFileWritten_data();
    void credentialsFileWritten();
    void installedProgramKeepsEachUsersFile();
    void successEndsWithIdOk();
    void failureShowsItsTextAndAllowsAnotherAttempt_data();
    void failureShowsItsTextAndAllowsAnotherAttempt();
    void keysThatDismissTheMessageDoNotAct();
    void webPages_data();
    void webPages();
    void unusablePortalHostOpensNothing();
    void webPageNotOpened();

private:
    void setProgramDirectory(const QString &path);
    QString dataPath() const { return m_programDir->filePath(QStringLiteral("data.dat")); }
    void writeDataFile(const QByteArray &bytes);
    QByteArray dataFile() const;
    // Shows the dialog as start-up does and waits until it is the active window.
    bool start(CLogin &dlg);
    void fill(CLogin &dlg, const QString &account, const QString &password);
    static QString prompt(CLogin &dlg)
    {
        return dlg.findChild<MyOPCStatic *>(QStringLiteral("prompt"))->text();
    }
    template<typename T>
    static T *control(CLogin &dlg, const char *name)
    {
        return dlg.findChild<T *>(QLatin1String(name));
    }
    // The worker's message box over the dialog, once it is up; null after timeoutMs.
    static QMessageBox *messageBox(CLogin &dlg, int timeoutMs = 10000);

    IsolatedSession m_userDirs;
    std::unique_ptr<QTemporaryDir> m_programDir;
    std::unique_ptr<ScriptedPeer> m_peer;
    FakeDesktopOpener m_browser;
    char m_portalUrl[500] = {};
    char m_appDir[256] = {}; // as the application keeps it
};

void tst_CLogin::initTestCase()
{
    QVERIFY(m_userDirs.isValid());
    m_userDirs.enter();
    qputenv("QUORVEL_PORTAL_HOST", "portal.test:8080");
    QVERIFY(m_browser.isValid());
}

void tst_CLogin::cleanupTestCase() { }

void tst_CLogin::init()
{
    m_programDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programDir->isValid());
    setProgramDirectory(m_programDir->path() + QLatin1Char('/'));
    // The background as the build ships it beside the program.
    QVERIFY(QDir(m_programDir->path()).mkpath(QStringLiteral("Res")));
    QVERIFY(
        QFile::copy(qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/Res/LoginBG.bmp"),
                    m_programDir->filePath(QStringLiteral("Res/LoginBG.bmp"))));
    m_peer = std::make_unique<ScriptedPeer>(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", m_peer->hostSetting());
    std::memset(m_portalUrl, 0, sizeof m_portalUrl);
    m_browser.clear();
    m_browser.setStatus(0);
}

void tst_CLogin::cleanup()
{
    m_peer.reset();
    // Every test leaves the in-flight guard free for the next.
    QTRY_VERIFY(guardIsFree());
}

void tst_CLogin::setProgramDirectory(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    QVERIFY(bytes.size() < int(sizeof m_appDir));
    std::memset(m_appDir, 0, sizeof m_appDir);
    std::memcpy(m_appDir, bytes.constData(), bytes.size());
}

void tst_CLogin::writeDataFile(const QByteArray &bytes)
{
    QFile file(dataPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray tst_CLogin::dataFile() const
{
    QFile file(dataPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool tst_CLogin::start(CLogin &dlg)
{
    dlg.m_pszPortalUrl = m_portalUrl;
    dlg.m_pszAppDir = m_appDir;
    dlg.show();
    return QTest::qWaitForWindowActive(&dlg);
}

void tst_CLogin::fill(CLogin &dlg, const QString &account, const QString &password)
{
    control<QLineEdit>(dlg, "account")->setText(account);
    control<QLineEdit>(dlg, "password")->setText(password);
}

QMessageBox *tst_CLogin::messageBox(CLogin &dlg, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        if (QMessageBox *box = shownDialog<QMessageBox>(&dlg))
            return box;
        QTest::qWait(5);
    } while (!deadline.hasExpired());
    return nullptr;
}

void tst_CLogin::templateLayout()
{
    CLogin dlg;
    QVERIFY(start(dlg));

    QCOMPARE(dlg.size(), QSize(609, 278));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dlg.isWindow());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(dlg.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dlg.frameGeometry().center().y() - screen.center().y()) <= 1);

    struct Expected
    {
        const char *name;
        QRect geometry;
        bool visible;
        bool enabled;
    };
    const Expected controls[] = {
        { "IDOK", QRect(518, 200, 78, 26), true, true },
        { "account", QRect(57, 202, 135, 24), true, true },
        { "password", QRect(252, 202, 134, 24), true, true },
        { "prompt", QRect(27, 250, 342, 21), true, false },
        { "quit", QRect(579, 10, 15, 16), true, true },
        { "company", QRect(152, 42, 95, 20), false, false },
        { "forgotPassword", QRect(375, 244, 66, 23), true, true },
        { "cannotLogin", QRect(450, 244, 65, 23), true, true },
        { "contactService", QRect(522, 244, 65, 23), true, true },
        { "remember", QRect(480, 206, 12, 13), true, true },
    };
    for (const Expected &expected : controls) {
        QWidget *widget = dlg.findChild<QWidget *>(QLatin1String(expected.name));
        QVERIFY2(widget, expected.name);
        QCOMPARE(widget->geometry(), expected.geometry);
        QCOMPARE(widget->isVisible(), expected.visible);
        QCOMPARE(widget->isEnabled(), expected.enabled);
    }

    QCOMPARE(control<QPushButton>(dlg, "forgotPassword")->text(),
             fixedText(Strings::ForgotPasswordButton));
    QCOMPARE(control<QPushButton>(dlg, "cannotLogin")->text(),
             fixedText(Strings::CannotLoginButton));
    QCOMPARE(control<QPushButton>(dlg, "contactService")->text(),
             fixedText(Strings::ContactServiceButton));
    QCOMPARE(control<QLineEdit>(dlg, "password")->echoMode(), QLineEdit::Password);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptInitial));
    QCOMPARE(control<MyOPCStatic>(dlg, "prompt")->alignment(), Qt::AlignCenter);

    // The tab order is the template's order, over the controls that take the focus.
    const char *tabOrder[] = { "IDOK",           "account",     "password",       "quit",
                               "forgotPassword", "cannotLogin", "contactService", "remember" };
    QWidget *first = control<QWidget>(dlg, tabOrder[0]);
    first->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i <= std::size(tabOrder); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QLatin1String(tabOrder[i % std::size(tabOrder)]));
    }

    // The bitmap buttons show their images: normal, focused, pressed.
    auto *login = control<BitmapButton>(dlg, "IDOK");
    const QImage normal(QStringLiteral(":/bitmaps/%1").arg(IDB_LOGIN_NORMAL));
    const QImage pressed(QStringLiteral(":/bitmaps/%1").arg(IDB_LOGIN_PRESSED));
    QVERIFY(normal != pressed);
    const QPoint probe(39, 2);
    QVERIFY(normal.pixel(probe) != pressed.pixel(probe));
    control<QLineEdit>(dlg, "account")->setFocus();
    QCOMPARE(login->grab().toImage().pixel(probe), normal.pixel(probe));
    login->setFocus();
    QCOMPARE(login->grab().toImage().pixel(probe), pressed.pixel(probe));
    control<QLineEdit>(dlg, "account")->setFocus();
    login->setDown(true);
    QCOMPARE(login->grab().toImage().pixel(probe), pressed.pixel(probe));
    login->setDown(false);

    auto *quit = control<BitmapButton>(dlg, "quit");
    const QImage quitNormal(QStringLiteral(":/bitmaps/%1").arg(IDB_QUIT_NORMAL));
    const QImage quitPressed(QStringLiteral(":/bitmaps/%1").arg(IDB_QUIT_PRESSED));
    QCOMPARE(quitNormal.size(), QSize(16, 16));
    QCOMPARE(normal.size(), QSize(78, 26));
    const QPoint tile(2, 8);
    QVERIFY(quitNormal.pixel(tile) != quitPressed.pixel(tile));
    QCOMPARE(quit->grab().toImage().pixel(tile), quitNormal.pixel(tile));
    quit->setDown(true);
    QCOMPARE(quit->grab().toImage().pixel(tile), quitPressed.pixel(tile));
    quit->setDown(false);
}

void tst_CLogin::sharpOnAScaledScreen()
{
    // Run with QT_SCALE_FACTOR=2 (tst_clogin_scaled): the background, its printed labels and
    // logo, and the buttons are drawn from the images made at twice the size, pixel for pixel,
    // not from the small ones enlarged.
    CLogin dlg;
    QVERIFY(start(dlg));
    if (dlg.devicePixelRatioF() != 2)
        QSKIP("needs QT_SCALE_FACTOR=2");
    const QImage large(
        QStringLiteral("%1/Res/LoginBG@2x.bmp").arg(qEnvironmentVariable("QUORVEL_BIN_DIR")));
    QCOMPARE(large.size(), QSize(1218, 556));
    QVERIFY(
        QFile::copy(qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/Res/LoginBG@2x.bmp"),
                    m_programDir->filePath(QStringLiteral("Res/LoginBG@2x.bmp"))));
    dlg.update();
    const QImage painted = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(painted.size(), large.size());
    // The product name and the labels: where the small image enlarged would blur their edges.
    int differing = 0;
    for (const QRect &area : { QRect(188, 100, 370, 80), QRect(40, 410, 70, 40) }) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                differing += painted.pixel(x, y) != large.pixel(x, y);
        }
    }
    QCOMPARE(differing, 0);

    auto *login = control<BitmapButton>(dlg, "IDOK");
    const QImage button(QStringLiteral(":/bitmaps/%1@2x").arg(IDB_LOGIN_NORMAL));
    QCOMPARE(button.size(), QSize(156, 52));
    control<QLineEdit>(dlg, "account")->setFocus();
    const QImage grabbed = login->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grabbed.size(), button.size());
    QCOMPARE(grabbed.pixel(78, 26), button.pixel(78, 26));
    QCOMPARE(grabbed.pixel(60, 20), button.pixel(60, 20));
}

void tst_CLogin::backgroundReadAtEveryPaint()
{
    const QString file = m_programDir->filePath(QStringLiteral("Res/LoginBG.bmp"));
    const QImage shipped(file);
    QCOMPARE(shipped.size(), QSize(609, 278));

    CLogin dlg;
    QVERIFY(start(dlg));
    const QPoint probe(300, 60); // in the banner, clear of every control
    QCOMPARE(dlg.grab().toImage().pixel(probe), shipped.pixel(probe));

    // A replaced file shows at the next paint, stretched over the whole client area.
    QImage half(300, 100, QImage::Format_RGB32);
    half.fill(QColor(10, 200, 30));
    QVERIFY(half.save(file, "BMP"));
    QCOMPARE(dlg.grab().toImage().pixel(probe), qRgb(10, 200, 30));
    QCOMPARE(dlg.grab().toImage().pixel(605, 5), qRgb(10, 200, 30));

    // Without a readable file the default background stays.
    QVERIFY(QFile::remove(file));
    QCOMPARE(dlg.grab().toImage().pixel(probe), dlg.palette().color(QPalette::Window).rgb());
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really");
    broken.close();
    QCOMPARE(dlg.grab().toImage().pixel(probe), dlg.palette().color(QPalette::Window).rgb());
}

void tst_CLogin::startWithoutCredentialsFile()
{
    CLogin dlg;
    QVERIFY(start(dlg));
    QVERIFY(control<QLineEdit>(dlg, "account")->text().isEmpty());
    QVERIFY(control<QLineEdit>(dlg, "password")->text().isEmpty());
    QVERIFY(!control<QCheckBox>(dlg, "remember")->isChecked());
    // No control has the focus: the dialog keeps it itself.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(!focus || focus == &dlg);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptInitial));
}

void tst_CLogin::startWithCredentialsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ticked");

    QTest::newRow("account without line end")
        << QByteArray("abc") << QStringLiteral("abc") << QString() << true;
    QTest::newRow("password in clear") << QByteArray("demo01\r\nsecret") << QStringLiteral("demo01")
                                       << QStringLiteral("secret") << true;
    QTest::newRow("GBK account") << QByteArray("\xB2\xE2\xCA\xD4\r\npw") << QStringLiteral("测试")
                                 << QStringLiteral("pw") << true;
    QTest::newRow("first line empty")
        << QByteArray("\r\nsecret") << QString() << QString() << false;
    QTest::newRow("empty file") << QByteArray() << QString() << QString() << false;
}

void tst_CLogin::startWithCredentialsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, ticked);
    writeDataFile(file);

    CLogin dlg;
    QVERIFY(start(dlg));
    QCOMPARE(control<QLineEdit>(dlg, "account")->text(), account);
    QCOMPARE(control<QLineEdit>(dlg, "password")->text(), password);
    QCOMPARE(control<QCheckBox>(dlg, "remember")->isChecked(), ticked);
    // The file was opened: the first tab stop, the login button, has the focus.
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(dlg, "IDOK"));
}

void tst_CLogin::promptsFollowTheFocus()
{
    CLogin dlg;
    QVERIFY(start(dlg));
    auto *account = control<QLineEdit>(dlg, "account");
    auto *password = control<QLineEdit>(dlg, "password");

    QTest::mouseClick(account, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), account);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptAccount));

    QTest::keyClick(account, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), password);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptPassword));

    QTest::keyClick(password, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control<QWidget>(dlg, "quit"));
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptWelcome));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptPassword));
    // Focus straight from one field to the other: the other's prompt wins.
    account->setFocus(Qt::MouseFocusReason);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptAccount));
}

void tst_CLogin::promptsFollowTheMouse()
{
    CLogin dlg;
    QVERIFY(start(dlg));
    auto *login = control<QWidget>(dlg, "IDOK");
    auto *password = control<QLineEdit>(dlg, "password");

    QTest::mouseMove(&dlg, QPoint(300, 60));
    QTest::mouseMove(login, login->rect().center());
    QTRY_COMPARE(prompt(dlg), fixedText(Strings::PromptLoginHover));
    QTest::mouseMove(&dlg, QPoint(300, 60));
    QTRY_COMPARE(prompt(dlg), fixedText(Strings::PromptWelcome));

    // Hover while the password field has the focus; leaving shows the welcome text.
    password->setFocus(Qt::MouseFocusReason);
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptPassword));
    QTest::mouseMove(login, login->rect().center());
    QTRY_COMPARE(prompt(dlg), fixedText(Strings::PromptLoginHover));
    QCOMPARE(QApplication::focusWidget(), password);
    QTest::mouseMove(&dlg, QPoint(300, 60));
    QTRY_COMPARE(prompt(dlg), fixedText(Strings::PromptWelcome));
}

void tst_CLogin::loginRequest_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("login button clicked") << QStringLiteral("click");
    QTest::newRow("Enter with no control focused") << QStringLiteral("enter-dialog");
    QTest::newRow("Enter in the password field") << QStringLiteral("enter-password");
    QTest::newRow("Enter on the quit button") << QStringLiteral("enter-quit");
    QTest::newRow("Enter on the remember box") << QStringLiteral("enter-remember");
    QTest::newRow("Space on the focused login button") << QStringLiteral("space-login");
}

void tst_CLogin::loginRequest()
{
    QFETCH(QString, how);
    // The fastest answer: the worker may be done before the key is released.
    m_peer->setAnswer(ScriptedPeer::reply(kSuccessReply));

    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QSignalSpy finished(&dlg, &QDialog::finished);

    if (how == QLatin1String("click")) {
        QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    } else if (how == QLatin1String("enter-dialog")) {
        QCOMPARE(QApplication::focusWidget(), &dlg);
        QTest::keyClick(&dlg, Qt::Key_Return);
    } else if (how == QLatin1String("space-login")) {
        control<QWidget>(dlg, "IDOK")->setFocus();
        QTest::keyClick(control<QWidget>(dlg, "IDOK"), Qt::Key_Space);
    } else {
        const char *name = how == QLatin1String("enter-password") ? "password"
            : how == QLatin1String("enter-quit")                  ? "quit"
                                                                  : "remember";
        QWidget *target = control<QWidget>(dlg, name);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Enter);
    }

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), IDOK);
    QCOMPARE(dlg.result(), IDOK);
    QCOMPARE(m_portalUrl, kRewrittenAddress);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Exactly one request, although Enter reached the dialog as a press and a release.
    QTest::qWait(100);
    QCOMPARE(m_peer->connectionCount(), 1);
    const QByteArray request = m_peer->requests().value(0);
    QVERIFY(request.contains("<ns1:strLoginId>demo01</ns1:strLoginId>"));
    QVERIFY(request.contains("<ns1:strPwd>secret</ns1:strPwd>"));
    QVERIFY(request.contains("<ns1:EntName></ns1:EntName>"));
}

void tst_CLogin::quit_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("quit button") << QStringLiteral("button");
    QTest::newRow("Escape with no control focused") << QStringLiteral("escape-dialog");
    QTest::newRow("Escape in the account field") << QStringLiteral("escape-account");
    QTest::newRow("window closed") << QStringLiteral("close");
}

void tst_CLogin::quit()
{
    QFETCH(QString, how);
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QSignalSpy finished(&dlg, &QDialog::finished);

    if (how == QLatin1String("button")) {
        QTest::mouseClick(control<QWidget>(dlg, "quit"), Qt::LeftButton);
    } else if (how == QLatin1String("escape-dialog")) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
    } else if (how == QLatin1String("escape-account")) {
        control<QWidget>(dlg, "account")->setFocus();
        QTest::keyClick(control<QWidget>(dlg, "account"), Qt::Key_Escape);
    } else {
        QVERIFY(dlg.close());
    }

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), IDCANCEL);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(m_peer->connectionCount(), 0);
    QCOMPARE(dataFile(), QByteArray("(missing)"));
}

void tst_CLogin::requestWhileInFlightIsIgnored()
{
    m_peer->setAnswer(ScriptedPeer::silent());
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    control<QCheckBox>(dlg, "remember")->setChecked(true);

    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    QVERIFY(m_peer->waitForRequests(1, 10000));
    // Nothing is remembered before the service has accepted the login.
    QTest::qWait(300);
    const QByteArray remembered = dataFile();
    QCOMPARE(remembered, QByteArray("(missing)"));

    // Requests of every kind while the first is in flight: nothing read, shown, started or
    // written, even with other input and the box unticked.
    fill(dlg, QString(), QStringLiteral("other"));
    control<QCheckBox>(dlg, "remember")->setChecked(false);
    const QString label = prompt(dlg);
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    QTest::keyClick(control<QWidget>(dlg, "IDOK"), Qt::Key_Return);
    dlg.setFocus();
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::qWait(200);
    QCOMPARE(m_peer->connectionCount(), 1);
    QCOMPARE(prompt(dlg), label);
    QCOMPARE(dataFile(), remembered);
    QCOMPARE(LoginSession::instance().m_strAccount, QByteArray("demo01"));

    // The service drops the connection: the failure shows and the guard is freed once the
    // user has dismissed it.
    m_peer.reset();
    QMessageBox *box = messageBox(dlg);
    QVERIFY(box);
    QCOMPARE(box->text(), fixedText(Strings::LoginCallFailed));
    QVERIFY(!guardIsFree());
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guardIsFree());
    QVERIFY(dlg.isVisible());
}

void tst_CLogin::busyCursorUntilTheAnswer_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("the failure's message box") << QStringLiteral("message");
    QTest::newRow("the user quits") << QStringLiteral("quit");
}

void tst_CLogin::busyCursorUntilTheAnswer()
{
    QFETCH(QString, ending);
    m_peer->setAnswer(ScriptedPeer::silent());
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QVERIFY(!QGuiApplication::overrideCursor());

    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(m_peer->waitForRequests(1, 10000));
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // A second Enter meanwhile changes nothing, the cursor included.
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(m_peer->connectionCount(), 1);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    if (ending == QLatin1String("message")) {
        m_peer.reset();
        QMessageBox *box = messageBox(dlg);
        QVERIFY(box);
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(guardIsFree());
        QVERIFY(!QGuiApplication::overrideCursor());
    } else {
        dlg.reject();
        QVERIFY(!QGuiApplication::overrideCursor());
        // The abandoned attempt keeps the guard as the program ends; free it for the next test.
        LoginSession::instance().m_inFlight.Unlock();
    }
}

void tst_CLogin::rememberedPasswordArrivesLater()
{
    // The key store answers after the dialog is up: the account shows at once, the password
    // when it is opened; what the user typed meanwhile is kept.
    const QByteArray sealed = [] {
        QByteArray bytes;
        const UserKeyStore::Call call(std::chrono::seconds(30));
        bytes = PasswordProtection::protect("p&ss<word>", call);
        return bytes;
    }();
    QVERIFY(!sealed.isEmpty());
    for (bool typesFirst : { false, true }) {
        writeDataFile("demo01\r\n" + sealed.toBase64());
        CLogin dlg;
        dlg.m_pszPortalUrl = m_portalUrl;
        dlg.m_pszAppDir = m_appDir;
        dlg.show();
        QCOMPARE(control<QLineEdit>(dlg, "account")->text(), QStringLiteral("demo01"));
        QVERIFY(control<QCheckBox>(dlg, "remember")->isChecked());
        if (typesFirst) {
            // Typed before any event could deliver the opened password.
            QTest::keyClicks(control<QLineEdit>(dlg, "password"), QStringLiteral("typed"));
            QTest::qWait(300);
            QCOMPARE(control<QLineEdit>(dlg, "password")->text(), QStringLiteral("typed"));
        } else {
            QTRY_COMPARE(control<QLineEdit>(dlg, "password")->text(), QStringLiteral("p&ss<word>"));
        }
    }
}

void tst_CLogin::enterWaitsForTheRememberedPassword_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("sealed with this user's key") << true;
    QTest::newRow("no key of this user's opens it") << false;
}

void tst_CLogin::enterWaitsForTheRememberedPassword()
{
    // A login asked for before the key store has answered waits for it: it goes out with
    // the remembered password, or, when it cannot be opened, the prompt line says so and
    // nothing is sent.
    QFETCH(bool, opens);
    QByteArray sealed(60, 'x');
    if (opens) {
        const UserKeyStore::Call call(std::chrono::seconds(30));
        sealed = PasswordProtection::protect("p&ss<word>", call);
        QVERIFY(!sealed.isEmpty());
    }
    writeDataFile("demo01\r\n" + sealed.toBase64());
    CLogin dlg;
    dlg.m_pszPortalUrl = m_portalUrl;
    dlg.m_pszAppDir = m_appDir;
    dlg.show();
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    if (opens) {
        // The event loop runs meanwhile: the password arrives through it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_peer->requests().isEmpty(), 10000);
        QVERIFY(m_peer->requests().first().contains("p&amp;ss&lt;word&gt;"));
        QMessageBox *box = messageBox(dlg);
        QVERIFY(box);
        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(guardIsFree());
        return;
    }
    QTRY_COMPARE(prompt(dlg), fixedText(Strings::PromptRememberedUnreadable));
    QVERIFY(control<QLineEdit>(dlg, "password")->text().isEmpty());
    QTest::qWait(200);
    QCOMPARE(m_peer->connectionCount(), 0);
    QVERIFY(guardIsFree());
}

void tst_CLogin::promptWhileLoggingIn()
{
    // From the accepted Enter to the answer the prompt line says that the login is under way,
    // and after a while that the service is slow; the focus moving does not hide it.
    m_peer->setAnswer(ScriptedPeer::silent());
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(m_peer->waitForRequests(1, 10000));
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptLoggingIn));
    control<QLineEdit>(dlg, "account")->setFocus();
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptLoggingIn));
    QTRY_COMPARE_WITH_TIMEOUT(prompt(dlg), fixedText(Strings::PromptLoggingInSlowly), 8000);

    m_peer.reset();
    QMessageBox *box = messageBox(dlg);
    QVERIFY(box);
    QVERIFY(prompt(dlg) != fixedText(Strings::PromptLoggingInSlowly));
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guardIsFree());
}

void tst_CLogin::promptTextsStandOutFromTheirBackground_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("account too long") << QString(21, QLatin1Char('a')) << QStringLiteral("pw");
    QTest::newRow("password too long") << QStringLiteral("demo01") << QString(19, QLatin1Char('p'));
    QTest::newRow("logging in") << QStringLiteral("demo01") << QStringLiteral("secret");
}

void tst_CLogin::promptTextsStandOutFromTheirBackground()
{
    // The darkest pixel of the text as painted, against the lightest of the background behind
    // the line: at least 4.5:1.
    QFETCH(QString, account);
    QFETCH(QString, password);
    m_peer->setAnswer(ScriptedPeer::silent());
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, account, password);
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    auto *line = control<MyOPCStatic>(dlg, "prompt");
    QVERIFY(prompt(dlg) != fixedText(Strings::PromptInitial));
    const auto luminance = [](QRgb rgb) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb))
            + 0.0722 * channel(qBlue(rgb));
    };
    const QImage background =
        QImage(m_programDir->filePath(QStringLiteral("Res/LoginBG.bmp"))).copy(line->geometry());
    const QImage painted = line->grab().toImage().scaled(background.size());
    double lightest = 0;
    double darkest = 1;
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            lightest = std::max(lightest, luminance(background.pixel(x, y)));
            darkest = std::min(darkest, luminance(painted.pixel(x, y)));
        }
    }
    const double contrast = (lightest + 0.05) / (darkest + 0.05);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    if (!guardIsFree()) {
        // The login that went out is abandoned as the program would; free the guard for the next.
        dlg.reject();
        LoginSession::instance().m_inFlight.Unlock();
    }
}

void tst_CLogin::rejectedInput_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    const QString accountText = fixedText(Strings::AccountLengthRejected);
    const QString passwordText = fixedText(Strings::PasswordLengthRejected);
    QTest::newRow("empty account") << QString() << QStringLiteral("secret") << accountText;
    QTest::newRow("account of 21 bytes")
        << QString(21, QLatin1Char('a')) << QStringLiteral("secret") << accountText;
    QTest::newRow("eleven Chinese characters")
        << QStringLiteral("信息服务中心订阅门户网") << QStringLiteral("secret") << accountText;
    QTest::newRow("empty password") << QStringLiteral("demo01") << QString() << passwordText;
    QTest::newRow("password of 19 bytes")
        << QStringLiteral("demo01") << QString(19, QLatin1Char('p')) << passwordText;
    QTest::newRow("both wrong") << QString() << QString(19, QLatin1Char('p')) << accountText;
}

void tst_CLogin::rejectedInput()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    writeDataFile("kept\r\nold");
    LoginSession::instance().m_strAccount = "before";

    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, account, password);
    control<QCheckBox>(dlg, "remember")->setChecked(false);
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);

    QCOMPARE(prompt(dlg), expected);
    QVERIFY(guardIsFree());
    QCOMPARE(dataFile(), QByteArray("kept\r\nold"));
    QCOMPARE(LoginSession::instance().m_strAccount, QByteArray("before"));
    QCOMPARE(control<QLineEdit>(dlg, "account")->text(), account);
    QCOMPARE(control<QLineEdit>(dlg, "password")->text(), password);
    QTest::qWait(50);
    QCOMPARE(m_peer->connectionCount(), 0);
    QVERIFY(dlg.isVisible());

    // The guard is free: a corrected request goes out at once.
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    QMessageBox *box = messageBox(dlg);
    QVERIFY(box);
    QCOMPARE(m_peer->connectionCount(), 1);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guardIsFree());
}

void tst_CLogin::credentialsFileWritten_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("ticked, login fails") << true << loginResultReply("0");
    QTest::newRow("unticked, login fails") << false << loginResultReply("0");
    QTest::newRow("ticked, login succeeds") << true << kSuccessReply;
    QTest::newRow("unticked, login succeeds") << false << kSuccessReply;
}

void tst_CLogin::credentialsFileWritten()
{
    QFETCH(bool, ticked);
    QFETCH(QByteArray, reply);
    m_peer->setAnswer(ScriptedPeer::reply(reply));
    writeDataFile("old\r\nold");

    {
        CLogin dlg;
        QVERIFY(start(dlg));
        fill(dlg, QStringLiteral("测试"), QStringLiteral("p&ss<word>"));
        control<QCheckBox>(dlg, "remember")->setChecked(ticked);
        QSignalSpy finished(&dlg, &QDialog::finished);
        QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);

        if (reply == kSuccessReply) {
            QTRY_COMPARE(finished.size(), 1);
        } else {
            QMessageBox *box = messageBox(dlg);
            QVERIFY(box);
            box->button(QMessageBox::Ok)->click();
            QTRY_VERIFY(guardIsFree());
        }
    }

    // A refused login leaves the file as it was, whatever the box says: the password that
    // worked stays remembered.
    if (reply != kSuccessReply) {
        QTest::qWait(300);
        QCOMPARE(dataFile(), QByteArray("old\r\nold"));
        return;
    }
    if (!ticked) {
        QCOMPARE(dataFile(), QByteArray());
        return;
    }
    QTRY_VERIFY(dataFile().startsWith("\xB2\xE2\xCA\xD4\r\n") && dataFile().size() > 30);
    const QByteArray file = dataFile();
    QVERIFY(!file.contains("p&ss<word>"));
    const std::optional<RememberedCredentials> read = ReadCredentialsFile(dataPath());
    QVERIFY(read);
    QCOMPARE(read->account, QByteArray("\xB2\xE2\xCA\xD4"));
    QVERIFY(read->password.isEmpty());
    QVERIFY(read->sealedPassword.size() > 18);

    // The next start shows them again, the password once the key store has opened it.
    CLogin next;
    QVERIFY(start(next));
    QCOMPARE(control<QLineEdit>(next, "account")->text(), QStringLiteral("测试"));
    QTRY_COMPARE(control<QLineEdit>(next, "password")->text(), QStringLiteral("p&ss<word>"));
    QVERIFY(control<QCheckBox>(next, "remember")->isChecked());
}

// Installed, the program's folder is not the user's: each user's file is in their own data
// folder, made for them alone; an administrator's data.dat beside the program is read only while
// the user has none, and never written.
void tst_CLogin::installedProgramKeepsEachUsersFile()
{
    writeDataFile("admin-filled\r\nadminpw");
    const QString folder = m_userDirs.dataHome() + QStringLiteral("/quorvel");
    const QString own = folder + QStringLiteral("/data.dat");
    // Made afresh by this test (the key file of earlier ones goes with it: a new key is made).
    QVERIFY(QDir(folder).removeRecursively());
    m_peer->setAnswer(ScriptedPeer::reply(kSuccessReply));
    const auto loginOnce = [&](bool ticked) {
        CLogin dlg;
        dlg.m_installed = true;
        if (!start(dlg))
            return QStringLiteral("(not shown)");
        const QString shown = control<QLineEdit>(dlg, "account")->text();
        fill(dlg, QStringLiteral("测试"), QStringLiteral("pw-1234"));
        control<QCheckBox>(dlg, "remember")->setChecked(ticked);
        QSignalSpy finished(&dlg, &QDialog::finished);
        QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
        if (!finished.wait(10000))
            return QStringLiteral("(no login)");
        return shown;
    };

    // Unticked at once: the user's own file, empty, in a folder made for them alone.
    QCOMPARE(loginOnce(false), QStringLiteral("admin-filled"));
    QTRY_VERIFY(QFileInfo::exists(own));
    QCOMPARE(QFileInfo(own).size(), 0);
    QCOMPARE(QFileInfo(folder).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
    QCOMPARE(QFileInfo(own).permissions() & 0x0777, QFileDevice::Permissions(0x0600));

    // The user now has a file of their own: the administrator's is not read any more.
    QCOMPARE(loginOnce(true), QString());
    QTRY_VERIFY(ReadCredentialsFile(own).value_or(RememberedCredentials()).sealedPassword.size()
                > 18);
    QCOMPARE(ReadCredentialsFile(own)->account, QByteArray("\xB2\xE2\xCA\xD4"));
    QCOMPARE(loginOnce(false), QStringLiteral("测试"));
    QTRY_COMPARE(QFileInfo(own).size(), 0);

    QCOMPARE(dataFile(), QByteArray("admin-filled\r\nadminpw"));
    QCOMPARE(QDir(m_programDir->path()).entryList(QDir::Files),
             QStringList { QStringLiteral("data.dat") });
}

void tst_CLogin::successEndsWithIdOk()
{
    m_peer->setAnswer(ScriptedPeer::reply(kSuccessReply));
    CLogin dlg;
    dlg.m_pszPortalUrl = m_portalUrl;
    dlg.m_pszAppDir = m_appDir;
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QTimer::singleShot(0, &dlg,
                       [&] { QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton); });

    // As start-up runs it: exec() returns IDOK once the worker has stored the address and ended.
    QCOMPARE(dlg.exec(), IDOK);
    QCOMPARE(m_portalUrl, kRewrittenAddress);
    QVERIFY(guardIsFree());
    QCOMPARE(m_peer->connectionCount(), 1);
}

void tst_CLogin::failureShowsItsTextAndAllowsAnotherAttempt_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("addressStored");

    QTest::newRow("rejected by the service")
        << loginResultReply("0 unknown") << fixedText(Strings::LoginRejected) << false;
    QTest::newRow("unusable reply")
        << loginResultReply("x") << fixedText(Strings::LoginError) << false;
    QTest::newRow("no result") << soap12Reply(loginResponse(QByteArray()))
                               << fixedText(Strings::LoginError) << false;
    QTest::newRow("address without version")
        << loginResultReply("http://portal.test/home") << fixedText(Strings::VersionError) << true;
    QTest::newRow("HTTP 404") << httpReply("HTTP/1.1 404 Not Found", "gone",
                                           "Content-Type: text/plain\r\n")
                              << fixedText(Strings::LoginCallFailed) << false;
    QTest::newRow("connection dropped")
        << QByteArray() << fixedText(Strings::LoginCallFailed) << false;
}

void tst_CLogin::failureShowsItsTextAndAllowsAnotherAttempt()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    QFETCH(bool, addressStored);
    m_peer->setAnswer(reply.isEmpty() ? ScriptedPeer::closeEarly() : ScriptedPeer::reply(reply));

    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QSignalSpy finished(&dlg, &QDialog::finished);
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);

    QMessageBox *box = messageBox(dlg);
    QVERIFY(box);
    QCOMPARE(box->text(), expected);
    QCOMPARE(box->windowTitle(), fixedText(Strings::LoginMessageCaption));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    // Modal to the dialog, which takes no input while the box is up.
    QCOMPARE(box->parentWidget(), &dlg);
    QVERIFY(box->isModal() || box->windowModality() != Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), box);
    QCOMPARE(QByteArray(m_portalUrl),
             addressStored ? QByteArray("http://portal.test/home") : QByteArray());
    QVERIFY(!guardIsFree());

    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(guardIsFree());
    QVERIFY(dlg.isVisible());
    QCOMPARE(finished.size(), 0);

    // Another attempt, this time accepted by the service.
    m_peer->setAnswer(ScriptedPeer::reply(kSuccessReply));
    QTest::mouseClick(control<QWidget>(dlg, "IDOK"), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(dlg.result(), IDOK);
    QCOMPARE(m_portalUrl, kRewrittenAddress);
    QCOMPARE(m_peer->connectionCount(), 2);
}

void tst_CLogin::keysThatDismissTheMessageDoNotAct()
{
    CLogin dlg;
    QVERIFY(start(dlg));
    fill(dlg, QStringLiteral("demo01"), QStringLiteral("secret"));
    QCOMPARE(QApplication::focusWidget(), &dlg);

    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        QTest::keyClick(&dlg, Qt::Key_Return);
        QMessageBox *box = messageBox(dlg);
        QVERIFY(box);
        // The key goes down in the box, which closes, and comes up over the dialog.
        QTest::keyPress(box, key);
        QVERIFY(!box->isVisible());
        QTRY_VERIFY(guardIsFree());
        // The window system gives the dialog back the keyboard.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(QApplication::focusWidget(), &dlg);
        QTest::keyRelease(&dlg, key);
        QTest::qWait(100);
        QVERIFY(dlg.isVisible());
        QVERIFY(messageBox(dlg, 0) == nullptr);
    }
    QCOMPARE(m_peer->connectionCount(), 2);
}

void tst_CLogin::webPages_data()
{
    QTest::addColumn<QByteArray>("portalHost");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("address");
    QTest::newRow("忘记密码") << QByteArray("portal.test:8080") << QByteArray("forgotPassword")
                              << QStringLiteral("http://portal.test:8080/getpwd");
    QTest::newRow("无法登陆") << QByteArray("portal.test:8080") << QByteArray("cannotLogin")
                              << QStringLiteral("http://portal.test:8080/services");
    QTest::newRow("联系客服") << QByteArray("portal.test:8080") << QByteArray("contactService")
                              << QStringLiteral("http://portal.test:8080/contact_us");
    QTest::newRow("忘记密码 over TLS")
        << QByteArray("https://portal.test") << QByteArray("forgotPassword")
        << QStringLiteral("https://portal.test/getpwd");
    QTest::newRow("联系客服 over TLS, with a port")
        << QByteArray("HTTPS://portal.test:8443") << QByteArray("contactService")
        << QStringLiteral("https://portal.test:8443/contact_us");
    QTest::newRow("explicit plain scheme")
        << QByteArray("http://portal.test") << QByteArray("cannotLogin")
        << QStringLiteral("http://portal.test/services");
}

void tst_CLogin::webPages()
{
    QFETCH(QByteArray, portalHost);
    QFETCH(QByteArray, button);
    QFETCH(QString, address);
    qputenv("QUORVEL_PORTAL_HOST", portalHost);
    const auto restoreHost =
        qScopeGuard([] { qputenv("QUORVEL_PORTAL_HOST", "portal.test:8080"); });
    CLogin dlg;
    QVERIFY(start(dlg));

    QTest::mouseClick(control<QWidget>(dlg, button.constData()), Qt::LeftButton);
    QTRY_COMPARE(m_browser.opened(), QStringList { address });

    // Enter on the focused button opens its page too, and starts no login.
    control<QWidget>(dlg, button.constData())->setFocus();
    QTest::keyClick(control<QWidget>(dlg, button.constData()), Qt::Key_Return);
    QTRY_COMPARE(m_browser.opened(), (QStringList { address, address }));
    QVERIFY(dlg.isVisible());
    QCOMPARE(prompt(dlg), fixedText(Strings::PromptInitial));
}

// A portal host that cannot be used says so, and opens no page anywhere.
void tst_CLogin::unusablePortalHostOpensNothing()
{
    qputenv("QUORVEL_PORTAL_HOST", "portal.test:8080/path");
    const auto restoreHost =
        qScopeGuard([] { qputenv("QUORVEL_PORTAL_HOST", "portal.test:8080"); });
    QString said;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        said = box->text();
        box->accept();
    });
    CLogin dlg;
    QVERIFY(start(dlg));
    QTest::mouseClick(control<QWidget>(dlg, "forgotPassword"), Qt::LeftButton);
    QCOMPARE(said,
             settingUnusableText("QUORVEL_PORTAL_HOST: \"portal.test:8080/path\" is not a host "
                                 "(host, host:port, or either after https:// or http://)"));
    QTest::qWait(300);
    QCOMPARE(m_browser.opened(), QStringList());
}

// A page the desktop has no program for is named in a message, which copies its address.
void tst_CLogin::webPageNotOpened()
{
    m_browser.setStatus(3);
    CLogin dlg;
    QVERIFY(start(dlg));
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(control<QWidget>(dlg, "contactService"), Qt::LeftButton);
    QTRY_VERIFY(shownDialog<QMessageBox>(&dlg));
    QMessageBox *box = shownDialog<QMessageBox>(&dlg);
    const QString address = QStringLiteral("http://portal.test:8080/contact_us");
    QVERIFY2(box->text().contains(address), qPrintable(box->text()));
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == fixedText(Strings::CopyAddressButton))
            button->click();
    }
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
    QVERIFY(dlg.isVisible());
}

QTEST_MAIN(tst_CLogin)
#include "tst_clogin.moc"
