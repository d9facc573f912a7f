#include "SessionBus.h"

#include "SessionBusAddress.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QtGlobal>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The value of key in one "transport:key=value,key=value" entry; empty when absent.
std::string addressValue(const std::string &entry, const char *key)
{
    const std::string wanted = std::string(key) + '=';
    size_t start = entry.find(':') + 1;
    while (start > 0 && start < entry.size()) {
        const size_t end = entry.find(',', start);
        const std::string pair =
            entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.compare(0, wanted.size(), wanted) == 0)
            return pair.substr(wanted.size());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::string();
}

// Waits until fd is ready for events or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd pfd { fd, events, 0 };
        const int ready = poll(&pfd, 1, int(left));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// The first unix entry of the address as a socket address; false when there is none (other
// transports are left to the bus library).
bool unixSocketAddress(const std::string &address, sockaddr_un *socketAddress, socklen_t *length)
{
    size_t start = 0;
    while (start < address.size()) {
        const size_t end = address.find(';', start);
        const std::string entry =
            address.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (entry.compare(0, 5, "unix:") == 0) {
            std::memset(socketAddress, 0, sizeof *socketAddress);
            socketAddress->sun_family = AF_UNIX;
            const std::string path = addressValue(entry, "path");
            const std::string abstract = addressValue(entry, "abstract");
            const std::string &name = path.empty() ? abstract : path;
            if (!name.empty() && name.size() < sizeof socketAddress->sun_path - 1) {
                const size_t offset = path.empty() ? 1 : 0; // an abstract name starts with a NUL
                std::memcpy(socketAddress->sun_path + offset, name.data(), name.size());
                *length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size()
                                    + (offset ? 0 : 1));
                return true;
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

bool SessionBus::answers(const char *address, int boundMs)
{
    sockaddr_un socketAddress;
    socklen_t length = 0;
    if (!address || !unixSocketAddress(address, &socketAddress, &length))
        return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    // A unix socket's connect does not wait: it is taken, refused, or finds the backlog full.
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr *>(&socketAddress), length) == 0) {
        // The first step of the bus's handshake: a NUL byte and an authentication request. Any
        // reply line (OK, REJECTED, ERROR) shows the bus is there and answering.
        const std::string request = std::string(1, '\0') + "AUTH\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())
            && waitFor(fd, POLLIN, deadline)) {
            char reply[64];
            answered = recv(fd, reply, sizeof reply, 0) > 0;
        }
    } else {
        // Nothing listens: the bus library finds that out as fast as this. A full backlog
        // (EAGAIN) is a listener that has stopped taking connections: silent.
        answered = errno != EAGAIN;
    }
    close(fd);
    return answered;
}

struct SessionBus::Probe
{
    std::future<bool> answered;
    bool silent = false;
    std::thread connecting;
};

SessionBus::SessionBus(int boundMs)
    : m_probe(new Probe)
{
    // Each bus a library of ours would connect to: Qt's (libdbus) and the keyring's (GDBus) may
    // look in different places when the address is not announced.
    const SessionBusAddress inUse = SessionBusAddress::inUse();
    m_probe->answered = std::async(std::launch::async, [inUse, boundMs] {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        const auto left = [deadline] {
            return int(std::max<std::chrono::milliseconds::rep>(
                0,
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count()));
        };
        if (!inUse.libdbus.isEmpty() && !answers(inUse.libdbus.constData(), left()))
            return false;
        return inUse.gdbus.isEmpty() || inUse.gdbus == inUse.libdbus
            || answers(inUse.gdbus.constData(), left());
    });
}

SessionBus::~SessionBus()
{
    if (m_probe->connecting.joinable())
        m_probe->connecting.join();
    delete m_probe;
}

void SessionBus::settle()
{
    if (!m_probe->answered.valid())
        return;
    m_probe->silent = !m_probe->answered.get();
    // Not unset: without an address the bus libraries would look for the session's bus in its
    // usual places, or start one, and find the same silent bus. An address that fails at once
    // means no bus to every one of them.
    if (m_probe->silent)
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

void SessionBus::connectInBackground()
{
    settle();
    // The accessibility bridge connects at the first window and waits for the bus's handshake:
    // made here, in the background, the connection is there by then.
    if (!m_probe->silent && !m_probe->connecting.joinable())
        m_probe->connecting = std::thread([] { QDBusConnection::sessionBus(); });
}
