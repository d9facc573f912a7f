#include "CommandLineInfo.h"
#include "Document.h"
#include "FrameWindow.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "Strings.h"
#include "View.h"
#include "WinApp.h"

#include <QProcess>
#include <QtTest>

namespace {

class EmptyTitleDocument : public Document
{
public:
    void SetTitle(const QString &) override { Document::SetTitle(QString()); }
};

class PlainView : public QWidget, public View
{
public:
    using QWidget::QWidget;
    QWidget *widget() override { return this; }
    void OnInitialUpdate() override { }
};

// The caption the X server holds for the window, as window managers and taskbars read it.
QString x11Caption(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_NAME") });
    if (!xprop.waitForFinished())
        return QStringLiteral("<xprop failed>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int open = out.indexOf(QLatin1Char('"'));
    if (open < 0 || !out.endsWith(QLatin1Char('"')))
        return out;
    return out.mid(open + 1, out.size() - open - 2);
}

} // namespace

// Captions exactly as the program sets them, on a real X server: nothing appended by the toolkit.
class TestCaption : public QObject
{
    Q_OBJECT

private slots:
    void captionsReachTheWindowSystemUnchanged();
};

void TestCaption::captionsReachTheWindowSystemUnchanged()
{
    WinApp app;
    app.InitApplication();
    app.AddDocTemplate(new SingleDocTemplate(
        IDR_MAINFRAME, QString::fromUtf8(Strings::DocTemplate),
        [] { return new EmptyTitleDocument; }, [] { return new FrameWindow; },
        [](QWidget *parent) { return new PlainView(parent); }));
    CommandLineInfo info;
    QVERIFY(app.ProcessShellCommand(info));
    FrameWindow *frame = app.mainWindow();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral(" - Quorvel"));
    frame->setWindowTitle(QString::fromUtf8(Strings::ProductName));
    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral("Corvantis"));
    QVERIFY(frame->OnCmdMsg(ID_FILE_NEW));
    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral(" - Quorvel"));
    app.ExitInstance();
}

QTEST_MAIN(TestCaption)
#include "tst_caption.moc"
