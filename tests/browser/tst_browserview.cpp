#include "CQuorvelView.h"
#include "ChildProgram.h"
#include "ModalAnswerer.h"
#include "PortalProfile.h"
#include "DemoPortal.h"
#include "ResourceIds.h"
#include "TestHttpServer.h"
#include "URLDlg.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

QString errorPageSource()
{
    return qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/error");
}

// A program folder for the views made while it lives: with the shipped error page in it, or
// without.
struct ProgramFolder
{
    explicit ProgramFolder(bool withErrorPage, const QString &subPath = QString())
        : previous(shared()->programFolder())
    {
        path = subPath.isEmpty() ? temp.path() : temp.filePath(subPath);
        QDir().mkpath(path);
        if (withErrorPage)
            QFile::copy(errorPageSource(), path + QStringLiteral("/error"));
        shared()->setProgramFolder(path);
    }
    ~ProgramFolder() { shared()->setProgramFolder(previous); }
    static PortalProfile *shared()
    {
        return PortalProfile::of(QWebEngineProfile::defaultProfile());
    }

    QTemporaryDir temp;
    QString path;
    QString previous;
};

bool load(CQuorvelView &view, const QUrl &url)
{
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.Navigate2(url.toString());
    return finished.wait(20000) && finished.first().first().toBool();
}

// The loading reports of a page, in order.
class LoadLog : public QObject
{
public:
    explicit LoadLog(QWebEnginePage *page)
    {
        connect(page, &QWebEnginePage::loadingChanged, this,
                [this](const QWebEngineLoadingInfo &info) {
                    m_entries.append({ info.url(), info.status() });
                });
    }
    int count(const QUrl &url, QWebEngineLoadingInfo::LoadStatus status) const
    {
        return int(std::count(m_entries.cbegin(), m_entries.cend(), qMakePair(url, status)));
    }
    int loadsOf(const QUrl &url) const
    {
        return count(url, QWebEngineLoadingInfo::LoadStartedStatus);
    }

private:
    QList<QPair<QUrl, QWebEngineLoadingInfo::LoadStatus>> m_entries;
};

} // namespace

class tst_BrowserView : public QObject
{
    Q_OBJECT

private slots:
    void errorPagePath_data();
    void errorPagePath();
    void goodPage();
    void failedNavigation_data();
    void failedNavigation();
    void malformedAddress_data();
    void malformedAddress();
    void successStatus();
    void errorPageFails();
    void missingErrorPage();
    void addressDialog_data();
    void addressDialog();
    void backAndForward();
    void backFromErrorPage_data();
    void backFromErrorPage();
    void refreshAndStop();
    void privateAuthority_data();
    void privateAuthority();

private:
    TestHttpServer m_server;
};

// Resolved against the program's folder when the view is created; a path that needs more
// than 127 characters still fits the 256-byte buffer, one that needs more does not.
void tst_BrowserView::errorPagePath_data()
{
    QTest::addColumn<int>("subDirLength");
    QTest::addColumn<bool>("formed");
    QTest::newRow("short") << 0 << true;
    QTest::newRow("past 128") << 150 << true;
    QTest::newRow("past 255") << 250 << false;
}

void tst_BrowserView::errorPagePath()
{
    QFETCH(int, subDirLength);
    QFETCH(bool, formed);
    ProgramFolder dir(false, QString(subDirLength, QLatin1Char('d')));
    CQuorvelView view;
    const QString expected = QDir(dir.path).absoluteFilePath(QStringLiteral("error"));
    QCOMPARE(expected.toUtf8().size() > 255, !formed);
    QCOMPARE(view.errorPageUrl(), formed ? QUrl::fromLocalFile(expected) : QUrl());
}

void tst_BrowserView::goodPage()
{
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/good"))));
    QCOMPARE(view.title(), QStringLiteral("good"));
    QTest::qWait(300);
    QCOMPARE(view.url(), m_server.url(QStringLiteral("/page/good")));
}

