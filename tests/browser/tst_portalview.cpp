#include "ChildProgram.h"
#include "DownloadWidget.h"
#include "FakeDesktopOpener.h"
#include "IsolatedSession.h"
#include "ModalAnswerer.h"
#include "NotificationPopup.h"
#include "PortalPage.h"
#include "PortalPopupWindow.h"
#include "PortalProfile.h"
#include "PortalView.h"
#include "ScriptDialog.h"
#include "SignInDlg.h"
#include "Strings.h"
#include "TestHttpServer.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QNetworkProxy>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button %1 in: %2").arg(text, box->text())));
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool load(PortalView &view, const QUrl &url)
{
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.load(url);
    return finished.wait(20000) && finished.first().first().toBool();
}

// A real click on a link of the page (the test pages make their links 200-pixel blocks). The
// mouse first hovers there until the page names the link, so the click cannot reach a page
// that does not take input yet.
bool clickLink(PortalView &view, const QPoint &at, const QUrl &link)
{
    QSignalSpy hovered(view.page(), &QWebEnginePage::linkHovered);
    const auto linkHovered = [&] {
        return std::any_of(hovered.cbegin(), hovered.cend(), [&](const QList<QVariant> &args) {
            return args.first().toUrl() == link;
        });
    };
    for (int i = 0; i < 100 && !linkHovered(); ++i) {
        QTest::mouseMove(view.focusProxy(), at + QPoint(i % 5, 0));
        QTest::qWait(200);
    }
    if (!linkHovered())
        return false;
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, at);
    return true;
}

QList<PortalPopupWindow *> popups()
{
    QList<PortalPopupWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<PortalPopupWindow *>(widget); popup && popup->isVisible())
            found.append(popup);
    }
    return found;
}

// Shows html as a page of server's site, in a view that has the keyboard.
bool showPage(PortalView &view, const QString &html, const QUrl &site)
{
    view.resize(800, 600);
    view.show();
    view.activateWindow();
    if (!QTest::qWaitForWindowActive(&view))
        return false;
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.setHtml(html, site);
    return finished.wait(20000) && finished.first().first().toBool();
}

void wheel(QWidget *surface, int steps, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(surface->width() / 2, surface->height() / 2);
    QWheelEvent event(at, surface->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &event);
}

// A page of site whose top 200 pixels are a link that runs script when clicked; the link's
// address is site's "#go".
QString clickToRun(const QString &script)
{
    return QStringLiteral("<a href=\"#go\" onclick=\"%1; return false\""
                          " style=\"display:block;height:200px\">go</a>")
        .arg(script);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Answers each page dialog (ScriptDialog) of view once when it shows, and counts them.
class ScriptDialogAnswerer : public QObject
{
public:
    ScriptDialogAnswerer(QWidget *view, std::function<void(ScriptDialog *)> answer)
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this, view] {
            ScriptDialog *dialog = shownDialog<ScriptDialog>(view);
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++shown;
            m_answer(dialog);
        });
        m_timer.start(50);
    }
    int shown = 0;

private:
    std::function<void(ScriptDialog *)> m_answer;
    QPointer<ScriptDialog> m_last;
    QTimer m_timer;
};

QStringList buttonTexts(const QWidget *dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

QString runToTitle(PortalView &view, const QString &script)
{
    const QString before = view.title();
    view.page()->runJavaScript(script);
    if (!QTest::qWaitFor([&] { return view.title() != before; }, 20000))
        return QStringLiteral("(no change from %1)").arg(before);
    return view.title();
}

} // namespace

// The portal view's page policy against a loopback site: popup windows, downloads, sign-in,
// certificate warnings and links for the desktop's programs.
class tst_PortalView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void errorPageIsTheProgramsOwn();
    void f5OnErrorPageRetries();
    void popupWindows();
    void popupsNeedAClickAndAreLimited();
    void scriptDialogs_data();
    void scriptDialogs();
    void scriptDialogLoopEnds();
    void windowClosesUnderScriptDialog();
    void internalSchemeRefused_data();
    void internalSchemeRefused();
    void inlinePdfShows();
    void externalLinks_data();
    void externalLinks();
    void download();
    void cancelledDownload();
    void brokenDownload();
    void signIn_data();
    void signIn();
    void certificateError();
    void permissionAnswerHoldsForItsOrigin();
    void reloadFormAnswer_data();
    void reloadFormAnswer();
    void notification();
    void findWraps();
    void zoomPersistsPerPopup();
    void mouseBackAndForward();
    void printToPdfFile();

private:
    QString home(const QString &name = QString()) const
    {
        return QDir(m_session.home()).filePath(name);
    }
    QString downloads() const { return home(QStringLiteral("Downloads")); }
    QSslConfiguration selfSigned(const QString &stem) const;

    TestHttpServer m_server;
    FakeDesktopOpener m_desktop;
    // The engine's proxy for the whole run (it reads the setting once); it sends loopback
    // addresses past it, so only the proxy's sign-in goes there.
    TestHttpServer m_proxy;
    IsolatedSession m_session;
    QString m_previousDirectory;
};

void tst_PortalView::initTestCase()
{
    QVERIFY(m_session.isValid());
    QVERIFY(m_desktop.isValid());
    // The user's download folder is $HOME/Downloads when the desktop names none.
    m_session.enter();
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), downloads());
    PortalProfile::of(QWebEngineProfile::defaultProfile())
        ->setProgramFolder(qEnvironmentVariable("QUORVEL_BIN_DIR"));
    // Started from a folder whose "error" would read local files and open windows.
    QFile hostile(home(QStringLiteral("error")));
    QVERIFY(hostile.open(QIODevice::WriteOnly));
    hostile.write("<title>hostile</title><script>window.open('/page/opened');</script>");
    hostile.close();
    m_previousDirectory = QDir::currentPath();
    QDir::setCurrent(home());
    QNetworkProxy::setApplicationProxy(QNetworkProxy(
        QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy.url(QString()).port()));
}

