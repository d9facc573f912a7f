#include "CQuorvelApp.h"
#include "QtTranslations.h"
#include "WebEngineEnvironment.h"

#include <QApplication>
#include <QLoggingCategory>

// The platform's part of a run: the QApplication, the application object's start-up and,
// only when that succeeded, the event loop.
int main(int argc, char *argv[])
{
    prepareWebEngine();
    // The engine reports its graphics set-up at every start; the program keeps no log.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    installChineseQtTexts(application);

    theApp.InitApplication();
    if (theApp.InitInstance())
        application.exec();
    return theApp.ExitInstance();
}
