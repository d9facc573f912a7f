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
#include <QTranslator>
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
    void inBeforeTheirWordingShows_data();
    void inBeforeTheirWordingShows();
    void standardTexts();
    void engineTexts();
};

namespace {

bool qtTextsIn()
{
    return QCoreApplication::translate("QLineEdit", "&Copy") != QLatin1String("&Copy");
}

void removeQtTexts()
{
    const QList<QTranslator *> translators = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : translators) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

void tst_QtTranslations::initTestCase()
{
    QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));
}

void tst_QtTranslations::inBeforeTheirWordingShows_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("the dialog's first paint, a turn later") << QStringLiteral("paint");
    QTest::newRow("a context menu before the paint") << QStringLiteral("context menu");
    QTest::newRow("another window before the dialog") << QStringLiteral("other window");
    QTest::newRow("no dialog named") << QStringLiteral("unnamed");
    QTest::newRow("the texts' object goes first") << QStringLiteral("end");
}

// The catalogues wait for the login dialog's first paint, but come in at once ahead of anything
// that shows Qt's wording before it.
void tst_QtTranslations::inBeforeTheirWordingShows()
{
    QFETCH(QString, first);
    removeQtTexts();
    QVERIFY(!qtTextsIn());
    auto texts = std::make_unique<ChineseQtTexts>();
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
    QWidget dialog;
    dialog.resize(200, 100);
    if (first != QLatin1String("unnamed"))
        texts->installAfterFirstPaintOf(&dialog);
    if (first == QLatin1String("paint")) {
        dialog.show();
        QVERIFY(!qtTextsIn());
        QTRY_VERIFY(qtTextsIn());
    } else if (first == QLatin1String("context menu")) {
        QWidget field(&dialog);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
        QCoreApplication::sendEvent(&field, &click);
        QVERIFY(qtTextsIn());
    } else if (first == QLatin1String("other window") || first == QLatin1String("unnamed")) {
        QWidget other;
        other.resize(100, 100);
        other.show();
        QVERIFY(qtTextsIn());
    } else {
        texts.reset();
        QVERIFY(qtTextsIn());
    }
    QVERIFY(texts ? texts->install() : true);
}

void tst_QtTranslations::standardTexts()
{
    removeQtTexts();
    ChineseQtTexts qtTexts;
    QVERIFY(qtTexts.install());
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
    QVERIFY(qtTextsIn());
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