void tst_PortalView::cleanupTestCase()
{
    QDir::setCurrent(m_previousDirectory);
}

// A failed load shows the program's error page, not the file of that name in the folder the
// program was started from, and that page reads no local file.
void tst_PortalView::errorPageIsTheProgramsOwn()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    view.load(TestHttpServer::refusedUrl());
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
    QCOMPARE(
        view.url(),
        QUrl::fromLocalFile(qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/error")));

    QFile local(home(QStringLiteral("local.txt")));
    QVERIFY(local.open(QIODevice::WriteOnly) && local.write("local secret") > 0);
    local.close();
    QVariant read;
    view.page()->runJavaScript(
        QStringLiteral("(() => { const request = new XMLHttpRequest();"
                       "  try { request.open('GET', '%1', false); request.send(); }"
                       "  catch (e) { return 'refused'; }"
                       "  return request.responseText || 'refused'; })()")
            .arg(QUrl::fromLocalFile(local.fileName()).toString()),
        [&read](const QVariant &result) { read = result; });
    QTRY_VERIFY_WITH_TIMEOUT(read.isValid(), 20000);
    QCOMPARE(read.toString(), QStringLiteral("refused"));
}

// F5 on the error page goes where its 重新尝试 button goes (the last page that loaded), rather
// than showing the error page again; elsewhere it reloads.
void tst_PortalView::f5OnErrorPageRetries()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    QVERIFY(
        showPage(view, QStringLiteral("<title>start</title>"), m_server.url(QStringLiteral("/"))));
    const QUrl good = m_server.url(QStringLiteral("/page/lastgood"));
    QVERIFY(load(view, good));
    // The key goes to the page's surface once it has the focus: with Qt 6.8 a page of another
    // process gets a new surface, which takes the focus a little later.
    const auto pressF5 = [&view] {
        view.setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(view.focusProxy() && view.focusProxy()->hasFocus(), 20000);
        QTest::keyClick(view.focusProxy(), Qt::Key_F5);
    };
    view.load(m_server.url(QStringLiteral("/status/500")));
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), view.errorPageUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
    pressF5();
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), good, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("lastgood"), 20000);
    QTest::qWait(500);
    const int goodLoads = m_server.requests().count("/page/lastgood");
    pressF5();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count("/page/lastgood"), goodLoads + 1, 20000);
}

// A link to a new window and window.open both open popup windows on the same session; the
// popup takes its page's title and the size the page asked for, follows its page's moveTo and
// resizeTo, and window.close() closes it.
void tst_PortalView::popupWindows()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.resize(800, 600);
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/login"))));
    QVERIFY(load(view, m_server.url(QStringLiteral("/opener"))));

    const QString session =
        QStringLiteral("session=") + QString::fromLatin1(TestHttpServer::sessionToken());
    QVERIFY(clickLink(view, QPoint(40, 100), m_server.url(QStringLiteral("/whoami"))));
    QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 20000);
    QPointer<PortalPopupWindow> help = popups().constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(help->windowTitle(), session, 20000);
    QVERIFY(m_server.heads("/whoami").constLast().contains(
        QByteArray("\r\nCookie: " + session.toLatin1())));
    QCOMPARE(view.url(), m_server.url(QStringLiteral("/opener")));

    view.page()->runJavaScript(
        QStringLiteral("document.body.insertAdjacentHTML('afterbegin', `%1`)")
            .arg(clickToRun(
                QStringLiteral("window.open('/whoami', 'receipt', 'width=420,height=300')"))));
    QVERIFY(clickLink(view, QPoint(40, 100), m_server.url(QStringLiteral("/opener#go"))));
    QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 2, 20000);
    QPointer<PortalPopupWindow> receipt = popups().at(popups().at(0) == help ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(receipt->windowTitle(), session, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(receipt->view()->size(), QSize(420, 300), 5000);

    // The page moves and resizes its window: the outer rectangle, frame included.
    receipt->view()->page()->runJavaScript(
        QStringLiteral("window.resizeTo(500, 350); window.moveTo(30, 40)"));
    QTRY_COMPARE_WITH_TIMEOUT(receipt->frameGeometry(), QRect(30, 40, 500, 350), 5000);

    // Closed, the window goes with its view and its page.
    const QPointer<QWebEnginePage> receiptPage = receipt->view()->page();
    receipt->view()->page()->runJavaScript(QStringLiteral("window.close()"));
    QTRY_VERIFY_WITH_TIMEOUT(!receipt, 20000);
    QVERIFY(!receiptPage);
    QVERIFY(help);
    delete help;
}

// Without a click a page opens no window; with clicks, at most twenty at once, and the first
// refusal beyond them is said once over the page. A closed one makes room for the next.
void tst_PortalView::popupsNeedAClickAndAreLimited()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    QVERIFY(showPage(view,
                     QStringLiteral("<script>for (let i = 0; i < 5; ++i) window.open('/page/"
                                    "unasked');</script>")
                         + clickToRun(QStringLiteral("window.open('/page/asked')")),
                     m_server.url(QStringLiteral("/"))));
    QTest::qWait(1500);
    QCOMPARE(popups().size(), 0);
    QVERIFY(!m_server.requests().contains("/page/unasked"));

    auto *notice = view.findChild<QLabel *>(QStringLiteral("pageNotice"));
    QVERIFY(notice);
    QSignalSpy said(view.page(), SIGNAL(noticeRequested(QString)));
    QVERIFY(clickLink(view, QPoint(40, 100), m_server.url(QStringLiteral("/#go"))));
    QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 20000);
    for (int open = 2; open <= PortalPage::kMaxPopups; ++open) {
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, QPoint(40, 100));
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), open, 20000);
    }
    QVERIFY(!notice->isVisible());
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, QPoint(40, 100));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 10000);
    QTest::qWait(1000);
    QCOMPARE(popups().size(), PortalPage::kMaxPopups);
    QCOMPARE(said.size(), 1);
    QCOMPARE(notice->text(), fixedText(Strings::PopupsLimited));

    popups().constFirst()->close();
    QTRY_COMPARE(popups().size(), PortalPage::kMaxPopups - 1);
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, {}, QPoint(40, 100));
    QTRY_COMPARE_WITH_TIMEOUT(popups().size(), PortalPage::kMaxPopups, 20000);
    qDeleteAll(popups());
}

