#include "ResourceIds.h"
#include "URLDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QLineEdit *edit(URLDlg &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("IDC_URL"));
}

QPushButton *button(URLDlg &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Types text as key presses, non-Latin characters included.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs the dialog modally and lets `act` work on it once it is up.
int runModal(URLDlg &dialog, std::function<void()> act)
{
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        act();
    });
    return dialog.exec();
}

} // namespace

class tst_URLDlg : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void focusAndTabOrder();
    void endings_data();
    void endings();
};

void tst_URLDlg::layout()
{
    URLDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("URL"));
    // 288 x 73 dialog units.
    QCOMPARE(dialog.size(), QSize(432, 119));
    QCOMPARE(button(dialog, "IDOK")->text(), QStringLiteral("确定"));
    QCOMPARE(button(dialog, "IDCANCEL")->text(), QStringLiteral("取消"));
    QVERIFY(button(dialog, "IDOK")->isDefault());
    QCOMPARE(button(dialog, "IDOK")->geometry(), QRect(36, 70, 75, 23));
    QCOMPARE(button(dialog, "IDCANCEL")->geometry(), QRect(320, 68, 75, 23));
    QCOMPARE(edit(dialog)->geometry(), QRect(36, 28, 356, 21));
    QVERIFY(edit(dialog)->text().isEmpty());
    QVERIFY(dialog.m_strURL.isEmpty());
}

void tst_URLDlg::focusAndTabOrder()
{
    URLDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), button(dialog, "IDOK"));
    QCOMPARE(button(dialog, "IDOK")->nextInFocusChain(), button(dialog, "IDCANCEL"));
    QCOMPARE(button(dialog, "IDCANCEL")->nextInFocusChain(), edit(dialog));
}

void tst_URLDlg::endings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("expected");

    const QString address = QStringLiteral("  127.0.0.1:8080/门户?a=1&b=%20#x ");
    QTest::newRow("enter at once") << QString() << QStringLiteral("enter") << IDOK << QString();
    QTest::newRow("OK, empty") << QString() << QStringLiteral("ok") << IDOK << QString();
    QTest::newRow("OK, as typed") << address << QStringLiteral("ok") << IDOK << address;
    QTest::newRow("enter in the edit box") << address << QStringLiteral("enter") << IDOK << address;
    QTest::newRow("cancel") << address << QStringLiteral("cancel") << IDCANCEL << QString();
    QTest::newRow("escape") << address << QStringLiteral("escape") << IDCANCEL << QString();
    QTest::newRow("close box") << address << QStringLiteral("close") << IDCANCEL << QString();
}

void tst_URLDlg::endings()
{
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(int, result);
    QFETCH(QString, expected);

    URLDlg dialog;
    const int code = runModal(dialog, [&] {
        if (!typed.isEmpty()) {
            edit(dialog)->setFocus();
            typeText(edit(dialog), typed);
        }
        QWidget *focus = QApplication::focusWidget();
        if (ending == QLatin1String("enter"))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (ending == QLatin1String("escape"))
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (ending == QLatin1String("ok"))
            QTest::mouseClick(button(dialog, "IDOK"), Qt::LeftButton);
        else if (ending == QLatin1String("cancel"))
            QTest::mouseClick(button(dialog, "IDCANCEL"), Qt::LeftButton);
        else
            dialog.close();
    });
    QCOMPARE(code, result);
    QCOMPARE(dialog.m_strURL, expected);
}

QTEST_MAIN(tst_URLDlg)
#include "tst_urldlg.moc"
