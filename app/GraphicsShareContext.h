#pragma once

class QOpenGLContext;

// The application-wide OpenGL context through which the browser engine hands its frames to the
// views' Qt Quick scenes. Made only once the login dialog is on the screen (the OpenGL driver
// takes tens of milliseconds to load), before the browser library is loaded.
namespace GraphicsShareContext {

// Whether the window system offers OpenGL at all (user-interface thread), and whether a context
// may be made on a thread other than the user-interface one (any thread: the answer may take a
// trial context, which loads the driver).
bool offered();
bool creatableOffThread();

// Makes the context on the calling thread and makes it the application's share context; false
// when no valid one can be made (the views then composite in software). A context made off the
// user-interface thread is handed to it.
bool create();
// Has the context, if one was made, go when the application does (after the engine).
// User-interface thread, once create() has returned; again is harmless.
void releaseAtExit();

} // namespace GraphicsShareContext