void tst_PortalView::scriptDialogs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("title");
    const QStringList ok { QStringLiteral("确定") };
    const QStringList okCancel { QStringLiteral("确定"), QStringLiteral("取消") };
    QTest::newRow("alert") << QStringLiteral("alert('请注意'); document.title = 'after alert'")
                           << true << ok << QStringLiteral("after alert");
    QTest::newRow("confirm accepted")
        << QStringLiteral("document.title = String(confirm('请注意'))") << true << okCancel
        << QStringLiteral("true");
    QTest::newRow("confirm cancelled")
        << QStringLiteral("document.title = String(confirm('请注意'))") << false << okCancel
        << QStringLiteral("false");
    QTest::newRow("prompt") << QStringLiteral("document.title = '=' + prompt('请注意', '默认')")
                            << true << okCancel << QStringLiteral("=默认 答案");
    QTest::newRow("prompt cancelled")
        << QStringLiteral("document.title = '=' + prompt('请注意', '默认')") << false << okCancel
        << QStringLiteral("=null");
}

// A page's alert, confirm and prompt come in dialogs of the program's own, in Chinese, titled
// by the page's origin alone (not its path or query, which carry the login ticket), and give
// the page the user's answer.
void tst_PortalView::scriptDialogs()
{
    QFETCH(QString, script);
    QFETCH(bool, accept);
    QFETCH(QStringList, buttons);
    QFETCH(QString, title);
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/dialogs?ticket=T0P53CR3T"))));
    QString windowTitle, text;
    QStringList shownButtons;
    const ScriptDialogAnswerer answerer(&view, [&](ScriptDialog *dialog) {
        windowTitle = dialog->windowTitle();
        text = dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
        shownButtons = buttonTexts(dialog);
        if (auto *value = dialog->findChild<QLineEdit *>(QStringLiteral("value")))
            value->setText(value->text() + QStringLiteral(" 答案"));
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("block")));
        accept ? dialog->accept() : dialog->reject();
    });
    QCOMPARE(runToTitle(view, script), title);
    QCOMPARE(windowTitle, m_server.url(QString()).adjusted(QUrl::StripTrailingSlash).toString());
    QCOMPARE(text, QStringLiteral("请注意"));
    QCOMPARE(shownButtons, buttons);
}

// A page that shows dialog after dialog: from the second one soon after the first, the dialog
// offers to stop the page's dialogs; once that is ticked, the rest are dismissed unseen
// (confirm is false) until the page navigates. The print requests of a loop likewise.
void tst_PortalView::scriptDialogLoopEnds()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/looping"))));
    QList<bool> offered;
    const ScriptDialogAnswerer answerer(&view, [&](ScriptDialog *dialog) {
        auto *block = dialog->findChild<QCheckBox *>(QStringLiteral("block"));
        offered.append(block != nullptr);
        if (block)
            block->setChecked(true);
        dialog->reject();
    });
    QCOMPARE(runToTitle(view,
                        QStringLiteral("for (let i = 0; i < 50; ++i) alert(i);"
                                       "document.title = 'confirm ' + confirm('again?')")),
             QStringLiteral("confirm false"));
    QCOMPARE(offered, (QList<bool> { false, true }));

    int printDialogs = 0;
    const ModalAnswerer<QPrintDialog> printAnswerer([&](QPrintDialog *dialog) {
        ++printDialogs;
        dialog->reject();
    });
    view.page()->runJavaScript(QStringLiteral("window.print()"));
    QTest::qWait(1500);
    QCOMPARE(printDialogs, 0);

    QVERIFY(load(view, m_server.url(QStringLiteral("/page/next"))));
    QCOMPARE(runToTitle(view, QStringLiteral("alert('next'); document.title = 'shown'")),
             QStringLiteral("shown"));
    QCOMPARE(offered.size(), 3);
    QVERIFY(!offered.last());
}

// The window's close button works while a page's dialog is up: the dialog goes, then the
// window.
void tst_PortalView::windowClosesUnderScriptDialog()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/trapping"))));
    QPointer<ScriptDialog> shown;
    bool windowBlocked = true;
    // From the dialog's own wait. The window manager's close reaches a window only when no
    // modal dialog blocks it.
    const ScriptDialogAnswerer answerer(&view, [&](ScriptDialog *dialog) {
        shown = dialog;
        windowBlocked = QApplication::activeModalWidget() || QGuiApplication::modalWindow();
        view.windowHandle()->close();
    });
    view.page()->runJavaScript(QStringLiteral("for (;;) alert('trapped')"));
    QTRY_VERIFY_WITH_TIMEOUT(!view.isVisible(), 20000);
    QVERIFY(!windowBlocked);
    QCOMPARE(answerer.shown, 1);
    QVERIFY(!shown || !shown->isVisible());
}

void tst_PortalView::internalSchemeRefused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("click");
    const QString logo = QStringLiteral("qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png");
    QTest::newRow("link") << QString() << true;
    QTest::newRow("script") << QStringLiteral("location.href = '%1'").arg(logo) << false;
    QTest::newRow("form") << QStringLiteral("document.getElementById('form').submit()") << false;
}

