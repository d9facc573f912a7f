#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <private/qguiapplication_p.h>
#include <private/qopenglcontext_p.h>
#include <qpa/qplatformintegration.h>

namespace {

// Ours, once made: the share context, and the empty one standing in for it until then.
QOpenGLContext *g_context = nullptr;
QOpenGLContext *g_standIn = nullptr;

void deleteContexts()
{
    const QOpenGLContext *shared = qt_gl_global_share_context();
    if (shared && (shared == g_context || shared == g_standIn))
        qt_gl_set_global_share_context(nullptr);
    delete g_context;
    delete g_standIn;
    g_context = nullptr;
    g_standIn = nullptr;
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
    if (g_context)
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create() || !context->isValid()) {
        // The stand-in, if there is one, stays; the views composite in software.
        delete context;
        return;
    }
    // The context and its share group end on the user-interface thread, after the engine.
    context->moveToThread(QCoreApplication::instance()->thread());
    context->shareGroup()->moveToThread(QCoreApplication::instance()->thread());
    g_context = context;
    // The engine shares with it, and so does the OpenGL back end under every view: both take it
    // from here, the engine when its context comes up (after its library is loaded).
    qt_gl_set_global_share_context(context);
}

void standIn()
{
    if (qt_gl_global_share_context())
        return;
    g_standIn = new QOpenGLContext;
    qt_gl_set_global_share_context(g_standIn);
}

bool valid()
{
    const QOpenGLContext *context = qt_gl_global_share_context();
    return context && context->isValid();
}

void releaseAtExit()
{
    static bool registered = false;
    const bool ours = g_context || g_standIn;
    if (ours && !registered)
        qAddPostRoutine(deleteContexts);
    registered = registered || ours;
}

} // namespace GraphicsShareContext
