// Runs theApp's start-up in a process of its own, as main() does, with the login dialog and the
// template's classes replaced by doubles, and prints what came of it as "key=value" lines for
// tst_startup. The process's arguments are the program's command line.
//   PROBE_LOGIN_RESULT   what the login double returns (default IDOK)
//   PROBE_PELLWARD       what PellwardSafe returns here (1 or 0; default 1)
//   PROBE_LOGIN_WINDOW   the login double shows a dialog, as the real one does, and keeps it
//                        up until the browser engine's helper processes have appeared
//                        ("until-engine", at most a minute) or for the given milliseconds

#include "CQuorvelApp.h"
#include "Document.h"
#include "EngineHelpers.h"
#include "GraphicsShareContext.h"
#include "FrameWindow.h"
#include "MessageBoxCatcher.h"
#include "RecentFileList.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "View.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QSettings>
#include <QTextStream>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

int g_pellwardCalls = 0;
int g_initialUpdates = 0;
QString g_portalUrlAtUpdate;

class ProbeView : public QWidget, public View
{
public:
    using QWidget::QWidget;
    QWidget *widget() override { return this; }
    void OnInitialUpdate() override
    {
        ++g_initialUpdates;
        g_portalUrlAtUpdate = QString::fromLatin1(theApp.GetPortalUrl());
    }
};

// Shows a dialog and runs the event loop while it is up, as the login dialog would.
QStringList showLoginWindow(const QString &mode, const std::function<void(QWidget *)> &showing)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("login double"));
    dialog.resize(400, 200);
    showing(&dialog);
    dialog.show();
    const bool untilEngine = mode == QLatin1String("until-engine");
    QDeadlineTimer deadline(untilEngine ? 60000 : mode.toInt());
    QStringList helpers;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        helpers = engineHelperProcesses();
        if (untilEngine && !helpers.isEmpty())
            break;
        QThread::msleep(5);
    }
    return helpers;
}

} // namespace

// Stands in for the companion library's function: the program's call lands here.
bool PellwardSafe()
{
    ++g_pellwardCalls;
    return qEnvironmentVariable("PROBE_PELLWARD", QStringLiteral("1")) == QLatin1String("1");
}

int main(int argc, char *argv[])
{
    GraphicsShareContext::beforeApplication();
    QApplication application(argc, argv);
    GraphicsShareContext::afterApplication();
    theApp.InitApplication();

    QStringList out;
    auto put = [&out](const char *key, const QString &value) {
        out << QString::fromLatin1(key) + QLatin1Char('=') + value;
    };
    auto yesNo = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };

    auto describe = [](const QList<MessageBoxCatcher::Box> &boxes) {
        QStringList messages;
        for (const MessageBoxCatcher::Box &box : boxes)
            messages << box.title + QLatin1Char(':') + box.text.section(QLatin1Char('\n'), 0, 0);
        return messages.join(QLatin1Char('|'));
    };

    const int loginResult = qEnvironmentVariableIsSet("PROBE_LOGIN_RESULT")
        ? qEnvironmentVariableIntValue("PROBE_LOGIN_RESULT")
        : IDOK;
    const QString loginWindow = qEnvironmentVariable("PROBE_LOGIN_WINDOW");
    int loginCalls = 0;
    auto catcher = std::make_unique<MessageBoxCatcher>();
    theApp.SetLoginStep([&](char *portalUrl, const std::function<void(QWidget *)> &showing) {
        ++loginCalls;
        put("login.portalUrlIsTheApps", yesNo(portalUrl == theApp.GetPortalUrl()));
        put("login.appDir", QString::fromLocal8Bit(theApp.m_szAppDir));
        put("login.pellwardCalls", QString::number(g_pellwardCalls));
        put("login.registryKey", theApp.registryKey());
        put("login.template", yesNo(theApp.docTemplate()));
        put("login.mainWindow", yesNo(theApp.mainWindow()));
        if (!loginWindow.isEmpty()) {
            put("login.helpersBeforeShow", QString::number(engineHelperProcesses().size()));
            put("login.engineHelpers",
                showLoginWindow(loginWindow, showing).join(QLatin1Char(',')));
            put("login.messages", describe(catcher->boxes()));
        }
        // What the login worker leaves behind on success.
        std::strcpy(portalUrl, "http://127.0.0.1:8080/portal?ver=430");
        return loginResult;
    });
    theApp.SetDocTemplateClasses([] { return new Document; }, [] { return new FrameWindow; },
                                 [](QWidget *parent) { return new ProbeView(parent); });

    const bool result = theApp.InitInstance();
    const QList<MessageBoxCatcher::Box> boxes = catcher->boxes();
    catcher.reset();

    put("result", yesNo(result));
    put("loginCalls", QString::number(loginCalls));
    put("pellwardCalls", QString::number(g_pellwardCalls));
    put("messages", describe(boxes));
    put("appDir", QString::fromLocal8Bit(theApp.m_szAppDir));
    put("registryKey", theApp.registryKey());
    put("template", yesNo(theApp.docTemplate()));
    FrameWindow *frame = theApp.mainWindow();
    put("mainWindow", yesNo(frame));
    int visibleWindows = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visibleWindows += widget->isVisible() ? 1 : 0;
    put("visibleWindows", QString::number(visibleWindows));
    if (frame) {
        put("maximized", yesNo(frame->isMaximized()));
        put("visible", yesNo(frame->isVisible()));
        put("caption", frame->windowTitle());
        put("documentPath", frame->GetActiveDocument()->GetPathName());
    }
    put("initialUpdates", QString::number(g_initialUpdates));
    put("portalUrlAtUpdate", g_portalUrlAtUpdate);
    if (theApp.recentFileList())
        put("recentFiles", theApp.recentFileList()->entries().join(QLatin1Char('|')));
    put("windowIcon", yesNo(!QApplication::windowIcon().isNull()));
    // A peer that hangs up must cost a failed write, not the process.
    int fds[2];
    if (pipe(fds) == 0) {
        close(fds[0]);
        const bool failed = write(fds[1], "x", 1) < 0;
        put("writeToClosedPipe",
            failed && errno == EPIPE ? QStringLiteral("EPIPE") : QStringLiteral("other"));
        close(fds[1]);
    }

    theApp.ExitInstance();
    std::fputs((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}