// A page reaches nothing of the program's resources (qrc:), by link, script or form.
void tst_PortalView::internalSchemeRefused()
{
    QFETCH(QString, script);
    QFETCH(bool, click);
    const QString logo = QStringLiteral("qrc:/qt-project.org/qmessagebox/images/qtlogo-64.png");
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    const QUrl site = m_server.url(QStringLiteral("/page/refusing"));
    QVERIFY(showPage(view,
                     QStringLiteral("<title>refusing</title><a href=\"%1\" style=\"display:block;"
                                    "height:200px\">logo</a><form id=\"form\" action=\"%1\">"
                                    "</form>")
                         .arg(logo),
                     site));
    QSignalSpy navigations(view.page(), &QWebEnginePage::urlChanged);
    if (click)
        QVERIFY(clickLink(view, QPoint(40, 100), QUrl(logo)));
    else
        view.page()->runJavaScript(script);
    QTest::qWait(1500);
    QCOMPARE(view.url(), site);
    QCOMPARE(view.title(), QStringLiteral("refusing"));
    QCOMPARE(navigations.size(), 0);
}

// The engine's own PDF viewer, an internal page of its own, still shows a document inline
// while pages reach no qrc: address.
void tst_PortalView::inlinePdfShows()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.resize(800, 600);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QSignalSpy downloads(view.page()->profile(), &QWebEngineProfile::downloadRequested);
    const QUrl pdf = m_server.url(QStringLiteral("/statement.pdf"));
    QVERIFY(load(view, pdf));
    QCOMPARE(view.url(), pdf);
    // The viewer has the document open once the page finds its text.
    int matches = -1;
    QElapsedTimer clock;
    for (clock.start(); clock.elapsed() < 20000; QTest::qWait(300)) {
        matches = -1;
        view.page()->findText(QString::fromLatin1(TestHttpServer::pdfText()), {},
                              [&matches](const QWebEngineFindTextResult &result) {
                                  matches = result.numberOfMatches();
                              });
        QTRY_VERIFY_WITH_TIMEOUT(matches >= 0, 5000);
        if (matches == 1)
            break;
        // A search that found nothing ends before the next, which starts afresh.
        view.page()->findText(QString());
    }
    QCOMPARE(matches, 1);
    QCOMPARE(downloads.size(), 0);
}

void tst_PortalView::externalLinks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("opened");
    QTest::addColumn<bool>("framed");
    QTest::newRow("agreed") << QStringLiteral("打开") << 1 << false;
    QTest::newRow("refused") << QStringLiteral("不打开") << 0 << false;
    QTest::newRow("from another site's frame") << QStringLiteral("打开") << 1 << true;
}

// A mailto: link goes to the desktop's handler only after the user agreed to a question that
// names the scheme and the site (the page's origin; for a link in a frame, which the engine
// does not name, the embedded content, never the top site); the page stays where it was.
void tst_PortalView::externalLinks()
{
    QFETCH(QString, answer);
    QFETCH(int, opened);
    QFETCH(bool, framed);
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    TestHttpServer topSite;
    const QUrl top =
        framed ? topSite.url(QStringLiteral("/page/top")) : m_server.url(QStringLiteral("/opener"));
    if (framed) {
        QVERIFY(showPage(view,
                         QStringLiteral("<body style=\"margin:0\"><iframe src=\"%1\" "
                                        "style=\"border:0;width:780px;height:580px\"></iframe>")
                             .arg(m_server.url(QStringLiteral("/opener")).toString()),
                         top));
        QTest::qWait(1000);
    } else {
        view.resize(800, 600);
        view.show();
        QVERIFY(load(view, top));
    }

    QString question;
    const ModalAnswerer<QMessageBox> answerer(
        [&](QMessageBox *box) {
            question = box->text();
            clickButton(box, answer);
        },
        50, ModalAnswerer<QMessageBox>::FirstOnly);
    QVERIFY(clickLink(view, QPoint(40, 300), QUrl(QStringLiteral("mailto:help@example.test"))));
    QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 20000);
    QVERIFY2(question.contains(QLatin1String("mailto")), qPrintable(question));
    QVERIFY2(framed ? question.contains(QStringLiteral("此网页中嵌入的内容"))
                     && !question.contains(topSite.url(QString()).authority())
                    : question.contains(m_server.url(QString()).toString(QUrl::StripTrailingSlash)),
             qPrintable(question));
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop.opened().size(), opened, 5000);
    QTest::qWait(500);
    QCOMPARE(m_desktop.opened().size(), opened);
    if (opened)
        QCOMPARE(m_desktop.opened().constFirst(), QStringLiteral("mailto:help@example.test"));
    QCOMPARE(view.url(), top);
    m_desktop.clear();
}

// The save dialog proposes the download folder and the server's name; the file written holds
// exactly the bytes served, and its line offers to open it and its folder: what the desktop
// cannot open is named in a message.
void tst_PortalView::download()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QString proposed;
    const ModalAnswerer<QFileDialog> answerer(
        [&](QFileDialog *dialog) {
            proposed =
                QDir(dialog->directory())
                    .filePath(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1));
            QMetaObject::invokeMethod(dialog, "accept");
        },
        50, ModalAnswerer<QFileDialog>::FirstOnly);
    view.load(m_server.url(QStringLiteral("/download/300000")));
    QTRY_VERIFY_WITH_TIMEOUT(!proposed.isEmpty(), 20000);
    const QString target = QDir(downloads()).filePath(QStringLiteral("report.bin"));
    QCOMPARE(proposed, target);

    QTRY_VERIFY_WITH_TIMEOUT(view.findChild<DownloadWidget *>(), 20000);
    auto *widget = view.findChild<DownloadWidget *>();
    QTRY_VERIFY_WITH_TIMEOUT(widget->findChild<QPushButton *>(QStringLiteral("open"))->isVisible(),
                             20000);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), TestHttpServer::downloadBytes(300000));
    QCOMPARE(filesIn(downloads()), QStringList { QStringLiteral("report.bin") });

    widget->findChild<QPushButton *>(QStringLiteral("showInFolder"))->click();
    QTRY_COMPARE(m_desktop.opened(), QStringList { downloads() });
    m_desktop.setStatus(3);
    widget->findChild<QPushButton *>(QStringLiteral("open"))->click();
    QTRY_COMPARE(m_desktop.opened(), (QStringList { downloads(), target }));
    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = shownDialog<QMessageBox>(&view)) && box->text().contains(target));
    QCOMPARE(box->buttons().size(), 1);
    box->accept();
    m_desktop.setStatus(0);
    m_desktop.clear();
    QFile::remove(target);
}

