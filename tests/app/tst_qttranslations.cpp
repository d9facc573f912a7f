// Qt's own texts and the browser engine's come in Chinese, whatever locale the desktop has (the
// test runs under an English one).
#include "QtTranslations.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

class tst_QtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void standardTexts();
    void engineTexts();
};

void tst_QtTranslations::initTestCase()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));
    QVERIFY(installChineseQtTexts(*qApp));
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
}

void tst_QtTranslations::standardTexts()
{
    // The buttons of a message box beside the program's Chinese text, a save dialog's buttons,
    // the file dialog's labels, an edit field's context menu.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvantis"), QStringLiteral("登录错误！"),
                    QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    const QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(dialog.labelText(QFileDialog::LookIn), QStringLiteral("查找范围："));
    QCOMPARE(dialog.labelText(QFileDialog::FileType), QStringLiteral("文件类型："));
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text().section(u'\t', 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("复制(&C)")) && texts.contains(QStringLiteral("全选")),
             qPrintable(texts.join(u',')));
}

void tst_QtTranslations::engineTexts()
{
    // The page's context menu is built from the page's actions; the engine's own texts follow
    // the default locale it found when it started.
    QWebEngineView view;
    QWebEnginePage *page = view.page();
    QCOMPARE(page->action(QWebEnginePage::Back)->text(), QStringLiteral("后退"));
    QCOMPARE(page->action(QWebEnginePage::Copy)->text(), QStringLiteral("复制"));
    QCOMPARE(page->action(QWebEnginePage::DownloadLinkToDisk)->text(), QStringLiteral("保存链接"));

    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(QStringLiteral("<input required>"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 60000);
    QVariant message;
    page->runJavaScript(
        QStringLiteral(
            "document.querySelector('input').validationMessage + ' ' + navigator.language"),
        [&](const QVariant &value) { message = value; });
    QTRY_VERIFY_WITH_TIMEOUT(message.isValid(), 60000);
    QCOMPARE(message.toString(), QStringLiteral("请填写此字段。 zh"));
}

int main(int argc, char *argv[])
{
    prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    tst_QtTranslations test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qttranslations.moc"
