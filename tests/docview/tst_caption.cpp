#include "CommandLineInfo.h"
#include "Document.h"
#include "FrameWindow.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "Strings.h"
#include "View.h"
#include "XClient.h"
#include "WinApp.h"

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
// The caption as the X server has it, read over a connection of its own.
QString x11Caption(WId window)
{
    XClient display;
    if (!display.isConnected())
        return QStringLiteral("<no X display>");
    return display.title(xcb_window_t(window));
}

} // namespace

// Captions exactly as the program sets them, on a real X server: nothing appended by the toolkit.
class tst_Caption : public QObject
{
    Q_OBJECT

private slots:
    void captionsReachTheWindowSystemUnchanged();
};

void tst_Caption::captionsReachTheWindowSystemUnchanged()
{
    WinApp app;
    app.InitApplication();
    app.AddDocTemplate(new SingleDocTemplate(
        IDR_MAINFRAME, fixedText(Strings::DocTemplate), [] { return new EmptyTitleDocument; },
        [] { return new FrameWindow; }, [](QWidget *parent) { return new PlainView(parent); }));
    CommandLineInfo info;
    QVERIFY(app.ProcessShellCommand(info));
    FrameWindow *frame = app.mainWindow();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));

    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral(" - Quorvel"));
    frame->setWindowTitle(fixedText(Strings::ProductName));
    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral("Corvantis"));
    QVERIFY(frame->OnCmdMsg(ID_FILE_NEW));
    QTRY_COMPARE(x11Caption(frame->winId()), QStringLiteral(" - Quorvel"));
    app.ExitInstance();
}

QTEST_MAIN(tst_Caption)
#include "tst_caption.moc"