// Cancelled while the bytes come in: the line says so, and nothing is left in the folder, under
// the final name or any other.
void tst_PortalView::cancelledDownload()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QSignalSpy requested(QWebEngineProfile::defaultProfile(),
                         &QWebEngineProfile::downloadRequested);
    const ModalAnswerer<QFileDialog> answerer(
        [](QFileDialog *dialog) { QMetaObject::invokeMethod(dialog, "accept"); }, 50,
        ModalAnswerer<QFileDialog>::FirstOnly);
    view.load(m_server.url(QStringLiteral("/download-stall")));
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 20000);
    auto *download = requested.first().first().value<QWebEngineDownloadRequest *>();
    QTRY_VERIFY_WITH_TIMEOUT(download->receivedBytes() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!filesIn(downloads()).isEmpty(), 20000);

    auto *line = view.findChild<DownloadWidget *>();
    QVERIFY(line);
    line->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(download->state(), QWebEngineDownloadRequest::DownloadCancelled,
                              20000);
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("status"))->text(),
             fixedText(Strings::DownloadCancelled));
    QTRY_COMPARE_WITH_TIMEOUT(filesIn(downloads()), QStringList(), 20000);
}

// A download whose connection breaks off: the engine resumes it by itself from the bytes it
// has (never from the start), the user is not asked again, and when it gives up the one line
// says that it failed and why. 重试 goes on from there into the same file, still without
// asking, and the file is whole.
void tst_PortalView::brokenDownload()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    int asked = 0;
    const ModalAnswerer<QFileDialog> answerer([&asked](QFileDialog *dialog) {
        ++asked;
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_server.setBreakDownloads(true);
    view.load(m_server.url(QStringLiteral("/download-break")));
    QTRY_VERIFY_WITH_TIMEOUT(view.findChild<DownloadWidget *>(), 20000);
    auto *line = view.findChild<DownloadWidget *>();
    auto *retry = line->findChild<QPushButton *>(QStringLiteral("retry"));
    QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible(), 30000);
    const QString status = line->findChild<QLabel *>(QStringLiteral("status"))->text();
    QCOMPARE(status,
             fixedText(Strings::DownloadFailed)
                 .arg(fixedText(Strings::DownloadServerContentLengthMismatch)));
    QVERIFY(!line->findChild<QPushButton *>(QStringLiteral("cancel"))->isVisible());

    const QByteArray fromBreak =
        "\r\nRange: bytes=" + QByteArray::number(TestHttpServer::kBreakAt) + "-\r\n";
    const auto resumed = [this, &fromBreak](qsizetype from) {
        const QList<QByteArray> heads = m_server.heads("/download-break");
        return std::all_of(heads.cbegin() + from, heads.cend(), [&](const QByteArray &head) {
            return QByteArray(head + "\r\n").contains(fromBreak);
        });
    };
    const qsizetype before = m_server.heads("/download-break").size();
    QVERIFY(!m_server.heads("/download-break").constFirst().contains("Range:"));
    QVERIFY(resumed(1));

    m_server.setBreakDownloads(false);
    retry->click();
    QTRY_VERIFY_WITH_TIMEOUT(line->findChild<QPushButton *>(QStringLiteral("open"))->isVisible(),
                             20000);
    QCOMPARE(m_server.heads("/download-break").size(), before + 1);
    QVERIFY(resumed(before));
    const QString target = QDir(downloads()).filePath(QStringLiteral("broken.bin"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), TestHttpServer::downloadBytes(TestHttpServer::kBreakingDownloadSize));
    QCOMPARE(filesIn(downloads()), QStringList { QStringLiteral("broken.bin") });
    QCOMPARE(asked, 1);
    QCOMPARE(view.findChildren<DownloadWidget *>().size(), 1);
    file.remove();
}

void tst_PortalView::signIn_data()
{
    QTest::addColumn<bool>("proxied");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("title");
    QTest::newRow("site: signed in") << false << true << QStringLiteral("signed in");
    QTest::newRow("site: cancelled") << false << false << QStringLiteral("refused");
    // The engine keeps a proxy's credentials for the run: the refusal comes first.
    QTest::newRow("proxy: cancelled") << true << false << QStringLiteral("proxy refused");
    QTest::newRow("proxy: signed in") << true << true << QStringLiteral("welcome");
}

