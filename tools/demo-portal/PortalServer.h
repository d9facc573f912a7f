#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AccountBook;
class PortalSite;
class RequestLog;
struct soap;

// The demo portal's one listening socket on 127.0.0.1: the login service's SOAP endpoint and
// the portal web site share it. One thread accepts; a few workers serve one connection each
// at a time, with time-outs, so a client that stalls holds up only its own worker for a while.
class PortalServer
{
public:
    static constexpr int DefaultPort = 8430;
    static constexpr char LoginPath[] = "/Services/CheckUserLogin.asmx";

    PortalServer(const AccountBook &accounts, RequestLog &log);
    ~PortalServer();

    // Binds 127.0.0.1:port; port 0 takes a free one. On failure says why.
    bool listen(int port, QString *error);
    int port() const { return m_port; }
    QByteArray origin() const;

    // Serves until stopRequested, asked a few times a second, says so; then lets the workers
    // finish the connections they hold.
    void run(const std::function<bool()> &stopRequested);

    const AccountBook &accounts() const { return m_accounts; }
    PortalSite &site() const { return *m_site; }
    RequestLog &log() const { return m_log; }

private:
    void serveQueue();

    static constexpr int Workers = 8;
    static constexpr size_t MaxWaiting = 64;

    const AccountBook &m_accounts;
    RequestLog &m_log;
    std::unique_ptr<PortalSite> m_site;
    soap *m_listener;
    int m_port = 0;

    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<int> m_waiting;
    bool m_closing = false;
    std::vector<std::thread> m_workers;
};
