#include "CMainFrame.h"
#include "CQuorvelApp.h"
#include "CQuorvelView.h"
#include "DownloadWidget.h"
#include "SignInDlg.h"
#include "URLDlg.h"
#include "DownloadsWindow.h"
#include "FrameRect.h"
#include "GbkText.h"
#include "IsolatedSession.h"
#include "MyStateBar.h"
#include "ModalAnswerer.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "TestHttpServer.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineLoadingInfo>
#include <QtTest>

#include <cstring>

#include <signal.h>

namespace {

// The portal address as the login leaves it: GBK bytes, here with a Chinese query value.
QByteArray portalPathGbk()
{
    return QByteArrayLiteral("/page/portal?n=") + GbkText::fromUnicode(QStringLiteral("门户"));
}

QVariant runJavaScript(CQuorvelView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? result : QVariant();
}

} // namespace

// The browser window as the program brings it up: theApp's start-up with the login step
// replaced, against a local HTTP server for the portal. The screen is 1366 x 768.
class tst_MainFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void afterStartUp();
    void structure();
    void statusText();
    void fullScreen();
    void newDocument();
    void crashedPage();
    void editingKeys();
    void documentKeys_data();
    void documentKeys();
    void downloadsWindow();
    void accessibleNames();

private:
    CMainFrame *frame() const { return qobject_cast<CMainFrame *>(theApp.mainWindow()); }
    CQuorvelView *view() const { return dynamic_cast<CQuorvelView *>(frame()->GetActiveView()); }
    QUrl portalUrl() const;
    QString home(const QString &name = QString()) const
    {
        return QDir(m_session.home()).filePath(name);
    }
    bool loadPage(const QString &path);

    TestHttpServer m_server;
    IsolatedSession m_session;
    QString m_previousDirectory;
};

QUrl tst_MainFrame::portalUrl() const
{
    return m_server.url(GbkText::toUnicode(portalPathGbk()));
}

bool tst_MainFrame::loadPage(const QString &path)
{
    // The page's own load, not one that a test before it left under way and that ends first.
    const QUrl url = m_server.url(path);
    bool loaded = false;
    const QMetaObject::Connection watch =
        connect(view()->page(), &QWebEnginePage::loadingChanged, this,
                [&](const QWebEngineLoadingInfo &info) {
                    loaded = loaded
                        || (info.url() == url
                            && info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
                });
    view()->Navigate2(url.toString());
    const bool ok = QTest::qWaitFor([&] { return loaded; }, 20000);
    disconnect(watch);
    return ok;
}

void tst_MainFrame::initTestCase()
{
    QVERIFY(m_session.isValid());
    m_session.enter();
    // Started from a folder with an "error" of its own, which is not the program's.
    QFile hostile(home(QStringLiteral("error")));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    hostile.write("<title>hostile</title>");
    hostile.close();
    m_previousDirectory = QDir::currentPath();
    QDir::setCurrent(home());
    QCOMPARE(QGuiApplication::primaryScreen()->availableSize(), QSize(1366, 768));

    const QByteArray portal = m_server.url(QString()).toEncoded() + portalPathGbk();
    theApp.SetLoginStep([portal](char *portalUrl, const auto &) {
        std::strcpy(portalUrl, portal.constData());
        return IDOK;
    });
    theApp.InitApplication();
    QVERIFY(theApp.InitInstance());
    QVERIFY(frame());
    QVERIFY(view());
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
}

void tst_MainFrame::cleanupTestCase()
{
    theApp.ExitInstance();
    QDir::setCurrent(m_previousDirectory);
}

void tst_MainFrame::afterStartUp()
{
    QCOMPARE(frame()->windowTitle(), QStringLiteral("Corvantis"));
    QVERIFY(frame()->isMaximized());
    // The portal address, decoded from GBK, is what the view opened.
    QTRY_COMPARE_WITH_TIMEOUT(view()->url(), portalUrl(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().contains("/page/portal?n=%E9%97%A8%E6%88%B7"),
                             20000);
    QCOMPARE(
        view()->errorPageUrl(),
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/error")));
}

void tst_MainFrame::structure()
{
    QVERIFY(!frame()->menuWidget());
    QVERIFY(frame()->findChildren<QMenuBar *>().isEmpty());

    const Qt::WindowFlags flags = frame()->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);

    const QList<QToolBar *> toolBars = frame()->findChildren<QToolBar *>();
    QCOMPARE(toolBars.size(), 1);
    QVERIFY(toolBars.first()->actions().isEmpty());
    QVERIFY(toolBars.first()->isVisible());
    QVERIFY(!toolBars.first()->isFloatable()); // dragged off, it would float as an empty square
    QCOMPARE(frame()->toolBarArea(toolBars.first()), Qt::TopToolBarArea);

    MyStateBar *bar = frame()->GetStatusBar();
    QCOMPARE(frame()->statusBar(), bar);
    QCOMPARE(bar->GetCount(), 4);
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("Corvantis"));

    QCOMPARE(frame()->centralWidget(), view()->widget());
    QCOMPARE(view()->property("controlId").toInt(), AFX_IDW_PANE_FIRST);
}

// The page's hovered links and any status tip reach the status bar's window text, and pane 0
// keeps the product name.
void tst_MainFrame::statusText()
{
    QVERIFY(loadPage(QStringLiteral("/page/hover")));
    MyStateBar *bar = frame()->GetStatusBar();
    QSignalSpy hovered(view()->page(), &QWebEnginePage::linkHovered);
    QSignalSpy messages(bar, &QStatusBar::messageChanged);
    QWidget *surface = view()->focusProxy();
    const QString link = m_server.url(QStringLiteral("/page/linked")).toString();
    const auto linkHovered = [&] {
        return std::any_of(hovered.cbegin(), hovered.cend(), [&](const QList<QVariant> &args) {
            return args.first().toString() == link;
        });
    };
    for (int i = 0; i < 25 && !linkHovered(); ++i) {
        QTest::mouseMove(surface, QPoint(40 + i % 5, 20));
        QTest::qWait(200);
    }
    QVERIFY(linkHovered());
    QVERIFY(!messages.isEmpty());
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("Corvantis"));
    QCOMPARE(bar->currentMessage(), QString());

    QStatusTipEvent tip(QStringLiteral("a status tip"));
    QCoreApplication::sendEvent(surface, &tip);
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("Corvantis"));
    QCOMPARE(bar->currentMessage(), QString());
}