void tst_BrowserView::failedNavigation_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::newRow("404") << m_server.url(QStringLiteral("/status/404"));
    QTest::newRow("500") << m_server.url(QStringLiteral("/status/500"));
    QTest::newRow("refused") << TestHttpServer::refusedUrl();
}

// The whole view goes to the error page.
void tst_BrowserView::failedNavigation()
{
    QFETCH(QUrl, url);
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/good"))));

    view.Navigate2(url.toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), view.errorPageUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
}

void tst_BrowserView::malformedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("port past 65535") << QStringLiteral("http://127.0.0.1:99999/portal/home");
    QTest::newRow("space in the host") << QStringLiteral("http://portal .test/portal/home");
    QTest::newRow("CR/LF in the host") << QStringLiteral("http://portal\r\n.test/portal/home");
    QTest::newRow("unclosed IPv6") << QStringLiteral("http://[::1/portal/home");
    QTest::newRow("unclosed IPv6 with port") << QStringLiteral("http://[::1:8080/portal/home");
    QTest::newRow("no host") << QStringLiteral("http://:8080/portal/home");
    QTest::newRow("numeric host, no IPv4 address")
        << QStringLiteral("http://300.1.1.1/portal/home");
}

// An address that is none at all gets the error page, never a blank window.
void tst_BrowserView::malformedAddress()
{
    QFETCH(QString, address);
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    view.Navigate2(address);
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), view.errorPageUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
}

void tst_BrowserView::successStatus()
{
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/good"))));
    LoadLog loading(view.page());

    view.Navigate2(m_server.url(QStringLiteral("/status/204")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().contains("/status/204"), 20000);
    QTest::qWait(1500);
    QCOMPARE(view.url(), m_server.url(QStringLiteral("/page/good")));
    QCOMPARE(view.title(), QStringLiteral("good"));
    QCOMPARE(loading.loadsOf(view.errorPageUrl()), 0);
}

// The loop guard: when the error page itself fails, the view stays with the engine's own error
// display instead of loading the error page again.
void tst_BrowserView::errorPageFails()
{
    ProgramFolder dir(false);
    CQuorvelView view;
    view.show();
    LoadLog loading(view.page());
    view.Navigate2(m_server.url(QStringLiteral("/status/404")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loading.loadsOf(view.errorPageUrl()), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        loading.count(view.errorPageUrl(), QWebEngineLoadingInfo::LoadFailedStatus), 1, 20000);
    QTest::qWait(2000);
    QCOMPARE(loading.loadsOf(view.errorPageUrl()), 1);
    QCOMPARE(view.url(), view.errorPageUrl());
}

// With no error-page path the first failed navigation ends the process, with exit code 0, after
// the message. The view runs in a child process (missingErrorPageChild below).
void tst_BrowserView::missingErrorPage()
{
    ChildProgram program;
    QProcess &child = program.process();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_BROWSERVIEW_CHILD"),
               m_server.url(QStringLiteral("/page/good")).toString() + QLatin1Char(' ')
                   + m_server.url(QStringLiteral("/status/404")).toString());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy finished(&child, &QProcess::finished);
    QVERIFY(program.start(QCoreApplication::applicationFilePath()));
    QVERIFY(finished.wait(60000)); // the event loop runs meanwhile: this process serves the pages
    const QByteArray out = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(out,
             QByteArray("error page path empty\n"
                        "good page loaded\n"
                        "message: Corvantis|缺少客户端文件，请重新下载客户端|icon 0|buttons OK\n"));
}

void tst_BrowserView::addressDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QUrl>("expected");
    const QString address =
        m_server.url(QStringLiteral("/page/typed?q=%E4%B8%AD&x=1#part")).toString();
    QTest::newRow("address") << address << true << QUrl(address);
    QTest::newRow("empty: the engine's blank page")
        << QString() << true << QUrl(QStringLiteral("about:blank"));
    QTest::newRow("cancelled") << address << false << m_server.url(QStringLiteral("/page/start"));
}

