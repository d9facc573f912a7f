#include "ScriptedPeer.h"

#include "FuzzSeeds.h"
#include "LoopbackPort.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

struct ScriptedPeer::Server
{
    std::thread thread;
    std::atomic<bool> finished { false };
};

namespace {

constexpr char kServicePath[] = "/Services/CheckUserLogin.asmx";

[[noreturn]] void fail(const char *what)
{
    qFatal("ScriptedPeer: %s: %s", what, std::strerror(errno));
}

// Waits until the socket is readable or the peer is being stopped; false on stop.
bool waitReadable(int socket, int wake)
{
    pollfd fds[2] = { { socket, POLLIN, 0 }, { wake, POLLIN, 0 } };
    for (;;) {
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (fds[1].revents & POLLIN))
            return false;
        if (fds[0].revents)
            return true;
    }
}

bool sendAll(int socket, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::send(socket, data, size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// The body length that the header block announces, 0 when it names none.
qsizetype contentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            return line.mid(colon + 1).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

ScriptedPeer::Answer ScriptedPeer::reply(const QByteArray &bytes)
{
    return Answer(Answer::Kind::Reply, bytes);
}

ScriptedPeer::Answer ScriptedPeer::replyThenStall(const QByteArray &bytes)
{
    return Answer(Answer::Kind::ReplyThenStall, bytes);
}

ScriptedPeer::Answer ScriptedPeer::trickle(const QByteArray &bytes, int intervalMs)
{
    return Answer(Answer::Kind::Trickle, bytes, intervalMs);
}

ScriptedPeer::Answer ScriptedPeer::silent()
{
    return Answer(Answer::Kind::Silent, {});
}

ScriptedPeer::Answer ScriptedPeer::closeEarly()
{
    return Answer(Answer::Kind::CloseEarly, {});
}

ScriptedPeer::Answer ScriptedPeer::reset(const QByteArray &bytes)
{
    return Answer(Answer::Kind::Reset, bytes);
}

ScriptedPeer::ScriptedPeer(Answer answer)
    : m_answer(std::move(answer))
{
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        fail("pipe");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];

    m_listener = LoopbackPort::listen(&m_port, 64);
    if (m_listener < 0)
        fail("listen");

    m_acceptor = std::thread([this] { acceptLoop(); });
}

ScriptedPeer::~ScriptedPeer()
{
    // One byte left unread in the pipe keeps it readable for every thread that polls it.
    const char stop = 0;
    while (::write(m_wakeWrite, &stop, 1) < 0 && errno == EINTR) { }
    m_acceptor.join();
    for (const std::shared_ptr<Server> &server : m_servers)
        server->thread.join();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void ScriptedPeer::setAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = std::move(answer);
}

QByteArray ScriptedPeer::hostSetting() const
{
    return "127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray ScriptedPeer::endpoint() const
{
    return "http://" + hostSetting() + kServicePath;
}

QList<QByteArray> ScriptedPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int ScriptedPeer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

bool ScriptedPeer::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= count; });
}

bool ScriptedPeer::waitForIdle(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_open == 0; });
}

void ScriptedPeer::acceptLoop()
{
    for (;;) {
        if (!waitReadable(m_listener, m_wakeRead))
            return;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        reapFinishedServers();

        auto server = std::make_shared<Server>();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_connections;
            ++m_open;
            m_servers.append(server);
            server->thread = std::thread([this, socket, answer = m_answer, done = server.get()] {
                serve(socket, answer);
                done->finished.store(true);
            });
        }
    }
}

void ScriptedPeer::reapFinishedServers()
{
    QList<std::shared_ptr<Server>> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (qsizetype i = m_servers.size() - 1; i >= 0; --i) {
            if (m_servers[i]->finished.load()) {
                finished.append(m_servers[i]);
                m_servers.removeAt(i);
            }
        }
    }
    for (const std::shared_ptr<Server> &server : finished)
        server->thread.join();
}

QByteArray ScriptedPeer::readRequest(int socket)
{
    QByteArray request;
    qsizetype wanted = -1; // the whole request's length, once the header block is in
    char chunk[16384];
    while (wanted < 0 || request.size() < wanted) {
        if (!waitReadable(socket, m_wakeRead))
            break;
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        request.append(chunk, n);
        if (wanted < 0) {
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end >= 0)
                wanted = end + 4 + contentLength(request.left(end));
        }
    }
    return request;
}

bool ScriptedPeer::waitUntilClosedByClient(int socket)
{
    char chunk[4096];
    while (waitReadable(socket, m_wakeRead)) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return true;
    }
    return false;
}

void ScriptedPeer::serve(int socket, const Answer &answer)
{
    if (!answer.bytes().isEmpty())
        keepFuzzSeed("reply", answer.bytes());
    const QByteArray request = readRequest(socket);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!request.isEmpty())
            m_requests.append(request);
    }
    m_changed.notify_all();

    switch (answer.kind()) {
    case Answer::Kind::Reply:
        sendAll(socket, answer.bytes());
        ::shutdown(socket, SHUT_WR);
        waitUntilClosedByClient(socket);
        break;
    case Answer::Kind::ReplyThenStall:
        sendAll(socket, answer.bytes());
        waitUntilClosedByClient(socket);
        break;
    case Answer::Kind::Trickle:
        for (const char byte : answer.bytes()) {
            pollfd wake { m_wakeRead, POLLIN, 0 };
            if (::poll(&wake, 1, answer.intervalMs()) != 0 || !sendAll(socket, QByteArray(1, byte)))
                break;
        }
        break;
    case Answer::Kind::Silent:
        waitUntilClosedByClient(socket);
        break;
    case Answer::Kind::CloseEarly:
        break;
    case Answer::Kind::Reset: {
        sendAll(socket, answer.bytes());
        const linger abort { 1, 0 };
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
    }
    }
    ::close(socket);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_open;
    }
    m_changed.notify_all();
}
