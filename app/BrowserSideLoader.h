#pragma once

#include "BrowserSide.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <string>

class QThread;

// Brings up the browser side in the background while the login dialog is up, so that the
// portal does not wait for it after the login and the dialog never waits for it before it is
// painted. Nothing begins before a window of the program has been painted and has reached the
// screen; then, in order: the OpenGL share context (none: software compositing) and the
// browser library, on a worker thread where the window system allows it; the library's entry
// and the engine's start-up, on the user-interface thread. Whether the engine can show pages is
// asked only after a successful login (waitUntilStarted()); quitting stops it (stop()).
class BrowserSideLoader : public QObject
{
    Q_OBJECT

public:
    // programFolder: where the browser library lies (ending in '/'); portalUrl: where the views
    // read the portal address (the application's buffer).
    BrowserSideLoader(const char *programFolder, char *(*portalUrl)(), QObject *parent = nullptr);
    ~BrowserSideLoader() override;

    // Begins at the first paint of a window from here on.
    void startInBackground();
    // What came of it, which begins now if it has not yet: waits, running the event loop, until
    // the engine can show pages (true) or the library or the engine has failed (false). The
    // engine's hidden start-up page has done its work by then and goes.
    bool waitUntilStarted();
    // Ends it: nothing more begins (a load under way is waited for), the hidden page goes.
    void stop();

    // The loaded browser side, once waitUntilStarted() has returned true.
    BrowserSide *browserSide() const;

signals:
    // The start-up has ended: ok when the engine can show pages.
    void finished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, WaitingForPaint, Loading, Starting, Started, Failed, Stopped };

    void startAfterPaint();
    void load();
    void loaded();
    void finish(bool ok);
    void joinWorker();
    void endNoteFilter();

    std::string m_folder;
    char *(*m_portalUrl)();
    State m_state = State::Idle;
    std::unique_ptr<QThread> m_worker;
    // Set by the worker as its last step and read once it has been joined: Qt's own waiting
    // for a thread is not seen by the sanitizers, this release and acquire is.
    std::atomic<bool> m_workerDone { false };
    // Written by the worker, read once it has been joined.
    BrowserSideEntry m_entry = nullptr;
    bool m_contextOnThisThread = false; // the window system makes contexts on this thread only
    std::string m_error;
    BrowserSide *m_side = nullptr;
    bool m_notesFiltered = false;
};