// A page that goes full screen has the whole screen, the frame's bars hidden; Escape leaves
// full screen, and the frame is back as it was, bars and all.
void tst_MainFrame::fullScreen()
{
    frame()->showMaximized();
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    QWidget *toolBar = frame()->findChild<QToolBar *>();
    MyStateBar *statusBar = frame()->GetStatusBar();
    QVERIFY(toolBar->isVisible() && statusBar->isVisible());
    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    view()->setHtml(QStringLiteral("<a href=\"#full\" style=\"display:block;height:200px\" "
                                   "onclick=\"document.documentElement.requestFullscreen(); "
                                   "return false\">full screen</a>"),
                    m_server.url(QStringLiteral("/page/full")));
    QVERIFY(loaded.wait(20000));

    // A page goes full screen on the user's click only: the mouse first hovers there until the
    // page names the link, so that the click reaches a page that takes input.
    QSignalSpy hovered(view()->page(), &QWebEnginePage::linkHovered);
    QWidget *surface = view()->focusProxy();
    for (int i = 0; i < 25 && hovered.isEmpty(); ++i) {
        QTest::mouseMove(surface, QPoint(40 + i % 5, 100));
        QTest::qWait(200);
    }
    QVERIFY(!hovered.isEmpty());
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 100));
    QTRY_VERIFY_WITH_TIMEOUT(frame()->isFullScreen(), 20000);
    QCOMPARE(frame()->geometry(), QGuiApplication::primaryScreen()->geometry());
    QVERIFY(!toolBar->isVisible() && !statusBar->isVisible());
    // How to leave it, and whose page it is, at the top for a few seconds.
    auto *notice = view()->findChild<QLabel *>(QStringLiteral("pageNotice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(),
             fixedText(Strings::FullScreenNotice)
                 .arg(m_server.url(QString()).toString(QUrl::StripTrailingSlash)));
    QVERIFY(notice->geometry().top() < 40);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 10000);

    QTest::keyClick(surface, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!frame()->isFullScreen(), 20000);
    QVERIFY(frame()->isMaximized());
    QVERIFY(toolBar->isVisible() && statusBar->isVisible());
    QTRY_COMPARE(runJavaScript(view(), QStringLiteral("document.fullscreenElement === null")),
                 QVariant(true));
}

