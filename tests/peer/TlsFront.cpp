#include "TlsFront.h"

#include "LoopbackPort.h"

#include <QStringBuilder>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

struct TlsFront::Context
{
    ~Context() { SSL_CTX_free(ssl); }
    SSL_CTX *ssl = nullptr;
};

namespace {

[[noreturn]] void fail(const char *what)
{
    qFatal("TlsFront: %s: %s", what, std::strerror(errno));
}

bool sendAll(int socket, const char *data, int size)
{
    while (size > 0) {
        const ssize_t n = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= int(n);
    }
    return true;
}

// Relays between the TLS client and the plain back end until the back end has answered and
// closed, or the client has gone, or the front is being stopped (wake readable).
void relay(SSL *tls, int client, int backend, int wake)
{
    char chunk[16384];
    bool clientOpen = true;
    for (;;) {
        if (clientOpen && SSL_pending(tls) == 0) {
            pollfd fds[3] = { { client, POLLIN, 0 }, { backend, POLLIN, 0 }, { wake, POLLIN, 0 } };
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[2].revents)
                return;
            if (fds[1].revents) {
                const ssize_t n = ::recv(backend, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    SSL_shutdown(tls); // the client reads the end of the answer as close_notify
                    return;
                }
                if (SSL_write(tls, chunk, int(n)) <= 0)
                    return;
                continue;
            }
            if (!fds[0].revents)
                continue;
        }
        const int n = SSL_read(tls, chunk, sizeof chunk);
        if (n <= 0) {
            ::shutdown(backend, SHUT_WR);
            clientOpen = false;
            pollfd fds[2] = { { backend, POLLIN, 0 }, { wake, POLLIN, 0 } };
            // What the back end still says has no one to go to; wait for it to close.
            while (::poll(fds, 2, -1) > 0 && !fds[1].revents
                   && ::recv(backend, chunk, sizeof chunk, 0) > 0) { }
            return;
        }
        if (!sendAll(backend, chunk, n))
            return;
    }
}

// Reads what the client still sends until it closes, for two seconds at most or until the front
// is being stopped.
void drainUntilClosed(int client, int wake)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char chunk[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fds[2] = { { client, POLLIN, 0 }, { wake, POLLIN, 0 } };
        if (left <= 0 || ::poll(fds, 2, int(left)) <= 0 || fds[1].revents
            || ::recv(client, chunk, sizeof chunk, 0) <= 0)
            return;
    }
}

} // namespace

TlsFront::TlsFront(const QByteArray &certificatePem, const QByteArray &keyPem, quint16 backendPort,
                   bool requireClientCertificate)
    : m_context(std::make_unique<Context>())
    , m_backendPort(backendPort)
{
    m_context->ssl = SSL_CTX_new(TLS_server_method());
    BIO *certificateText = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    BIO *keyText = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509 *certificate = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
    const bool loaded = m_context->ssl && certificate && key
        && SSL_CTX_use_certificate(m_context->ssl, certificate) == 1
        && SSL_CTX_use_PrivateKey(m_context->ssl, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateText);
    BIO_free(keyText);
    if (!loaded)
        qFatal("TlsFront: the certificate or its key does not load");
    if (requireClientCertificate) {
        SSL_CTX_set_min_proto_version(m_context->ssl, TLS1_3_VERSION);
        SSL_CTX_set_verify(m_context->ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                           nullptr);
    }

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        fail("pipe");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_listener = LoopbackPort::listen(&m_port, 16);
    if (m_listener < 0)
        fail("listen");
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TlsFront::~TlsFront()
{
    const char stop = 0;
    while (::write(m_wakeWrite, &stop, 1) < 0 && errno == EINTR) { }
    m_acceptor.join();
    for (std::thread &server : m_servers)
        server.join();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

QByteArray TlsFront::hostSetting() const
{
    return "https://127.0.0.1:" + QByteArray::number(m_port);
}

QByteArrayList TlsFront::serverNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serverNames;
}

int TlsFront::connectionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

int TlsFront::failedHandshakes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

bool TlsFront::waitForEnded(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_ended >= count; });
}

void TlsFront::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_connections;
        }
        m_servers.emplace_back([this, client] { serve(client); });
    }
}

void TlsFront::serve(int client)
{
    // A client that never finishes its handshake is not waited for past this.
    const timeval handshakeLimit { 10, 0 };
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &handshakeLimit, sizeof handshakeLimit);
    SSL *tls = SSL_new(m_context->ssl);
    SSL_set_fd(tls, client);
    const bool shookHands = SSL_accept(tls) == 1;
    const QByteArray serverName(SSL_get_servername(tls, TLSEXT_NAMETYPE_host_name));
    if (shookHands) {
        const int backend = LoopbackPort::connect(m_backendPort);
        if (backend >= 0) {
            relay(tls, client, backend, m_wakeRead);
            ::close(backend);
        }
    }
    if (!shookHands) {
        // A refusing server's alert reaches the client before the connection ends, as from a
        // server that closes politely: closing with the client's last bytes unread would reset
        // the connection and could drop the alert still on its way.
        ::shutdown(client, SHUT_WR);
        drainUntilClosed(client, m_wakeRead);
    }
    ERR_clear_error();
    SSL_free(tls);
    ::close(client);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!shookHands)
            ++m_failed;
        m_serverNames.append(serverName);
        ++m_ended;
    }
    m_changed.notify_all();
}
