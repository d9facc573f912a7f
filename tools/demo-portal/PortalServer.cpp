#include "PortalServer.h"

#include "PortalConnection.h"
#include "PortalSite.h"

#include <stdsoap2.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

namespace {

constexpr char LoopbackAddress[] = "127.0.0.1";
constexpr int Backlog = 64;
// How often the accepting thread looks at the stop flag, in microseconds (negative: the
// toolkit's unit for sub-second time-outs).
constexpr int AcceptPoll = -250000;

} // namespace

PortalServer::PortalServer(const AccountBook &accounts, RequestLog &log)
    : m_accounts(accounts), m_log(log), m_listener(soap_new())
{
    m_listener->bind_flags = SO_REUSEADDR;
    m_listener->accept_timeout = AcceptPoll;
}

PortalServer::~PortalServer()
{
    // Failed accepts leave a fault record behind, which only these release.
    soap_destroy(m_listener);
    soap_end(m_listener);
    soap_free(m_listener);
}

bool PortalServer::listen(int port, QString *error)
{
    if (!soap_valid_socket(soap_bind(m_listener, LoopbackAddress, port, Backlog))) {
        const char *reason = soap_fault_string(m_listener);
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(QLatin1String(LoopbackAddress)).arg(port).arg(QString::fromLocal8Bit(reason ? reason : ""));
        return false;
    }
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(m_listener->master, reinterpret_cast<sockaddr *>(&bound), &size);
    m_port = ntohs(bound.sin_port);
    m_site = std::make_unique<PortalSite>(m_accounts, origin());
    return true;
}

QByteArray PortalServer::origin() const
{
    return QByteArray("http://") + LoopbackAddress + ':' + QByteArray::number(m_port);
}

void PortalServer::run(const std::function<bool()> &stopRequested)
{
    for (int i = 0; i < Workers; ++i)
        m_workers.emplace_back(&PortalServer::serveQueue, this);

    while (!stopRequested()) {
        const SOAP_SOCKET socket = soap_accept(m_listener);
        if (!soap_valid_socket(socket)) {
            // A time-out (no error number) only gives the loop a look for a stop; out
            // of descriptors, the listener waits a moment for connections to close.
            if (m_listener->errnum == EMFILE || m_listener->errnum == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        m_listener->socket = SOAP_INVALID_SOCKET; // the connection now belongs to a worker
        std::unique_lock<std::mutex> hold(m_queueLock);
        if (m_waiting.size() >= MaxWaiting) {
            hold.unlock();
            soap_closesocket(socket);
            continue;
        }
        m_waiting.push_back(socket);
        hold.unlock();
        m_queueChanged.notify_one();
    }

    {
        const std::lock_guard<std::mutex> hold(m_queueLock);
        m_closing = true;
    }
    m_queueChanged.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
}

void PortalServer::serveQueue()
{
    PortalConnection connection(*this);
    while (true) {
        std::unique_lock<std::mutex> hold(m_queueLock);
        m_queueChanged.wait(hold, [this] { return m_closing || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        const int socket = m_waiting.front();
        m_waiting.pop_front();
        hold.unlock();
        connection.serve(socket);
    }
}
