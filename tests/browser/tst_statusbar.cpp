#include "MyStateBar.h"
#include "ResourceIds.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusTipEvent>
#include <QtTest>

namespace {

const int kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };
const QString kProduct = QStringLiteral("Corvantis");

// A main window with the bar as its status bar, as the frame has it.
struct Window
{
    Window()
    {
        bar = new MyStateBar(&window);
        bar->SetIndicators(kIndicators, 4);
        window.setStatusBar(bar);
        window.resize(600, 200);
    }
    QMainWindow window;
    MyStateBar *bar;
};

} // namespace

class tst_StatusBar : public QObject
{
    Q_OBJECT

private slots:
    void panes();
    void windowText_data();
    void windowText();
    void paneTextIgnored();
    void statusTip();
    void noSeparatorPane();
};

void tst_StatusBar::panes()
{
    Window w;
    QCOMPARE(w.bar->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(w.bar->GetItemID(i), kIndicators[i]);
    QCOMPARE(w.bar->CommandToIndex(ID_SEPARATOR), 0);
    // Offscreen there is no lock state: the indicator panes stay blank.
    for (int i = 1; i < 4; ++i)
        QCOMPARE(w.bar->GetPaneText(i), QString());
}

void tst_StatusBar::windowText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("throughSetWindowText");
    for (bool through : { true, false }) {
        const char *how = through ? "SetWindowText" : "message";
        QTest::addRow("%s: empty", how) << QString() << through;
        QTest::addRow("%s: idle prompt", how) << QStringLiteral("就绪") << through;
        QTest::addRow("%s: link", how) << QStringLiteral("http://example.com/a?b=c") << through;
        QTest::addRow("%s: product name", how) << kProduct << through;
    }
}

// Whatever the bar's window text is set to, pane 0 reads the product name and no message is
// left standing over the panes.
void tst_StatusBar::windowText()
{
    QFETCH(QString, text);
    QFETCH(bool, throughSetWindowText);
    Window w;
    w.window.show();
    w.bar->SetWindowText(QStringLiteral("first"));
    QCOMPARE(w.bar->GetPaneText(0), kProduct);

    if (throughSetWindowText)
        w.bar->SetWindowText(text);
    else
        w.bar->showMessage(text);
    QCOMPARE(w.bar->GetPaneText(0), kProduct);
    QCOMPARE(w.bar->currentMessage(), QString());
    for (int i = 1; i < 4; ++i)
        QCOMPARE(w.bar->GetPaneText(i), QString());
}

void tst_StatusBar::paneTextIgnored()
{
    Window w;
    QVERIFY(w.bar->SetPaneText(0, QStringLiteral("anything")));
    QCOMPARE(w.bar->GetPaneText(0), kProduct);
    QVERIFY(w.bar->SetPaneText(2, QStringLiteral("NUM?"), false));
    QCOMPARE(w.bar->GetPaneText(2), kProduct);
    QVERIFY(!w.bar->SetPaneText(4, QStringLiteral("x")));
    QVERIFY(!w.bar->SetPaneText(-1, QStringLiteral("x")));
    // The same through the base, as the frame's code may reach the bar.
    StatusBar *base = w.bar;
    QVERIFY(base->SetPaneText(0, QStringLiteral("through the base")));
    QCOMPARE(w.bar->GetPaneText(0), kProduct);
}

// A widget's status tip climbs to the main window, which shows it as the bar's message.
void tst_StatusBar::statusTip()
{
    Window w;
    auto *child = new QLabel(&w.window);
    w.window.setCentralWidget(child);
    w.window.show();
    QStatusTipEvent tip(QStringLiteral("status tip"));
    QCoreApplication::sendEvent(child, &tip);
    QCOMPARE(w.bar->GetPaneText(0), kProduct);
    QCOMPARE(w.bar->currentMessage(), QString());
}

void tst_StatusBar::noSeparatorPane()
{
    MyStateBar bar;
    const int onlyIndicators[] = { ID_INDICATOR_CAPS };
    QVERIFY(bar.SetIndicators(onlyIndicators, 1));
    bar.showMessage(QStringLiteral("text"));
    QCOMPARE(bar.GetPaneText(0), QString());
    QVERIFY(!bar.SetIndicators(onlyIndicators, 0));
}

QTEST_MAIN(tst_StatusBar)
#include "tst_statusbar.moc"