void tst_BrowserView::addressDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QUrl, expected);
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/start"))));

    // The address dialog: `typed` typed into it, then OK, or Cancel.
    const ModalAnswerer<URLDlg> answerer(
        [&](URLDlg *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("IDC_URL"));
            for (const QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QLatin1String(ok ? "IDOK" : "IDCANCEL")),
                Qt::LeftButton);
        },
        50, ModalAnswerer<URLDlg>::FirstOnly);
    QVERIFY(view.OnCmdMsg(ID_NAV_ADDRESS));
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), expected, 20000);
    QTest::qWait(300);
    QCOMPARE(view.url(), expected);
    QVERIFY(!view.findChild<URLDlg *>());
}

void tst_BrowserView::backAndForward()
{
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    const QUrl first = m_server.url(QStringLiteral("/page/first"));
    const QUrl second = m_server.url(QStringLiteral("/page/second"));

    QVERIFY(view.OnCmdMsg(ID_NAV_BACK)); // no history: nothing happens
    QVERIFY(load(view, first));
    QVERIFY(load(view, second));
    QVERIFY(view.OnCmdMsg(ID_NAV_BACK));
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), first, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("first"), 20000);
    QVERIFY(view.OnCmdMsg(ID_NAV_FORWARD));
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), second, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("second"), 20000);
    QVERIFY(view.OnCmdMsg(ID_NAV_FORWARD)); // nothing ahead
    QTest::qWait(500);
    QCOMPARE(view.url(), second);
    QVERIFY(!view.OnCmdMsg(ID_FILE_NEW));
}

void tst_BrowserView::backFromErrorPage_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back command") << QStringLiteral("command");
    QTest::newRow("the error page's retry button") << QStringLiteral("retry");
}

