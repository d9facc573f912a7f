#include "CAboutDlg.h"
#include "CQuorvelApp.h"
#include "ModalAnswerer.h"
#include "ResourceIds.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void aboutCommandShowsTheDialog();
    void theDialog();
};

void tst_About::aboutCommandShowsTheDialog()
{
    QString caption;
    bool wasModal = false;
    const ModalAnswerer<CAboutDlg> answerer(
        [&](CAboutDlg *dialog) {
            wasModal = dialog->isModal();
            caption = dialog->windowTitle();
            dialog->findChild<QPushButton *>(QStringLiteral("IDOK"))->click();
        },
        0, ModalAnswerer<CAboutDlg>::FirstOnly);
    QVERIFY(theApp.OnCmdMsg(ID_APP_ABOUT));
    QVERIFY(wasModal);
    QCOMPARE(caption, QStringLiteral("Corvantis"));
}

void tst_About::theDialog()
{
    theApp.InitApplication();
    CAboutDlg dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvantis"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("version"))->text(),
             QStringLiteral("Corvantis 2.0"));
    auto *notice = dialog.findChild<QLabel *>(QStringLiteral("notice"));
    QVERIFY(!notice->text().isEmpty());
    // The notice fits its place, and its place fits the dialog.
    QVERIFY2(notice->heightForWidth(notice->width()) <= notice->height(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(notice->heightForWidth(notice->width()))
                            .arg(notice->height())));
    QVERIFY(dialog.rect().contains(notice->geometry()));
    auto *icon = dialog.findChild<QLabel *>(QStringLiteral("icon"));
    QVERIFY(!icon->pixmap().isNull());
    QVERIFY(icon->geometry().left() < notice->geometry().left());
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("IDOK"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QVERIFY(ok->isDefault());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.result(), IDOK);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
