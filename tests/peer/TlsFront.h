#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// TLS in front of a plain loopback peer (the scripted peer): listens on 127.0.0.1 at a port of
// the system's choosing, shakes hands with each client as a server with the given certificate
// and key (PEM), and then relays the decrypted bytes to 127.0.0.1:backendPort and the answer
// back, until either side ends. A client whose handshake fails is dropped before the back end
// hears of it, so the back end sees exactly the requests that went through TLS.
class TlsFront
{
public:
    // requireClientCertificate: TLS 1.3 only, and a client without a certificate is refused,
    // which TLS 1.3 tells the client with alert 116 (certificate required) after the handshake.
    TlsFront(const QByteArray &certificatePem, const QByteArray &keyPem, quint16 backendPort,
             bool requireClientCertificate = false);
    ~TlsFront();
    TlsFront(const TlsFront &) = delete;
    TlsFront &operator=(const TlsFront &) = delete;

    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>", the form of the QUORVEL_LOGIN_HOST setting.
    QByteArray hostSetting() const;

    // Connections accepted so far, and how many of them failed their handshake.
    int connectionCount() const;
    int failedHandshakes() const;
    // Waits until count connections have ended; false after timeoutMs without.
    bool waitForEnded(int count, int timeoutMs) const;
    // The server name (SNI) each ended connection's ClientHello carried, in the order they
    // ended; an empty entry for a ClientHello without one.
    QByteArrayList serverNames() const;

private:
    void acceptLoop();
    void serve(int client);

    struct Context;
    std::unique_ptr<Context> m_context;
    quint16 m_backendPort;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_connections = 0;
    int m_failed = 0;
    int m_ended = 0;
    QByteArrayList m_serverNames;
    std::thread m_acceptor;
    std::vector<std::thread> m_servers;
};
