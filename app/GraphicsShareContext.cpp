#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <private/qguiapplication_p.h>
#include <private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

namespace {

QOpenGLContext *g_context = nullptr;

void deleteContext()
{
    if (qt_gl_global_share_context() == g_context)
        qt_gl_set_global_share_context(nullptr);
    delete g_context;
    g_context = nullptr;
}

} // namespace

namespace GraphicsShareContext {

bool offered()
{
    return QGuiApplicationPrivate::platformIntegration()->hasCapability(
        QPlatformIntegration::OpenGL);
}

bool creatableOffThread()
{
    return QGuiApplicationPrivate::platformIntegration()->hasCapability(
        QPlatformIntegration::ThreadedOpenGL);
}

bool create()
{
    // One there already: the engine's library was linked into the program (a test's), or the
    // context was made before.
    if (g_context)
        return true;
    if (const QOpenGLContext *existing = qt_gl_global_share_context())
        return existing->isValid();
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create() || !context->isValid()) {
        delete context;
        return false;
    }
    // The context and its share group end on the user-interface thread, after the engine.
    context->moveToThread(QCoreApplication::instance()->thread());
    context->shareGroup()->moveToThread(QCoreApplication::instance()->thread());
    g_context = context;
    // The engine shares with it, and so does the OpenGL back end under every view: both take it
    // from here, the engine when its library is loaded.
    qt_gl_set_global_share_context(context);
    return true;
}

void releaseAtExit()
{
    static bool registered = false;
    if (g_context && !registered)
        qAddPostRoutine(deleteContext);
    registered = registered || g_context;
}

} // namespace GraphicsShareContext
