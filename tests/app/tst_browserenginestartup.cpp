#include "BrowserEngineStartup.h"
#include "EngineHelpers.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// The browser engine's start-up on its own. The engine comes up once per process, so the cases
// run in this order: the first one sees the engine come up.
class TestBrowserEngineStartup : public QObject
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

void TestBrowserEngineStartup::beginsAtTheFirstPaintAndOnlyOnce()
{
    BrowserEngineStartup startup;
    QSignalSpy finished(&startup, &BrowserEngineStartup::finished);
    startup.startInBackground();
    spin(300);
    QVERIFY2(engineHelperProcesses().isEmpty(), "the engine came up before any window was painted");

    QWidget first;
    first.resize(200, 100);
    first.show();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!engineHelperProcesses().isEmpty());

    // Other windows, and asking for the outcome again and again, change nothing: the outcome
    // is the one start-up's.
    QWidget second;
    second.resize(200, 100);
    second.show();
    first.hide();
    first.show();
    spin(300);
    QVERIFY(startup.waitUntilStarted());
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
}

void TestBrowserEngineStartup::stoppedBeforeAnyPaintNeverBegins()
{
    BrowserEngineStartup startup;
    QSignalSpy finished(&startup, &BrowserEngineStartup::finished);
    startup.startInBackground();
    startup.stop();
    QWidget window;
    window.resize(200, 100);
    window.show();
    spin(500);
    QCOMPARE(finished.count(), 0);
    // Stopped stays stopped: the outcome is no engine.
    QVERIFY(!startup.waitUntilStarted());
    QCOMPARE(finished.count(), 0);
}

void TestBrowserEngineStartup::waitBeginsItWhenNoWindowShowed()
{
    BrowserEngineStartup startup;
    QSignalSpy finished(&startup, &BrowserEngineStartup::finished);
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
    QVERIFY(startup.waitUntilStarted());
    QCOMPARE(finished.count(), 1);
}

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestBrowserEngineStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browserenginestartup.moc"