// The sign-in of a site, or of the proxy in between (the whole run's proxy, for an address
// only it knows): asked once, named by site or proxy and realm, with the user name field
// focused. Nothing is sent before the user answers and nothing is tried again on its own:
// signed in, the second request carries exactly the credentials typed; cancelled, the refusal
// page stays.
void tst_PortalView::signIn()
{
    QFETCH(bool, proxied);
    QFETCH(bool, accept);
    QFETCH(QString, title);
    TestHttpServer site;
    const TestHttpServer &server = proxied ? m_proxy : site;
    const QUrl page = proxied ? QUrl(QStringLiteral("http://portal.test/page/")
                                     + QLatin1String(accept ? "welcome" : "turned-away"))
                              : site.url(QStringLiteral("/auth"));
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QStringList shown;
    QString focused;
    int asked = 0;
    const ModalAnswerer<SignInDlg> answerer([&](SignInDlg *dialog) {
        if (++asked > 1) {
            dialog->reject();
            return;
        }
        for (QLabel *label : dialog->findChildren<QLabel *>())
            shown.append(label->text());
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        if (!accept) {
            dialog->reject();
            return;
        }
        type(dialog->findChild<QLineEdit *>(QStringLiteral("user")), TestHttpServer::authUser());
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("password"));
        type(password, TestHttpServer::authPassword());
        QTest::keyClick(password, Qt::Key_Return);
    });
    view.load(page);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), title, 20000);
    const QString question = shown.join(QLatin1Char('\n'));
    // The site by scheme, host and port; the realm as the site's own quoted words.
    QVERIFY2(question.contains(
                 proxied ? fixedText(Strings::SignInProxy).arg(QStringLiteral("127.0.0.1"))
                         : fixedText(Strings::SignInSite)
                               .arg(site.url(QString()).toString(QUrl::StripTrailingSlash))),
             qPrintable(question));
    QVERIFY2(question.contains(
                 fixedText(Strings::SignInRealm)
                     .arg(proxied ? TestHttpServer::proxyRealm() : TestHttpServer::authRealm())),
             qPrintable(question));
    QCOMPARE(focused, QStringLiteral("user"));
    QTest::qWait(1000);
    QCOMPARE(asked, 1);

    const QList<QByteArray> heads = server.heads(proxied ? page.toEncoded() : "/auth");
    QCOMPARE(heads.size(), accept ? 2 : 1);
    QVERIFY(!heads.first().contains("Authorization"));
    if (accept) {
        const QByteArray credentials =
            (proxied ? "\r\nProxy-Authorization: Basic " : "\r\nAuthorization: Basic ")
            + (TestHttpServer::authUser() + QLatin1Char(':') + TestHttpServer::authPassword())
                  .toUtf8()
                  .toBase64();
        QVERIFY2(heads.at(1).contains(QByteArray(credentials + "\r\n"))
                     || heads.at(1).endsWith(credentials),
                 heads.at(1).constData());
    }
    QCOMPARE(view.url(), page);
}

// A self-signed certificate for 127.0.0.1 (key and certificate files named after stem in the
// session's home), as a server's TLS configuration; an empty one when openssl fails.
QSslConfiguration tst_PortalView::selfSigned(const QString &stem) const
{
    const QString key = home(stem + QStringLiteral("-key.pem"));
    const QString cert = home(stem + QStringLiteral("-cert.pem"));
    const ChildProgram::Ended openssl = ChildProgram::run(
        QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
          QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
          QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
          QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
          QStringLiteral("subjectAltName=IP:127.0.0.1") },
        60000);
    if (!openssl.finished || openssl.exitCode != 0) {
        qWarning("openssl: %s", openssl.err.constData());
        return QSslConfiguration();
    }
    QFile keyFile(key);
    QFile certFile(cert);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly))
        return QSslConfiguration();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&certFile));
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    return tls;
}

// A self-signed certificate: the warning names the host and is refused by default (the error
// page); "continue" shows the page, and that certificate on that origin is trusted from then on
// for the run without asking again. Another certificate, on another port or on the same one,
// is asked about again.
void tst_PortalView::certificateError()
{
    const QSslConfiguration tls = selfSigned(QStringLiteral("first"));
    const QSslConfiguration otherTls = selfSigned(QStringLiteral("second"));
    QVERIFY(!tls.localCertificate().isNull() && !otherTls.localCertificate().isNull());
    QVERIFY(tls.localCertificate() != otherTls.localCertificate());
    TestHttpServer server(tls);
    TestHttpServer otherPort(otherTls);

    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QStringList warnings;
    std::unique_ptr<ModalAnswerer<QMessageBox>> answerer;
    const auto answer = [&](const QString &button) {
        answerer = std::make_unique<ModalAnswerer<QMessageBox>>(
            [&warnings, button](QMessageBox *box) {
                warnings.append(box->text());
                QCOMPARE(box->defaultButton()->text(), QStringLiteral("返回（推荐）"));
                clickButton(box, button);
            },
            50, ModalAnswerer<QMessageBox>::FirstOnly);
    };
    const auto refused = [&](const QUrl &url) {
        view.load(url);
        return QTest::qWaitFor([&] { return view.url() == view.errorPageUrl(); }, 20000)
            && QTest::qWaitFor([&] { return view.title() == QStringLiteral("页面无法打开"); },
                               20000);
    };

    answer(QStringLiteral("返回（推荐）"));
    QVERIFY(refused(server.url(QStringLiteral("/page/secure"))));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QLatin1String("127.0.0.1")), qPrintable(warnings.first()));
    QVERIFY(!server.requests().contains("/page/secure"));

    // The title follows the load a little later with Qt 6.8: it is waited for.
    answer(QStringLiteral("继续访问"));
    QVERIFY(load(view, server.url(QStringLiteral("/page/secure"))));
    QTRY_COMPARE(view.title(), QStringLiteral("secure"));
    QCOMPARE(warnings.size(), 2);

    QVERIFY(load(view, server.url(QStringLiteral("/page/again"))));
    QTRY_COMPARE(view.title(), QStringLiteral("again"));
    QCOMPARE(warnings.size(), 2);

    answer(QStringLiteral("返回（推荐）"));
    QVERIFY(refused(otherPort.url(QStringLiteral("/page/other"))));
    QCOMPARE(warnings.size(), 3);
    QVERIFY(!otherPort.requests().contains("/page/other"));

    QVERIFY(load(view, server.url(QStringLiteral("/page/still"))));
    QCOMPARE(warnings.size(), 3);
    // Another certificate on the origin let through: never let through unasked. Qt 6.4's engine
    // asks again; Qt 6.8's refuses it by itself, without a question.
    server.setTlsConfiguration(otherTls);
    answer(QStringLiteral("返回（推荐）"));
    QVERIFY(refused(server.url(QStringLiteral("/page/replaced"))));
    QVERIFY(warnings.size() == 4
            || (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) && warnings.size() == 3));
    QVERIFY(!server.requests().contains("/page/replaced"));
}

