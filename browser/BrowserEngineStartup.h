#pragma once

#include <QObject>

class QWebEnginePage;

// The browser engine's start-up, begun while the login dialog is up so that the portal does not
// wait for the engine after the login: the engine comes up with its default profile, and a
// hidden page loads an empty document, which brings up the engine's first page process. Its
// outcome is announced (finished()) and can be asked again (hasEnded()); once the portal is to be
// shown, or the user quits, stop() ends it and the hidden page goes.
class BrowserEngineStartup : public QObject
{
    Q_OBJECT

public:
    explicit BrowserEngineStartup(QObject *parent = nullptr);
    ~BrowserEngineStartup() override;

    // Begins the start-up, once: the default profile comes up here, on this thread.
    void start();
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
