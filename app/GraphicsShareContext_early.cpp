#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Qt makes the context, and owns it, when the application object comes up (an empty one where
// the window system offers no OpenGL): the driver loads before the login dialog shows.
namespace GraphicsShareContext {

void beforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
