#include "CQuorvelApp.h"
#include "CommandLine.h"
#include "CoreDumps.h"
#include "FontSetup.h"
#include "GraphicsShareContext.h"
#include "SessionBus.h"

#include <QApplication>
#include <QStringList>

// The platform's part of a run: the QApplication, the application object's start-up and,
// only when that succeeded, the event loop. Nothing of the browser engine is loaded here: the
// start-up brings in the browser library once the login dialog is on the screen.
int main(int argc, char *argv[])
{
    limitCoreDumps();
    // --help and --version answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const CommandLine::Outcome answered = CommandLine::answerInformation(arguments);
        answered.ends)
        return answered.finish();

    // The fonts load while the application object comes up.
    FontSetup fonts;
    // Asked meanwhile and settled before the application object, the first to use the bus.
    SessionBus sessionBus(250);
    GraphicsShareContext::beforeApplication();
    sessionBus.settle();
    QApplication application(argc, argv);
    GraphicsShareContext::afterApplication();
    sessionBus.connectInBackground();
    if (const CommandLine::Outcome refused =
            CommandLine::refuseUnknownOptions(QCoreApplication::arguments());
        refused.ends)
        return refused.finish();

    theApp.InitApplication();
    if (theApp.InitInstance())
        application.exec();
    return theApp.ExitInstance();
}
