#pragma once

#include <chrono>
#include <optional>
#include <utility>

typedef struct _XDisplay Display;

// Watches the X display ($DISPLAY) from outside the programs measured: when a new top-level
// window is mapped, and when it is first painted. Painting is seen through the Damage
// extension on the root window, which reports drawing into any window on the screen; with no
// window manager and no other client drawing, the first damage inside a newly mapped window is
// its program's first paint. Times are taken when this process reads the event.
class WindowWatch
{
public:
    using Clock = std::chrono::steady_clock;

    struct Shown
    {
        unsigned long window = 0;
        Clock::time_point mapped;
        Clock::time_point painted;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Throws std::runtime_error without a display or without the Damage extension.
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    // The screen's width and height in pixels.
    std::pair<int, int> screenSize() const;

    // Drops the events read or queued so far: what follows belongs to the next program.
    void discard();
    // The next top-level window (not override-redirect) to be mapped and then painted; none
    // when the deadline passes first.
    std::optional<Shown> waitForPaintedTopLevel(Clock::time_point deadline);
    // How long the window's program takes to answer a _NET_WM_PING: its event loop's delay; none
    // when it has not answered by the deadline.
    std::optional<Clock::duration> ping(unsigned long window, Clock::time_point deadline);
    // Waits until no top-level window of the screen is mapped any more.
    bool waitForNoTopLevel(Clock::time_point deadline);

private:
    // One event, or false when the deadline passed.
    bool next(union _XEvent *event, Clock::time_point deadline);
    int mappedTopLevels();

    Display *m_display = nullptr;
    unsigned long m_root = 0;
    unsigned long m_damage = 0;
    unsigned long m_protocols = 0, m_ping = 0;
    long m_pingSerial = 0;
    int m_damageEvent = 0;
};
