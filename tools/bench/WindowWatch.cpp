#include "WindowWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <stdexcept>

namespace {

// A window can go between being reported and being asked about; that is no reason to end.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

WindowWatch::WindowWatch()
{
    XSetErrorHandler(ignoreError);
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        throw std::runtime_error("no X display: run under Xvfb (tests/support/x-server.sh)");
    int damageError = 0;
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &damageError)) {
        XCloseDisplay(m_display);
        throw std::runtime_error("the X server has no Damage extension");
    }
    m_root = DefaultRootWindow(m_display);
    // Structure events of the root too: a program answers a ping by sending it there with them.
    XSelectInput(m_display, m_root, SubstructureNotifyMask | StructureNotifyMask);
    m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
    m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
    m_damage = XDamageCreate(m_display, m_root, XDamageReportNonEmpty);
    XSync(m_display, False);
}

WindowWatch::~WindowWatch()
{
    XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

bool WindowWatch::next(XEvent *event, Clock::time_point deadline)
{
    for (;;) {
        if (XPending(m_display)) {
            XNextEvent(m_display, event);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
        ::poll(&fd, 1, int(left));
    }
}

std::pair<int, int> WindowWatch::screenSize() const
{
    return { DisplayWidth(m_display, DefaultScreen(m_display)),
             DisplayHeight(m_display, DefaultScreen(m_display)) };
}

void WindowWatch::discard()
{
    // Damage that is not subtracted stops further reports: start from an empty region.
    XDamageSubtract(m_display, m_damage, None, None);
    XSync(m_display, True);
}

std::optional<WindowWatch::Shown> WindowWatch::waitForPaintedTopLevel(Clock::time_point deadline)
{
    Shown shown;
    XEvent event;
    while (next(&event, deadline)) {
        const Clock::time_point now = Clock::now();
        if (event.type == MapNotify && event.xmap.event == m_root && !event.xmap.override_redirect
            && !shown.window) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, event.xmap.window, &attributes))
                continue;
            shown.window = event.xmap.window;
            shown.mapped = now;
            shown.x = attributes.x;
            shown.y = attributes.y;
            shown.width = attributes.width;
            shown.height = attributes.height;
        } else if (event.type == m_damageEvent + XDamageNotify) {
            const auto *damage = reinterpret_cast<const XDamageNotifyEvent *>(&event);
            const XRectangle area = damage->area;
            XDamageSubtract(m_display, m_damage, None, None);
            if (shown.window && area.x < shown.x + shown.width && area.x + area.width > shown.x
                && area.y < shown.y + shown.height && area.y + area.height > shown.y) {
                shown.painted = now;
                return shown;
            }
        }
    }
    return std::nullopt;
}

std::optional<WindowWatch::Clock::duration> WindowWatch::ping(unsigned long window,
                                                              Clock::time_point deadline)
{
    const long serial = ++m_pingSerial;
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = m_protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = long(m_ping);
    request.xclient.data.l[1] = serial; // in place of a time stamp: tells the answers apart
    request.xclient.data.l[2] = long(window);
    const Clock::time_point sent = Clock::now();
    XSendEvent(m_display, window, False, NoEventMask, &request);
    XFlush(m_display);
    XEvent event;
    while (next(&event, deadline)) {
        if (event.type == ClientMessage && event.xclient.message_type == m_protocols
            && event.xclient.data.l[0] == long(m_ping) && event.xclient.data.l[1] == serial)
            return Clock::now() - sent;
    }
    return std::nullopt;
}

int WindowWatch::mappedTopLevels()
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int mapped = 0;
    if (XQueryTree(m_display, m_root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, children[i], &attributes)
                && attributes.map_state == IsViewable && !attributes.override_redirect)
                ++mapped;
        }
        XFree(children);
    }
    return mapped;
}

bool WindowWatch::waitForNoTopLevel(Clock::time_point deadline)
{
    while (mappedTopLevels() > 0) {
        XEvent event;
        if (!next(&event, deadline))
            return false;
    }
    return true;
}
