#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>

namespace {

bool g_warningsWereOn = true;

} // namespace

// Qt makes the context, and owns it, when the application object comes up (an empty one where
// the window system offers no OpenGL): the driver loads before the login dialog shows.
namespace GraphicsShareContext {

void beforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_warningsWereOn = QLoggingCategory::defaultCategory()->isWarningEnabled();
    QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, false);
}

void afterApplication()
{
    QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, g_warningsWereOn);
}

bool toBeMade()
{
    return false;
}

bool creatableOffThread()
{
    return true;
}

void create() { }

void standIn() { }

bool valid()
{
    const QOpenGLContext *context = QOpenGLContext::globalShareContext();
    return context && context->isValid();
}

void releaseAtExit() { }

} // namespace GraphicsShareContext
