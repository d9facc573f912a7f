#pragma once

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A scripted login service on loopback, shared by the tests and the benchmark.
//
// It listens on 127.0.0.1 at a port of the system's choosing and serves every connection on a
// thread of its own. For each connection it first reads the whole request (the header block,
// then as many body bytes as its Content-Length says), records those bytes exactly as they
// arrived, and then does what the current Answer says: write bytes given literally by the test
// (at once, or a byte at a time), stay silent, close, or reset. The answer in force when a connection is accepted is the one it
// gets; setAnswer() changes it for the connections that follow.
//
//     ScriptedPeer peer(ScriptedPeer::reply("HTTP/1.1 404 Not Found\r\n\r\n"));
//     qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());   // or proxy.soap_endpoint = peer.endpoint()
//     ... run the client ...
//     QCOMPARE(peer.requests().size(), 1);
//     QVERIFY(peer.requests().first().startsWith("POST /Services/CheckUserLogin.asmx HTTP/1.1\r\n"));
//
// Destroying the peer closes every connection it still holds (silent ones included) and joins
// its thread; the port is not reused while the peer lives.
class ScriptedPeer
{
public:
    class Answer
    {
    public:
        enum class Kind { Reply, ReplyThenStall, Trickle, Silent, CloseEarly, Reset };
        Kind kind() const { return m_kind; }
        const QByteArray &bytes() const { return m_bytes; }
        int intervalMs() const { return m_intervalMs; }

    private:
        friend class ScriptedPeer;
        Answer(Kind kind, QByteArray bytes, int intervalMs = 0)
            : m_kind(kind)
            , m_bytes(std::move(bytes))
            , m_intervalMs(intervalMs)
        {
        }
        Kind m_kind;
        QByteArray m_bytes;
        int m_intervalMs;
    };

    // Writes the bytes, then closes the connection (the client reads them, then end of file).
    static Answer reply(const QByteArray &bytes);
    // Writes the bytes and then keeps the connection open without another byte: a stalled reply.
    static Answer replyThenStall(const QByteArray &bytes);
    // Writes the bytes one at a time, intervalMs apart, then closes: a reply that never stalls
    // long enough for a receive time-out, yet takes as long as it likes.
    static Answer trickle(const QByteArray &bytes, int intervalMs);
    // Never answers; keeps the connection open until the client closes it or the peer ends.
    static Answer silent();
    // Closes the connection without a byte of reply.
    static Answer closeEarly();
    // Writes the bytes, if any, then aborts the connection with a TCP reset (RST): a reply cut
    // off mid-way, or none at all.
    static Answer reset(const QByteArray &bytes = {});

    explicit ScriptedPeer(Answer answer = closeEarly());
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    void setAnswer(Answer answer);

    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", the form of the QUORVEL_LOGIN_HOST setting.
    QByteArray hostSetting() const;
    // "http://127.0.0.1:<port>" followed by the login service's path.
    QByteArray endpoint() const;

    // The bytes of each request read so far, in the order the requests were completed.
    QList<QByteArray> requests() const;
    // Connections accepted so far, whether or not their request was complete.
    int connectionCount() const;
    // Waits until at least count requests have been recorded; false after timeoutMs without.
    bool waitForRequests(int count, int timeoutMs) const;
    // Waits until every connection accepted so far has been closed by either side.
    bool waitForIdle(int timeoutMs) const;

private:
    struct Server;
    void acceptLoop();
    void serve(int socket, const Answer &answer);
    QByteArray readRequest(int socket);
    bool waitUntilClosedByClient(int socket);
    void reapFinishedServers();

    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Answer m_answer;
    QList<QByteArray> m_requests;
    int m_open = 0;
    int m_connections = 0;
    std::thread m_acceptor;
    QList<std::shared_ptr<Server>> m_servers;
};
