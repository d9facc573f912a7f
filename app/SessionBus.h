#pragma once

// The desktop session's message bus, asked once at start, before any window: a bus that accepts
// connections but never answers would hold the accessibility bridge at the first window (and
// every later call on the bus, the keyring's included) for the bus library's whole time-out,
// 25 seconds each. When it does not answer within the bound, the program runs as if the session
// had no bus.
class SessionBus
{
public:
    // Begins asking, in the background, the bus each D-Bus library would connect to
    // (SessionBusAddress: DBUS_SESSION_BUS_ADDRESS, else the user's runtime folder's bus);
    // returns at once.
    explicit SessionBus(int boundMs);
    // Waits for the answer (at most the bound from the start). When the bus stayed silent, takes
    // it away for the rest of the run. Before the application object: Qt 6.8's platform
    // integration connects to the bus as the application object comes up.
    void settle();
    // When the bus answered, begins the application's connection to it in the background. Once
    // the application object exists, before the first window.
    void connectInBackground();

    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;
    ~SessionBus();

    // Whether the bus at this address answers the first step of a connection within boundMs.
    // True for an address that cannot be asked this way (the bus library decides then).
    static bool answers(const char *address, int boundMs);

private:
    struct Probe;
    Probe *m_probe;
};
