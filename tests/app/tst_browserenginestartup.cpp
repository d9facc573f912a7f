#include "BrowserSideLoader.h"
#include "EngineHelpers.h"
#include "GraphicsShareContext.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

const char *portalUrl()
{
    return "";
}

// The folder the library is loaded from: this program's, where the build puts a link to it.
std::string programFolder()
{
    return QCoreApplication::applicationDirPath().toStdString() + '/';
}

// Whether this process has mapped a file whose name ends so.
bool mapped(const char *fileName)
{
    const QByteArray line = QByteArray("/") + fileName + '\n';
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(line);
}

} // namespace

// The browser side's start-up as the program runs it: the library loaded from beside the
// program at the first paint, then the engine in it. The engine comes up once per process, so
// the cases run in this order: the first one sees it all come up.
class tst_BrowserEngineStartup : public QObject
{
    Q_OBJECT

private slots:
    void beginsAtTheFirstPaintAndOnlyOnce();
    void stoppedBeforeAnyPaintNeverBegins();
    void waitBeginsItWhenNoWindowShowed();

private:
    // Runs the event loop for a while.
    static void spin(int ms) { QTest::qWait(ms); }
};

void tst_BrowserEngineStartup::beginsAtTheFirstPaintAndOnlyOnce()
{
    QWidget first;
    first.resize(200, 100);
    BrowserSideLoader startup(programFolder(), portalUrl, Settings::Source());
    QSignalSpy finished(&startup, &BrowserSideLoader::finished);
    startup.startAtFirstPaintOf(&first);
    spin(300);
    QVERIFY2(!mapped("libQuorvelBrowser.so"),
             "the browser library came in before any window was painted");
    QVERIFY2(!mapped("libQt6WebEngineCore.so.6"),
             "the engine came in before any window was painted");
    QVERIFY(engineHelperProcesses().isEmpty());

    first.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(mapped("libQuorvelBrowser.so"));
    QVERIFY(!engineHelperProcesses().isEmpty());
    // The engine's start waited for no zygote of helpers without a sandbox.
    for (const QString &helper : engineHelperProcesses()) {
        const QByteArray arguments = ProcessTree::commandLine(helper.toLongLong(), 4096);
        QVERIFY2(!arguments.contains("--no-zygote-sandbox"), arguments.constData());
    }

    // Other windows, and asking for the outcome again and again, change nothing: the outcome
    // is the one start-up's.
    QWidget second;
    second.resize(200, 100);
    second.show();
    first.hide();
    first.show();
    spin(300);
    QVERIFY(startup.waitUntilStarted());
    QVERIFY(startup.takeBrowserSide());
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
}

void tst_BrowserEngineStartup::stoppedBeforeAnyPaintNeverBegins()
{
    QWidget window;
    window.resize(200, 100);
    BrowserSideLoader startup(programFolder(), portalUrl, Settings::Source());
    QSignalSpy finished(&startup, &BrowserSideLoader::finished);
    startup.startAtFirstPaintOf(&window);
    startup.stop();
    window.show();
    spin(500);
    QCOMPARE(finished.count(), 0);
    // Stopped stays stopped: the outcome is no engine.
    QVERIFY(!startup.waitUntilStarted());
    QVERIFY(!startup.takeBrowserSide());
    QCOMPARE(finished.count(), 0);
}

void tst_BrowserEngineStartup::waitBeginsItWhenNoWindowShowed()
{
    BrowserSideLoader startup(programFolder(), portalUrl, Settings::Source());
    QSignalSpy finished(&startup, &BrowserSideLoader::finished);
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
}

int main(int argc, char *argv[])
{
    GraphicsShareContext::beforeApplication();
    QApplication application(argc, argv);
    GraphicsShareContext::afterApplication();
    tst_BrowserEngineStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browserenginestartup.moc"
