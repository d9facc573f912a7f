#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// A connected pair of sockets whose far end has already sent the fuzzer's bytes and shut
// down its sending side: the near end reads them, then end of file, without waiting. Both
// buffers hold more than any input, and what the near end sends back.
struct PreparedConnection
{
    int nearEnd = -1;
    int farEnd = -1;

    PreparedConnection(const uint8_t *data, size_t size)
    {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            return;
        const int bufferBytes = 1 << 20;
        for (const int s : sockets)
            ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
        for (size_t sent = 0; sent < size;) {
            const ssize_t n = ::send(sockets[1], data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(sockets[1], SHUT_WR);
        nearEnd = sockets[0];
        farEnd = sockets[1];
    }
    // The near end belongs to whoever serves it, which closes it.
    ~PreparedConnection()
    {
        if (farEnd >= 0)
            ::close(farEnd);
    }
    PreparedConnection(const PreparedConnection &) = delete;
    PreparedConnection &operator=(const PreparedConnection &) = delete;

    bool isValid() const { return nearEnd >= 0; }
};
