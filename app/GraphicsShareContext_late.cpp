#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <private/qguiapplication_p.h>
#include <private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

namespace {

// Ours, once made: the share context, or the empty one standing in for it.
QOpenGLContext *g_context = nullptr;

void deleteContext()
{
    if (qt_gl_global_share_context() == g_context)
        qt_gl_set_global_share_context(nullptr);
    delete g_context;
    g_context = nullptr;
}

// The context and its share group end on the user-interface thread, after the engine.
void share(QOpenGLContext *context)
{
    context->moveToThread(QCoreApplication::instance()->thread());
    if (context->shareGroup())
        context->shareGroup()->moveToThread(QCoreApplication::instance()->thread());
    // The engine shares with it, and so does the OpenGL back end under every view: both take it
    // from here, the engine when its library is loaded.
    qt_gl_set_global_share_context(context);
}

bool offered()
{
    return QGuiApplicationPrivate::platformIntegration()->hasCapability(
        QPlatformIntegration::OpenGL);
}

} // namespace

namespace GraphicsShareContext {

void beforeApplication() { }

void afterApplication() { }

bool toBeMade()
{
    // One there already: the engine's library was linked into the program (a test's), or the
    // context was made before.
    return offered() && !qt_gl_global_share_context();
}

bool creatableOffThread()
{
    return QGuiApplicationPrivate::platformIntegration()->hasCapability(
        QPlatformIntegration::ThreadedOpenGL);
}

void create()
{
    if (g_context && g_context->isValid())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create() || !context->isValid()) {
        // The stand-in, if there is one, stays; the views composite in software.
        delete context;
        standIn();
        return;
    }
    if (g_context) {
        qt_gl_set_global_share_context(nullptr);
        delete g_context;
    }
    g_context = context;
    share(context);
}

void standIn()
{
    if (qt_gl_global_share_context())
        return;
    g_context = new QOpenGLContext;
    share(g_context);
}

bool valid()
{
    const QOpenGLContext *context = qt_gl_global_share_context();
    return context && context->isValid();
}

void releaseAtExit()
{
    static bool registered = false;
    if (g_context && !registered)
        qAddPostRoutine(deleteContext);
    registered = registered || g_context;
}

} // namespace GraphicsShareContext
