#pragma once

#include <QObject>

class QWebEnginePage;

// The browser engine's start-up, begun while the login dialog is up so that the portal does not
// wait for the engine after the login: the engine comes up with its default profile, and a
// hidden page loads an empty document, which brings up the engine's first page process. Whether
// the engine can show pages is asked only after a successful login (waitUntilStarted());
// quitting stops it (stop()).
class BrowserEngineStartup : public QObject
{
    Q_OBJECT

public:
    explicit BrowserEngineStartup(QObject *parent = nullptr);
    ~BrowserEngineStartup() override;

    // Begins the start-up, once: the default profile comes up here, on this thread.
    void start();
    // What came of the start-up, which begins now if it has not yet: waits, running the event
    // loop, until the engine can show pages (true) or has failed to (false). The hidden page
    // has done its work by then and goes.
    bool waitUntilStarted();
    // Ends the start-up: nothing more begins, and the hidden page goes with its process.
    void stop();
    // Whether the start-up has ended, and if so whether the engine can show pages.
    bool hasEnded(bool *ok) const;

signals:
    // The start-up has ended: ok when the engine can show pages.
    void finished(bool ok);

private:
    enum class State { Idle, Starting, Started, Failed, Stopped };

    void finish(bool ok);
    void releasePage();

    State m_state = State::Idle;
    QWebEnginePage *m_page = nullptr;
};
