#include "LockKeyWatcher.h"
#include "MyStateBar.h"
#include "ResourceIds.h"
#include "XClient.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

// Whether the build reads the lock keys through xcb-xkb, or has only the watcher that knows none.
constexpr bool kLockKeysFromXkb = QUORVEL_LOCK_KEYS_XCB;

} // namespace

// Runs under its own X server: the lock keys are pressed with xdotool, and the panes follow the
// keyboard's Xkb indicators (or, built without xcb-xkb, stay empty).
class tst_LockKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void watcher();
    void lockKeys_data();
    void lockKeys();

private:
    static void press(const QString &key);
};

void tst_LockKeys::press(const QString &key)
{
    QString error;
    QVERIFY2(XClient::xdotool({ QStringLiteral("key"), key }, &error), qPrintable(error));
}

void tst_LockKeys::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

// On X11 the platform's watcher knows the keyboard's lock state exactly when xcb-xkb is built in.
void tst_LockKeys::watcher()
{
    const std::unique_ptr<LockKeyWatcher> watcher(LockKeyWatcher::create());
    QCOMPARE(watcher->state().known, kLockKeysFromXkb);
    QCOMPARE(watcher->state().caps, false);
    QCOMPARE(watcher->state().num, false);
}

void tst_LockKeys::lockKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("text");
    QTest::newRow("Caps Lock") << QStringLiteral("Caps_Lock") << 1 << QStringLiteral("CAP");
    QTest::newRow("Num Lock") << QStringLiteral("Num_Lock") << 2 << QStringLiteral("NUM");
    // Scroll Lock is read the same way, but the X server's default keymap drives no indicator
    // from the Scroll_Lock key, so it cannot be pressed here.
}

void tst_LockKeys::lockKeys()
{
    QFETCH(QString, key);
    QFETCH(int, pane);
    QFETCH(QString, text);

    const int indicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                               ID_INDICATOR_SCRL };
    QMainWindow window;
    auto *bar = new MyStateBar(&window);
    QVERIFY(bar->SetIndicators(indicators, 4));
    window.setStatusBar(bar);
    bar->SetWindowText(QString());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(bar->GetPaneText(i), QString());

    press(key);
    if (kLockKeysFromXkb) {
        QTRY_COMPARE(bar->GetPaneText(pane), text);
    } else {
        // The indicator is on in the X server by now; nothing tells the bar.
        QTest::qWait(500);
        QCOMPARE(bar->GetPaneText(pane), QString());
    }
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("Corvantis"));
    for (int i = 1; i < 4; ++i) {
        if (i != pane)
            QCOMPARE(bar->GetPaneText(i), QString());
    }

    press(key);
    QTRY_COMPARE(bar->GetPaneText(pane), QString());
    QCOMPARE(bar->GetPaneText(0), QStringLiteral("Corvantis"));
}

QTEST_MAIN(tst_LockKeys)
#include "tst_lockkeys.moc"
