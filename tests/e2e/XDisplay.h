#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

// What a user sees of a program on the X server of $DISPLAY, read the way a window manager or
// a screen reader would: the top-level windows of a process, their captions, positions, state
// and contents. With no window manager running, the program's top-level windows are the root
// window's children.
class XDisplay
{
public:
    struct Window
    {
        xcb_window_t id = XCB_WINDOW_NONE;
        QString title; // _NET_WM_NAME, else WM_NAME
        QRect geometry; // on the screen
        xcb_window_t transientFor = XCB_WINDOW_NONE;
    };

    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isConnected() const;

    // The mapped top-level windows whose _NET_WM_PID is pid, bottom to top.
    QList<Window> viewableWindows(qint64 pid);
    bool isViewable(xcb_window_t window);
    QStringList netWmState(xcb_window_t window); // atom names
    // Whether key presses now reach the window: it has the input focus, or the focus is the
    // root window (where it reverts to when a focused window goes away and no window manager
    // hands it on) and the pointer is over the window.
    bool receivesKeys(xcb_window_t window);

    // The window manager's close button: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void closeWindow(xcb_window_t window);

    // How many different colours the window shows inside area (window coordinates).
    int distinctColours(xcb_window_t window, const QRect &area);

private:
    xcb_atom_t atom(const char *name);
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    QString title(xcb_window_t window);

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
