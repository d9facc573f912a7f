#include "PortalStage.h"

#include "LoopbackPort.h"

#include "PortalSite.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

const char kLoginPath[] = "/Services/CheckUserLogin.asmx";

bool sendAll(int connection, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QByteArray statusLine(int status)
{
    switch (status) {
    case 200:
        return "200 OK";
    case 403:
        return "403 Forbidden";
    case 404:
        return "404 Not Found";
    default:
        return QByteArray::number(status) + " Error";
    }
}

QByteArray response(const QByteArray &status, const QByteArray &type, const QByteArray &body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\n\r\n" + body;
}

} // namespace

PortalStage::PortalStage(LoginReply loginReply, Page page)
    : m_loginReply(std::move(loginReply))
    , m_page(std::move(page))
{
    m_listener = LoopbackPort::listen(&m_port, 64);
    if (m_listener < 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_acceptor = std::thread(&PortalStage::acceptLoop, this);
}

PortalStage::~PortalStage()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        for (const int connection : m_connections)
            ::shutdown(connection, SHUT_RDWR);
    }
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listener);
    for (std::thread &server : m_servers)
        server.join();
}

void PortalStage::acceptLoop()
{
    for (;;) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (connection < 0 || m_stopping) {
            if (connection >= 0)
                ::close(connection);
            return;
        }
        const int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_connections.push_back(connection);
        m_servers.emplace_back(&PortalStage::serve, this, connection);
    }
}

void PortalStage::serve(int connection)
{
    QByteArray buffer;
    char chunk[16384];
    bool open = true;
    while (open) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QByteArray head = buffer.left(end);
            const qsizetype bodyLength = headerValue(head, "Content-Length").toLongLong();
            if (buffer.size() >= end + 4 + bodyLength) {
                const QByteArray body = buffer.mid(end + 4, bodyLength);
                buffer.remove(0, end + 4 + bodyLength);
                open = answer(connection, head, body);
                continue;
            }
        }
        const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buffer.append(chunk, n);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.remove(connection);
    ::close(connection);
}

bool PortalStage::answer(int connection, const QByteArray &head, const QByteArray &)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() < 3)
        return false;
    const QByteArray &method = requestLine[0];
    const QByteArray &target = requestLine[1];
    const QByteArray path =
        target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    const Clock::time_point arrived = Clock::now();

    if (method == "POST" && path == kLoginPath) {
        // The login service answers and closes, as the service does.
        const bool sent = sendAll(connection, m_loginReply());
        const Clock::time_point done = Clock::now();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (sent)
            m_loginReplySent = done;
        return false;
    }
    if (method == "GET" && path == PortalSite::HomePath) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pageRequested)
                m_pageRequested = arrived;
        }
        const auto [status, html] = m_page(target);
        return sendAll(connection, response(statusLine(status), "text/html; charset=utf-8", html));
    }
    if (method == "GET" && path == BeaconPath) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_beacon)
                m_beacon = arrived;
            ++m_beacons;
        }
        m_changed.notify_all();
        return sendAll(connection, "HTTP/1.1 204 No Content\r\nCache-Control: no-store\r\n\r\n");
    }
    return sendAll(connection, response(statusLine(404), "text/plain", "not here\n"));
}

void PortalStage::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginReplySent.reset();
    m_pageRequested.reset();
    m_beacon.reset();
    m_beacons = 0;
}

std::optional<PortalStage::Clock::time_point> PortalStage::loginReplySent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginReplySent;
}

std::optional<PortalStage::Clock::time_point> PortalStage::pageRequested() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pageRequested;
}

std::optional<PortalStage::Clock::time_point>
PortalStage::waitForBeacon(Clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] { return m_beacon.has_value(); });
    return m_beacon;
}

int PortalStage::beacons() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beacons;
}

bool PortalStage::waitForBeacons(int count, Clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [this, count] { return m_beacons >= count; });
}