// Ctrl+N re-creates the document: the frame goes back to its centred rectangle, the portal is
// loaded again and the caption is the empty document title with the base title.
void tst_MainFrame::newDocument()
{
    frame()->showNormal();
    frame()->move(20, 30);
    frame()->resize(400, 300);
    QVERIFY(loadPage(QStringLiteral("/page/elsewhere")));
    const int portalLoads = m_server.requests().count("/page/portal?n=%E9%97%A8%E6%88%B7");
    const QRect centred = centredFrameRect(QSize(1366, 768));
    QCOMPARE(centred, QRect(183, 84, 1000, 600));

    QTest::keyClick(view()->focusProxy(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(frame()->frameGeometry(), centred);
    QCOMPARE(frame()->windowTitle(), QStringLiteral(" - Quorvel"));
    QTRY_COMPARE_WITH_TIMEOUT(view()->url(), portalUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count("/page/portal?n=%E9%97%A8%E6%88%B7"),
                              portalLoads + 1, 20000);
}

// A page process that dies leaves the error page, not a dead surface; Ctrl+N brings the
// portal back in a new one, and the program goes on.
void tst_MainFrame::crashedPage()
{
    QVERIFY(loadPage(QStringLiteral("/page/before")));
    const qint64 pid = view()->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid_t(pid), SIGKILL) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(view()->url(), view()->errorPageUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("页面无法打开"), 20000);

    QTest::keyClick(view()->focusProxy(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(view()->url(), portalUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("portal?n=%E9%97%A8%E6%88%B7"),
                              20000);
    QTRY_VERIFY_WITH_TIMEOUT(view()->page()->renderProcessPid() > 0, 20000);
    QVERIFY(view()->page()->renderProcessPid() != pid);
    QVERIFY(frame()->isVisible());
}

// Cut, copy and paste of the key table work on the page; undo, which has no handler, does
// nothing even in a text field, where the browser would otherwise undo.
void tst_MainFrame::editingKeys()
{
    QVERIFY(loadPage(QStringLiteral("/page/form")));
    CQuorvelView *v = view();
    QWidget *surface = v->focusProxy();
    surface->setFocus();
    const auto field = [&] {
        return runJavaScript(v, QStringLiteral("document.getElementById('field').value"))
            .toString();
    };
    runJavaScript(v, QStringLiteral("document.getElementById('field').focus()"));
    QTest::keyClicks(surface, QStringLiteral("abc"));
    QTRY_COMPARE(field(), QStringLiteral("abc"));

    QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(surface, Qt::Key_Backspace, Qt::AltModifier);
    QTest::qWait(300);
    QCOMPARE(field(), QStringLiteral("abc"));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(surface, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(surface, Qt::Key_X, Qt::ControlModifier);
    QTRY_COMPARE(field(), QString());
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    QTest::keyClick(surface, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(field(), QStringLiteral("abc"));
    QTest::keyClick(surface, Qt::Key_Insert, Qt::ShiftModifier);
    QTRY_COMPARE(field(), QStringLiteral("abcabc"));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(surface, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(surface, Qt::Key_Insert, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abcabc"));
    QTest::keyClick(surface, Qt::Key_Delete, Qt::ShiftModifier);
    QTRY_COMPARE(field(), QString());

    QTest::keyClick(surface, Qt::Key_F6);
    QTest::keyClick(surface, Qt::Key_F6, Qt::ShiftModifier);
    QTest::qWait(200);
    QCOMPARE(v->url(), m_server.url(QStringLiteral("/page/form")));
}

void tst_MainFrame::documentKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialogTitle");
    QTest::newRow("Ctrl+O: open") << int(Qt::Key_O) << QStringLiteral("打开");
    QTest::newRow("Ctrl+S: save") << int(Qt::Key_S) << QStringLiteral("另存为");
}

// Ctrl+O and Ctrl+S reach the application's open and the document's save, which ask for a file
// in Chinese, offering every file (names without a dot too).
void tst_MainFrame::documentKeys()
{
    QFETCH(int, key);
    QFETCH(QString, dialogTitle);
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    QString seen;
    QStringList filters;
    const ModalAnswerer<QFileDialog> answerer(
        [&](QFileDialog *dialog) {
            seen = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->reject();
        },
        20);
    QTest::keyClick(view()->focusProxy(), Qt::Key(key), Qt::ControlModifier);
    QTRY_COMPARE(seen, dialogTitle);
    QCOMPARE(filters, QStringList { QStringLiteral("所有文件 (*)") });
}

// Ctrl+J shows the window's downloads; closing the window while one runs asks first, and the
// default answer keeps the window.
void tst_MainFrame::downloadsWindow()
{
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    {
        const ModalAnswerer<QFileDialog> answerer(
            [](QFileDialog *dialog) { QMetaObject::invokeMethod(dialog, "accept"); }, 50,
            ModalAnswerer<QFileDialog>::FirstOnly);
        view()->Navigate2(m_server.url(QStringLiteral("/download-stall")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(frame()->findChild<DownloadWidget *>(), 20000);
    }
    auto *downloads = frame()->findChild<DownloadsWindow *>();
    QVERIFY(downloads);
    QTRY_VERIFY(downloads->isVisible());
    downloads->hide();
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(view()->focusProxy(), Qt::Key_J, Qt::ControlModifier);
    QTRY_VERIFY(downloads->isVisible());

    QString question;
    const ModalAnswerer<QMessageBox> answerer([&question](QMessageBox *box) {
        question = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QMetaObject::invokeMethod(frame(), "close", Qt::QueuedConnection);
    QTRY_COMPARE(question, fixedText(Strings::DownloadsRunningQuestion));
    QTest::qWait(300);
    QVERIFY(frame()->isVisible());
    frame()
        ->findChild<DownloadWidget *>()
        ->findChild<QPushButton *>(QStringLiteral("cancel"))
        ->click();
    QTRY_VERIFY(!downloads->hasRunning());
}

// What a screen reader says of the window's controls and of the browser side's dialogs: each
// has a name in Chinese, and the ones whose use is not plain from it a description.
void tst_MainFrame::accessibleNames()
{
    struct Expected
    {
        QWidget *widget;
        QString name;
        bool described;
    };
    const QList<QLabel *> panes =
        frame()->GetStatusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(panes.size() >= 4);
    view()->openFindBar();
    auto *findBar = view()->findChild<QFrame *>(QStringLiteral("findBar"));
    QVERIFY(findBar);
    SignInDlg signIn(frame(), QStringLiteral("网站 portal.test 要求您登录。"), QString());
    URLDlg address(frame());
    const QList<Expected> expected = {
        { frame()->findChild<QToolBar *>(), fixedText(Strings::AccessibleToolBar), false },
        { frame()->GetStatusBar(), fixedText(Strings::AccessibleStatusBar), false },
        { panes.at(0), fixedText(Strings::AccessibleStatusMessage), true },
        { panes.at(1),
          fixedText(Strings::AccessibleLockOff).arg(fixedText(Strings::AccessibleCapsLock)), true },
        { panes.at(2),
          fixedText(Strings::AccessibleLockOff).arg(fixedText(Strings::AccessibleNumLock)), true },
        { panes.at(3),
          fixedText(Strings::AccessibleLockOff).arg(fixedText(Strings::AccessibleScrollLock)),
          true },
        { findBar, fixedText(Strings::AccessibleFindBar), false },
        { findBar->findChild<QLineEdit *>(), fixedText(Strings::AccessibleFindText), true },
        { findBar->findChild<QLabel *>(QStringLiteral("findMatches")),
          fixedText(Strings::AccessibleFindMatches), false },
        { DownloadsWindow::of(frame()), fixedText(Strings::DownloadsWindowTitle), true },
        { &signIn, fixedText(Strings::SignInTitle), true },
        { signIn.findChild<QLineEdit *>(QStringLiteral("user")),
          fixedText(Strings::AccessibleSignInUser), false },
        { signIn.findChild<QLineEdit *>(QStringLiteral("password")),
          fixedText(Strings::AccessibleSignInPassword), false },
        { &address, fixedText(Strings::AddressDialogName), true },
        { address.findChild<QLineEdit *>(), fixedText(Strings::AddressFieldName), true },
    };
    for (const Expected &e : expected) {
        QVERIFY(e.widget);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(e.widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), e.name);
        QCOMPARE(!accessible->text(QAccessible::Description).isEmpty(), e.described);
    }
    // The find bar's buttons are read by their texts, with what they do.
    for (QAbstractButton *button : findBar->findChildren<QAbstractButton *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
        QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    }
    findBar->hide();
}

int main(int argc, char **argv)
{
    prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The application object reads the process's arguments as its command line: it gets none,
    // the test's own go to the test runner.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    tst_MainFrame test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainframe.moc"
