#include "BrowserEngineStartup.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest>

namespace {

bool powerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The top-level window of the process that shows an engine view.
QWidget *viewWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->findChild<QWebEngineView *>())
            return window;
    }
    return nullptr;
}

} // namespace

// The engine's start-up draws its page's first frame once, off the screen, on a real X server:
// the portal's first frame then finds the driver's shaders compiled.
class tst_FirstFrameWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void drawsOffTheScreenWithoutTheFocusAndGoesAfterTheEnd();
};

void tst_FirstFrameWarmUp::drawsOffTheScreenWithoutTheFocusAndGoesAfterTheEnd()
{
    QWidget dialog;
    dialog.resize(300, 200);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    BrowserEngineStartup startup;
    QSignalSpy finished(&startup, &BrowserEngineStartup::finished);
    startup.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    QCOMPARE(finished.first().first().toBool(), true);

    QPointer<QWidget> window = viewWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Exposed: a window that is not never draws.
    QTRY_VERIFY(window->windowHandle() && window->windowHandle()->isExposed());
    const QRect drawn = window->geometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        QVERIFY2(!screen->geometry().intersects(drawn), "the start-up page showed on a screen");
    const QWebEngineView *view = window->findChild<QWebEngineView *>();
    QVERIFY(!powerOfTwo(view->width()) && !powerOfTwo(view->height()));
    QVERIFY(!powerOfTwo(window->width()) && !powerOfTwo(window->height()));
    QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QTest::qWait(300);
    QCOMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());

    startup.stop();
    QVERIFY(!window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
    QCOMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
}

int main(int argc, char **argv)
{
    // As in the program: the views share the engine's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    prepareWebEngine();
    QApplication app(argc, argv);
    tst_FirstFrameWarmUp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstframewarmup.moc"
