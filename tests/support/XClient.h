#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

// What a user sees of the programs on the X server of $DISPLAY, read from outside the way a
// window manager or a screen reader would: the top-level windows of a process, their captions,
// positions, state and contents; and, once watching, when a new top-level window is mapped and
// first painted. With no window manager running, the programs' top-level windows are the root
// window's children.
class XClient
{
public:
    using Clock = std::chrono::steady_clock;

    struct Window
    {
        xcb_window_t id = XCB_WINDOW_NONE;
        QString title; // _NET_WM_NAME, else WM_NAME
        QRect geometry; // on the screen
        xcb_window_t transientFor = XCB_WINDOW_NONE;
    };

    // A top-level window seen mapped, then painted; the times are taken when this process
    // read the events.
    struct Shown
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        Clock::time_point mapped;
        Clock::time_point painted;
        QRect geometry;
    };

    XClient();
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isConnected() const;
    QSize screenSize() const;

    // The mapped top-level windows whose _NET_WM_PID is pid, bottom to top.
    QList<Window> viewableWindows(qint64 pid);
    bool isViewable(xcb_window_t window);
    QString title(xcb_window_t window);
    QStringList netWmState(xcb_window_t window); // atom names
    // Whether key presses now reach the window: it has the input focus, or the focus is the
    // root window (where it reverts to when a focused window goes away and no window manager
    // hands it on) and the pointer is over the window.
    bool receivesKeys(xcb_window_t window);

    // The window manager's close button: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void closeWindow(xcb_window_t window);
    // A user's keys and clicks, sent through xdotool with these arguments ("key Return",
    // "mousemove --sync X Y click 1", "type TEXT"); false, with what it said, when it fails or
    // has not ended after timeoutMs.
    static bool xdotool(const QStringList &arguments, QString *error = nullptr,
                        int timeoutMs = 30000);

    // How many different colours the window shows inside area (window coordinates).
    int distinctColours(xcb_window_t window, const QRect &area);

    // Starts watching the screen: windows mapped on the root, and drawing anywhere on it,
    // seen through the Damage extension (with no window manager and no other client drawing,
    // the first damage inside a newly mapped window is its program's first paint). False when
    // the server has no Damage extension.
    bool watch();
    // Drops the events read or queued so far: what follows belongs to the next program.
    void discard();
    // The next top-level window (not override-redirect) to be mapped and then painted; none
    // when the deadline passes first.
    std::optional<Shown> waitForPaintedTopLevel(Clock::time_point deadline);
    // How long the window's program takes to answer a _NET_WM_PING: its event loop's delay;
    // none when it has not answered by the deadline.
    std::optional<Clock::duration> ping(xcb_window_t window, Clock::time_point deadline);
    // Waits until no top-level window of the screen is mapped any more.
    bool waitForNoTopLevel(Clock::time_point deadline);

private:
    xcb_atom_t atom(const char *name);
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    // One event (to be freed), or null when the deadline passed.
    xcb_generic_event_t *next(Clock::time_point deadline);
    int mappedTopLevels();

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    quint32 m_damage = 0;
    int m_damageEvent = -1;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    quint32 m_pingSerial = 0;
};
