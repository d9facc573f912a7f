#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// The portal operator's side of a run, played by the benchmark on 127.0.0.1 so that it sees
// the exact moments: the login service (every POST to its path gets the login reply that
// carries the portal address) and the web site (GET of the portal page; a beacon that the page
// requests once it is loaded and painted; anything else 404). HTTP/1.1 with keep-alive, every
// connection on a thread of its own, as a browser opens several at once.
class PortalStage
{
public:
    using Clock = std::chrono::steady_clock;

    // The login reply's bytes (status line to body), and the page (HTTP status and HTML) for a
    // request target.
    using LoginReply = std::function<QByteArray()>;
    using Page = std::function<std::pair<int, QByteArray>(const QByteArray &target)>;

    PortalStage(LoginReply loginReply, Page page);
    ~PortalStage();
    PortalStage(const PortalStage &) = delete;
    PortalStage &operator=(const PortalStage &) = delete;

    quint16 port() const { return m_port; }

    // Where the page requests its beacon.
    static constexpr char BeaconPath[] = "/painted";

    // Forgets the moments of the previous run.
    void reset();
    // When the last login reply had been handed to the system in full.
    std::optional<Clock::time_point> loginReplySent() const;
    // When the first request for the portal page arrived.
    std::optional<Clock::time_point> pageRequested() const;
    // Waits for the first beacon; when it arrived, none after the deadline.
    std::optional<Clock::time_point> waitForBeacon(Clock::time_point deadline) const;
    // How many beacons arrived since the last reset (every page that carries one sends it).
    int beacons() const;
    // Waits until at least count beacons have arrived; false at the deadline.
    bool waitForBeacons(int count, Clock::time_point deadline) const;

private:
    void acceptLoop();
    void serve(int connection);
    bool answer(int connection, const QByteArray &head, const QByteArray &body);

    LoginReply m_loginReply;
    Page m_page;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_acceptor;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::list<int> m_connections;
    std::list<std::thread> m_servers;
    std::optional<Clock::time_point> m_loginReplySent, m_pageRequested, m_beacon;
    int m_beacons = 0;
};