// Back from the error page lands on the last page that loaded, not on the failed address
// (which would fail again and bring the error page back).
void tst_BrowserView::backFromErrorPage()
{
    QFETCH(QString, how);
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    const QUrl good = m_server.url(QStringLiteral("/page/lastgood"));
    QVERIFY(load(view, good));
    view.Navigate2(m_server.url(QStringLiteral("/status/500")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), view.errorPageUrl(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
    const int failedLoads = m_server.requests().count("/status/500");

    if (how == QLatin1String("command"))
        QVERIFY(view.OnCmdMsg(ID_NAV_BACK));
    else
        view.page()->runJavaScript(QStringLiteral("document.querySelector('button').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(view.url(), good, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("lastgood"), 20000);
    QTest::qWait(500);
    QCOMPARE(view.url(), good);
    QCOMPARE(m_server.requests().count("/status/500"), failedLoads);
}

void tst_BrowserView::refreshAndStop()
{
    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    QVERIFY(load(view, m_server.url(QStringLiteral("/page/again"))));
    QCOMPARE(m_server.requests().count("/page/again"), 1);
    QVERIFY(view.OnCmdMsg(ID_NAV_REFRESH));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().count("/page/again"), 2, 20000);

    // Stopping a load that has not answered is no failure: no error page.
    LoadLog loading(view.page());
    view.Navigate2(m_server.url(QStringLiteral("/slow")).toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests().contains("/slow"), 20000);
    QVERIFY(view.OnCmdMsg(ID_NAV_STOP));
    QTest::qWait(1500);
    QCOMPARE(loading.loadsOf(view.errorPageUrl()), 0);
    QVERIFY(view.OnCmdMsg(ID_NAV_STOP)); // idle: nothing happens
}

// The demo portal over https, its certificate from its own authority: shown when the CA file
// setting names that authority, else refused by the engine and replaced by the error page.
// The engine remembers a certificate let through for the rest of the run, so the refusal
// comes first.
void tst_BrowserView::privateAuthority_data()
{
    QTest::addColumn<bool>("withCaFile");
    QTest::newRow("without the CA file") << false;
    QTest::newRow("with the CA file") << true;
}

void tst_BrowserView::privateAuthority()
{
    QFETCH(bool, withCaFile);
    QTemporaryDir state;
    DemoPortal portal;
    QString error;
    QVERIFY2(portal.start(QDir(qEnvironmentVariable("QUORVEL_BIN_DIR"))
                              .filePath(QStringLiteral("quorvel-demo-portal")),
                          30000, &error,
                          { QStringLiteral("--tls"), QStringLiteral("--state"), state.path() }),
             qPrintable(error));
    if (withCaFile)
        qputenv("QUORVEL_CA_FILE", QFile::encodeName(portal.caFile()));
    const auto unset = qScopeGuard([] { qunsetenv("QUORVEL_CA_FILE"); });

    ProgramFolder dir(true);
    CQuorvelView view;
    view.show();
    // Without the CA file the certificate warning comes up and is refused, as its default
    // button does; with it, nothing is asked.
    int warnings = 0;
    const ModalAnswerer<QMessageBox> answerer([&warnings](QMessageBox *box) {
        ++warnings;
        box->defaultButton()->click();
    });
    const QUrl page(QString::fromLatin1(portal.hostSetting() + "/getpwd"));
    view.Navigate2(page.toString());
    if (!withCaFile) {
        QTRY_COMPARE_WITH_TIMEOUT(warnings, 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(view.url(), view.errorPageUrl(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("页面无法打开"), 20000);
        for (const DemoPortal::Request &request : portal.requests())
            QCOMPARE(request.method, QByteArray("TLS")); // handshakes refused, no page asked for
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(view.title().endsWith(QStringLiteral("Corvantis 信息服务门户")),
                             20000);
    QCOMPARE(view.url(), page);
    QCOMPARE(warnings, 0);
    QTRY_VERIFY(!portal.requests().isEmpty());
    QCOMPARE(portal.requests().last().target, QByteArray("/getpwd"));
    QCOMPARE(portal.requests().last().status, 200);
}

// The child of missingErrorPage: a program folder too long for the error-page path, a good
// page, then a failing one; the message box is answered and reported on standard output.
static int missingErrorPageChild(const QString &urls)
{
    QTemporaryDir temp;
    const QString deep = temp.filePath(QString(200, QLatin1Char('a')) + QLatin1Char('/')
                                       + QString(60, QLatin1Char('b')));
    QDir().mkpath(deep);
    PortalProfile::of(QWebEngineProfile::defaultProfile())->setProgramFolder(deep);

    CQuorvelView view;
    view.show();
    std::printf("error page path %s\n", view.errorPageUrl().isEmpty() ? "empty" : "formed");
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (ok && view.title() == QLatin1String("good")) {
            std::printf("good page loaded\n");
            std::fflush(stdout);
            view.Navigate2(urls.section(QLatin1Char(' '), 1, 1));
        }
    });
    const ModalAnswerer<QMessageBox> answerer(
        [](QMessageBox *box) {
            std::printf("message: %s|%s|icon %d|buttons %s\n", qPrintable(box->windowTitle()),
                        qPrintable(box->text()), int(box->icon()),
                        box->standardButtons() == QMessageBox::Ok ? "OK" : "other");
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
        },
        20);
    view.Navigate2(urls.section(QLatin1Char(' '), 0, 0));
    QTimer::singleShot(40000, [] {
        std::printf("no exit\n");
        QCoreApplication::exit(3);
    });
    return QApplication::exec();
}

int main(int argc, char **argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TST_BROWSERVIEW_CHILD"))
        return missingErrorPageChild(qEnvironmentVariable("TST_BROWSERVIEW_CHILD"));
    tst_BrowserView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserview.moc"