// A page's request for a permission is put to the user, naming the site; the answer reaches the
// page, holds for that origin without asking again, and another origin is asked on its own.
void tst_PortalView::permissionAnswerHoldsForItsOrigin()
{
    TestHttpServer other;
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QStringList questions;
    QString answer;
    ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        questions.append(box->text());
        clickButton(box, answer);
    });
    const auto request = [&view](const QString &marker) {
        view.page()->runJavaScript(QStringLiteral("Notification.requestPermission().then("
                                                  "answer => document.title = '%1 ' + answer)")
                                       .arg(marker));
    };

    answer = QStringLiteral("允许");
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/asking"))));
    request(QStringLiteral("first"));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("first granted"), 20000);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(m_server.url(QString()).authority()),
             qPrintable(questions.first()));
    QVERIFY2(questions.first().contains(QStringLiteral("通知")), qPrintable(questions.first()));

    answer = QStringLiteral("拒绝");
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/again"))));
    request(QStringLiteral("again"));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("again granted"), 20000);
    QCOMPARE(questions.size(), 1);

    QVERIFY(load(view, other.url(QStringLiteral("/page/elsewhere"))));
    request(QStringLiteral("elsewhere"));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("elsewhere denied"), 20000);
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions.last().contains(other.url(QString()).authority()),
             qPrintable(questions.last()));
}

void tst_PortalView::reloadFormAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("sent");
    QTest::newRow("sent again") << QStringLiteral("再次提交") << 2;
    QTest::newRow("kept") << QStringLiteral("取消") << 1;
}

// Reloading the answer to a form sent with POST asks first, and sends the form again only
// when the user says so; a page fetched with GET reloads without a question.
void tst_PortalView::reloadFormAnswer()
{
    QFETCH(QString, answer);
    QFETCH(int, sent);
    TestHttpServer server;
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    QVERIFY(load(view, server.url(QStringLiteral("/form"))));
    int asked = 0;
    const ModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
        ++asked;
        clickButton(box, answer);
    });

    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.reload(); // a GET: no question
    QVERIFY(finished.wait(20000));
    QCOMPARE(server.requests().count("/form"), 2);
    finished.clear();
    view.page()->runJavaScript(QStringLiteral("document.getElementById('form').submit()"));
    QVERIFY(finished.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("posted"), 20000);
    QCOMPARE(server.requests().count("/posted"), 1);
    QCOMPARE(asked, 0);

    view.reload();
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().count("/posted"), sent, 20000);
    QTest::qWait(1000);
    QCOMPARE(server.requests().count("/posted"), sent);
    QCOMPARE(asked, 1);
    QCOMPARE(view.title(), QStringLiteral("posted"));
}

// An allowed notification shows in the screen's bottom right corner with its title, text and
// site; clicking it tells the page and takes it away.
void tst_PortalView::notification()
{
    TestHttpServer site;
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    const ModalAnswerer<QMessageBox> answerer(
        [](QMessageBox *box) { clickButton(box, QStringLiteral("允许")); });
    QVERIFY(
        showPage(view, QStringLiteral("<title>waiting</title>"), site.url(QStringLiteral("/"))));
    view.page()->runJavaScript(QStringLiteral(
        "Notification.requestPermission().then(() => {"
        "  const shown = new Notification('Invoice ready', { body: 'Number 4711 is paid.' });"
        "  shown.onclick = () => document.title = 'clicked';"
        "})"));
    const auto shownPopup = [] {
        NotificationPopup *found = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *popup = qobject_cast<NotificationPopup *>(widget);
                popup && popup->isVisible())
                found = popup;
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(), 20000);
    NotificationPopup *popup = shownPopup();
    QStringList texts;
    for (QLabel *label : popup->findChildren<QLabel *>())
        texts.append(label->text());
    QCOMPARE(texts,
             (QStringList { QStringLiteral("Invoice ready"), QStringLiteral("Number 4711 is paid."),
                            QStringLiteral("127.0.0.1") }));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = popup->frameGeometry();
    QVERIFY2(screen.contains(placed) && screen.right() - placed.right() < 40
                 && screen.bottom() - placed.bottom() < 40,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));

    const QPointer<NotificationPopup> shown = popup;
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(popup->width() / 2, popup->height() - 8));
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("clicked"), 20000);
    QTRY_VERIFY(!shown || !shown->isVisible());
}

