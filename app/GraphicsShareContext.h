#pragma once

// The application-wide OpenGL context through which the browser engine hands its frames to the
// views' Qt Quick scenes. The build chooses how it comes: late, only once the login dialog is
// on the screen (the OpenGL driver takes tens of milliseconds to load) and before the browser
// library is loaded, through Qt's private GUI API (GraphicsShareContext_late.cpp); or at the
// application's start, made by Qt itself as its public API offers (Qt::AA_ShareOpenGLContexts,
// GraphicsShareContext_early.cpp), where Qt's private headers are not there.
namespace GraphicsShareContext {

// Just before and just after the application object is made: where the context is made at the
// start, asks Qt for it, and keeps Qt's plain warnings off meanwhile (without OpenGL, Qt says it
// could not make one; the views then draw in software, as they would with the late context).
void beforeApplication();
void afterApplication();

// Whether the loader still has a context to make: the window system offers OpenGL and there is
// none yet (user-interface thread).
bool toBeMade();
// Whether it may be made on a thread other than the user-interface one (any thread: the answer
// may take a trial context, which loads the driver).
bool creatableOffThread();
// Makes the context on the calling thread and makes it the application's share context. A
// context made off the user-interface thread is handed to it.
void create();
// User-interface thread, before the browser library is loaded: leaves a share context in place
// for the engine to find. Qt 6.8's engine, loaded off the user-interface thread, stops the
// program when there is none; an empty one stands in until create() (for good without OpenGL,
// as the engine itself would leave it), which the engine takes as none to draw with.
void standIn();
// Whether the application has a valid share context (user-interface thread, once the library
// has been loaded): without one the views composite in software.
bool valid();
// Has a context of ours, if one was made, go when the application does (after the engine).
// User-interface thread; again is harmless.
void releaseAtExit();

} // namespace GraphicsShareContext
