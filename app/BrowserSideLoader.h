#pragma once

#include "BrowserSide.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <thread>

class QWidget;

// Brings up the browser side in the background while the login dialog is up, so that the
// portal does not wait for it after the login and the dialog never waits for it before it is
// painted. Nothing begins before the dialog has been painted and has reached the screen; then,
// in order: the OpenGL share context (none: software compositing) and the browser library, on a
// thread of its own where the window system allows it; the library's entry and the engine's
// start-up, on the user-interface thread. Whether the engine can show pages is asked only after
// a successful login (waitUntilStarted()); quitting stops it (stop()).
class BrowserSideLoader : public QObject
{
    Q_OBJECT

public:
    // programFolder: where the browser library lies (ending in '/'); portalUrl: where the views
    // read the portal address (the application's buffer); settings: where the pages look
    // settings up.
    BrowserSideLoader(std::string programFolder, std::function<const char *()> portalUrl,
                      Settings::Source settings, QObject *parent = nullptr);
    ~BrowserSideLoader() override;

    // Begins once window (a top-level widget, shown after this) has painted for the first time.
    void startAtFirstPaintOf(QWidget *window);
    // What came of it, which begins now if it has not yet: waits, running the event loop, until
    // the engine can show pages (true) or the library or the engine has failed (false). The
    // engine's hidden start-up page has done its work by then and goes.
    bool waitUntilStarted();
    // Ends it: nothing more begins (a load under way is waited for), the hidden page goes.
    void stop();

    // The loaded browser side, once waitUntilStarted() has returned true: the caller keeps it
    // for as long as views are made. Null before, after a failure, and once taken.
    std::unique_ptr<BrowserSide> takeBrowserSide();

signals:
    // The start-up has ended: ok when the engine can show pages.
    void finished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, WaitingForPaint, Loading, Starting, Started, Failed, Stopped };

    // What the loading thread leaves behind; read only once it has been joined.
    struct Loaded
    {
        BrowserSideEntry entry = nullptr;
        bool contextOnThisThread = false; // the window system makes contexts on this thread only
        std::string error;
    };

    void startAfterPaint();
    void load();
    void loaded();
    void finish(bool ok);
    void joinWorker();
    void stopWatching();

    const std::string m_folder;
    const std::function<const char *()> m_portalUrl;
    const Settings::Source m_settings;
    State m_state = State::Idle;
    QPointer<QWidget> m_watched;
    std::thread m_worker;
    Loaded m_loaded;
    std::unique_ptr<BrowserSide> m_side;
};
