#pragma once

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <memory>

class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for the browser tests, over TLS when given a
// configuration:
//   /page/<name>     200, an HTML page titled <name> with a link (#link) and a text field (#field)
//   /status/<code>   that status, with a small HTML body (none for 204)
//   /slow            never answers
//   /login           200, sets the cookie "session=<sessionToken()>"
//   /whoami          200, a page titled with the request's Cookie header ("no cookie" without)
//   /opener          200, a page whose #blank link (a tall block at the top) opens /whoami in a
//                    new window and whose #mail link is a mailto: address
//   /download/<n>    200, n bytes of downloadBytes(n) as the attachment "report.bin"
//   /download-stall  200, the start of a large attachment "stalled.bin", then nothing more
//   /download-break  the attachment "broken.bin", downloadBytes(kBreakingDownloadSize), with an
//                    ETag and ranges (206 for a Range: bytes=n-); while setBreakDownloads(true),
//                    the default, the connection closes after kBreakAt bytes of a whole answer
//                    and before the first byte of a partial one
//   /statement.pdf   200, a one-page PDF document (inline, application/pdf), pdfText() on it
//   /form            200, a page with a form (#form) that is sent with POST to /posted
//   /posted          200, a page titled "posted"
//   /auth            200 "signed in" with the Authorization of authUser() / authPassword(),
//                    else 401 for the Basic realm authRealm(), titled "refused"
// As an HTTP proxy, a request for a whole address (http://host/path) is refused with 407 for the
// Basic realm proxyRealm() unless it carries the Proxy-Authorization of authUser() /
// authPassword(), and then answered for its path as above.
// Every request is recorded: its path (the whole address for a proxy's), and its head (request
// line and headers).
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    TestHttpServer();
    explicit TestHttpServer(const QSslConfiguration &tls);

    // Over TLS, the configuration (the certificate) of the connections from now on.
    void setTlsConfiguration(const QSslConfiguration &tls);

    QUrl url(const QString &path) const;
    // An address on this machine where nothing listens.
    static QUrl refusedUrl();
    QList<QByteArray> requests() const { return m_requests; }
    // The heads of the requests for path, in order.
    QList<QByteArray> heads(const QByteArray &path) const;

    static QByteArray sessionToken() { return "s3ss10n-7f2a"; }
    static QByteArray downloadBytes(int size);
    static QByteArray pdfText() { return "Statement 4711"; }
    static constexpr int kBreakingDownloadSize = 2000000;
    static constexpr int kBreakAt = 500000;
    void setBreakDownloads(bool breaking) { m_breakDownloads = breaking; }
    static QString authUser() { return QStringLiteral("demo"); }
    static QString authPassword() { return QStringLiteral("p@ss 密码"); }
    static QString authRealm() { return QStringLiteral("Test area"); }
    static QString proxyRealm() { return QStringLiteral("Test proxy"); }

private:
    void listen();
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    bool m_breakDownloads = true;
    QList<QByteArray> m_requests;
    QList<QByteArray> m_heads;
};