// Find in page: typing finds the first match; Enter goes on and Shift+Enter back, both round
// the end of the page; Escape closes the bar and gives the page the keys again.
void tst_PortalView::findWraps()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    QVERIFY(showPage(view, QStringLiteral("<p>needle</p><p>hay</p><p>needle</p><p>hay needle</p>"),
                     m_server.url(QStringLiteral("/"))));
    QTest::keyClick(view.focusProxy(), Qt::Key_F, Qt::ControlModifier);
    auto *bar = view.findChild<QFrame *>(QStringLiteral("findBar"));
    QVERIFY(bar && bar->isVisible());
    auto *text = bar->findChild<QLineEdit *>(QStringLiteral("findText"));
    QTRY_VERIFY(text->hasFocus());
    QLabel *matches = bar->findChild<QLabel *>();
    QTest::keyClicks(text, QStringLiteral("needle"));
    QTRY_COMPARE_WITH_TIMEOUT(matches->text(), QStringLiteral("1/3"), 10000);
    for (const char *expected : { "2/3", "3/3", "1/3" }) {
        QTest::keyClick(text, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(matches->text(), QLatin1String(expected), 10000);
    }
    QTest::keyClick(text, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(matches->text(), QStringLiteral("3/3"), 10000);

    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(view.focusProxy()->hasFocus());
}

// Zoom by keys and by Ctrl+wheel, in the same steps, is each window's own: a popup zoomed
// leaves its opener as it was and keeps its zoom to its next page; the wheel without Ctrl does
// not zoom.
void tst_PortalView::zoomPersistsPerPopup()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    QVERIFY(showPage(view,
                     QStringLiteral("<title>opener</title>")
                         + clickToRun(QStringLiteral(
                             "window.open('/page/zoomed', 'zoomed', 'width=500,height=400')")),
                     m_server.url(QStringLiteral("/"))));
    QVERIFY(clickLink(view, QPoint(40, 100), m_server.url(QStringLiteral("/#go"))));
    QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 20000);
    PortalPopupWindow *popup = popups().constFirst();
    QTRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), QStringLiteral("zoomed"), 20000);
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popup));
    PortalView *zoomed = popup->view();

    QTest::keyClick(zoomed->focusProxy(), Qt::Key_Equal, Qt::ControlModifier);
    QTRY_COMPARE(zoomed->zoomFactor(), 1.1);
    wheel(zoomed->focusProxy(), 1, Qt::ControlModifier);
    QTRY_COMPARE(zoomed->zoomFactor(), 1.25);
    wheel(zoomed->focusProxy(), -1, Qt::NoModifier);
    QCOMPARE(zoomed->zoomFactor(), 1.25);
    QCOMPARE(view.zoomFactor(), 1.0);

    QVERIFY(load(*zoomed, m_server.url(QStringLiteral("/page/next"))));
    QCOMPARE(zoomed->zoomFactor(), 1.25);
    QCOMPARE(view.zoomFactor(), 1.0);

    wheel(view.focusProxy(), -1, Qt::ControlModifier);
    QTRY_COMPARE(view.zoomFactor(), 0.9);
    QCOMPARE(zoomed->zoomFactor(), 1.25);
    QTest::keyClick(zoomed->focusProxy(), Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(zoomed->zoomFactor(), 1.0);
    QCOMPARE(view.zoomFactor(), 0.9);
    delete popup;
}

// The mouse's back and forward buttons move through the page's history: the engine's own
// handling, which the view's filter on the page's surface lets through.
void tst_PortalView::mouseBackAndForward()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    view.show();
    const QUrl first = m_server.url(QStringLiteral("/page/first"));
    const QUrl second = m_server.url(QStringLiteral("/page/second"));
    QVERIFY(load(view, first));
    QVERIFY(load(view, second));
    QWidget *surface = view.focusProxy();
    const QPoint middle(surface->width() / 2, surface->height() / 2);
    QTest::mouseClick(surface, Qt::BackButton, {}, middle);
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), first, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("first"), 20000);
    QTest::mouseClick(surface, Qt::ForwardButton, {}, middle);
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), second, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("second"), 20000);
}

// The page asks to be printed, and then the user presses Ctrl+P: each time the preview shows the
// page, and its print button, to a PDF file (no printer is needed for one), writes the engine's
// own PDF document, with the page's text.
void tst_PortalView::printToPdfFile()
{
    PortalView view(QWebEngineProfile::defaultProfile(), nullptr);
    QVERIFY(showPage(view, QStringLiteral("<p>Statement 4711 for Corvantis</p>"),
                     m_server.url(QStringLiteral("/"))));
    QString file;
    int previews = 0;
    const ModalAnswerer<QPrintPreviewDialog> previewer([&previews](QPrintPreviewDialog *preview) {
        ++previews;
        QVERIFY(preview->findChild<QPrintPreviewWidget *>()->pageCount() >= 1);
        for (QAction *action : preview->findChildren<QAction *>()) {
            if (action->text() == QLatin1String("Print")
                || action->text() == QStringLiteral("打印")) {
                QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
                return;
            }
        }
        QFAIL("no print button in the preview");
    });
    // The preview asks for the file itself when the printer is a PDF file, else through the
    // print dialog, where "Print to File (PDF)" is chosen.
    const ModalAnswerer<QFileDialog> saver([&file](QFileDialog *dialog) {
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const ModalAnswerer<QPrintDialog> answerer([&file](QPrintDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (name)
            name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto textOf = [](const QString &pdf) {
        const ChildProgram::Ended text =
            ChildProgram::run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }, 30000);
        return text.finished && text.exitCode == 0 ? QString::fromUtf8(text.out).simplified()
                                                   : QString();
    };

    file = home(QStringLiteral("asked by the page.pdf"));
    view.page()->runJavaScript(QStringLiteral("window.print()"));
    QTRY_COMPARE_WITH_TIMEOUT(textOf(file), QStringLiteral("Statement 4711 for Corvantis"), 30000);
    QCOMPARE(previews, 1);

    // Without a window manager the window does not get the keys back by itself.
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    file = home(QStringLiteral("Ctrl+P.pdf"));
    QTRY_VERIFY_WITH_TIMEOUT(!view.findChild<QPrintPreviewDialog *>(), 20000);
    QTest::keyClick(view.focusProxy(), Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(textOf(file), QStringLiteral("Statement 4711 for Corvantis"), 30000);
    QCOMPARE(previews, 2);
}

int main(int argc, char **argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    tst_PortalView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portalview.moc"
