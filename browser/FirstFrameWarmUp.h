#pragma once

#include <QObject>
#include <QPointer>

class QWebEnginePage;
class QWidget;

// The portal's first frame draws through the engine's compositor and Qt Quick, whose shaders the
// OpenGL driver compiles the first time they are used: on the user-interface thread, after the
// login, in front of the portal's page request. While the login dialog is up, this shows the
// engine's start-up page in a small view off the screen, unmanaged and never focused, so that
// the same compositor draws its first frame then; the driver's compiled shaders stay with the
// process and in its disk cache. Only where the window system lets a window stay off the screen
// (X11); elsewhere nothing is shown and the portal's first frame compiles them as before.
class FirstFrameWarmUp : public QObject
{
    Q_OBJECT

public:
    explicit FirstFrameWarmUp(QObject *parent = nullptr);
    ~FirstFrameWarmUp() override;

    // Shows page in the off-screen view; end() is to be called before the page goes.
    void begin(QWebEnginePage *page);
    // Ends it: the view leaves the screen and page goes, with the view a little later.
    void end(QWebEnginePage *page);

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_leaving; // ended, on its way out
};
