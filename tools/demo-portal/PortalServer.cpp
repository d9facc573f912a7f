#include "PortalServer.h"

#include "PortalConnection.h"
#include "PortalSite.h"

#include <QFile>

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

// TLS 1.2 or newer, no client certificate asked for.
bool startTlsContext(soap *context, const QByteArray &serverFile)
{
    return soap_ssl_server_context(
               context, SOAP_SSL_NO_AUTHENTICATION | SOAP_TLSv1_2 | SOAP_TLSv1_3,
               serverFile.constData(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        == SOAP_OK;
}

} // namespace

PortalServer::PortalServer(const AccountBook &accounts, RequestLog &log)
    : m_accounts(accounts)
    , m_log(log)
    , m_listener(soap_new())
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
                     .arg(QLatin1String(LoopbackAddress))
                     .arg(port)
                     .arg(QString::fromLocal8Bit(reason ? reason : ""));
        return false;
    }
    sockaddr_in bound {};
    socklen_t size = sizeof bound;
    getsockname(m_listener->master, reinterpret_cast<sockaddr *>(&bound), &size);
    m_port = ntohs(bound.sin_port);
    m_site = std::make_unique<PortalSite>(m_accounts, origin());
    return true;
}

bool PortalServer::useTls(const QString &serverFile, QString *error)
{
    m_tlsServerFile = QFile::encodeName(serverFile);
    // A context made once here says at start whether the file will do.
    soap *probe = soap_new();
    const bool usable = startTlsContext(probe, m_tlsServerFile);
    if (!usable) {
        const char *reason = soap_fault_string(probe);
        const char *detail = soap_fault_detail(probe);
        *error = QStringLiteral("cannot serve TLS with %1: %2 %3")
                     .arg(serverFile, QString::fromLocal8Bit(reason ? reason : ""),
                          QString::fromLocal8Bit(detail ? detail : ""));
        m_tlsServerFile.clear();
    }
    soap_destroy(probe);
    soap_end(probe);
    soap_free(probe);
    return usable;
}

bool PortalServer::startTls(soap *connection) const
{
    if (m_tlsServerFile.isEmpty())
        return true;
    if (!connection->ctx && !startTlsContext(connection, m_tlsServerFile))
        return false;
    return soap_ssl_accept(connection) == SOAP_OK;
}

QByteArray PortalServer::origin() const
{
    return QByteArray(m_tlsServerFile.isEmpty() ? "http://" : "https://") + LoopbackAddress + ':'
        + QByteArray::number(m_port);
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
