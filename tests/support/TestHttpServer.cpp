#include "TestHttpServer.h"

#include "LoopbackPort.h"

#include <QSslServer>
#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray response(int code, const QByteArray &body, const QByteArray &extraHeaders = QByteArray())
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n" + extraHeaders;
    if (code != 204)
        head += "Content-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n" + (code == 204 ? QByteArray() : body);
}

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
        + "</title></head><body>" + body + "</body></html>";
}

// A one-page PDF document with one line of text in a standard font, its cross-reference table
// pointing at each object.
QByteArray pdfDocument(const QByteArray &text)
{
    const QByteArray content = "BT /F1 24 Tf 72 720 Td (" + text + ") Tj ET";
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref =
        "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xrefAt = pdf.size();
    return pdf + xref + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
}

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

} // namespace

TestHttpServer::TestHttpServer()
    : m_server(new QTcpServer)
{
    listen();
}

TestHttpServer::TestHttpServer(const QSslConfiguration &tls)
{
    auto *server = new QSslServer;
    server->setSslConfiguration(tls);
    m_server.reset(server);
    m_tls = true;
    listen();
}

void TestHttpServer::listen()
{
    // Announced once a connection is ready for HTTP: over TLS, after the handshake.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &TestHttpServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

void TestHttpServer::setTlsConfiguration(const QSslConfiguration &tls)
{
    if (auto *server = qobject_cast<QSslServer *>(m_server.get()))
        server->setSslConfiguration(tls);
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(QLatin1String(m_tls ? "https" : "http"))
                    .arg(m_server->serverPort())
                    .arg(path));
}

QList<QByteArray> TestHttpServer::heads(const QByteArray &path) const
{
    QList<QByteArray> found;
    for (int i = 0; i < m_requests.size(); ++i) {
        if (m_requests.at(i) == path)
            found.append(m_heads.at(i));
    }
    return found;
}

QByteArray TestHttpServer::downloadBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

QUrl TestHttpServer::refusedUrl()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackPort::refused()));
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
    m_requests.append(path);
    m_heads.append(head);

    // As a proxy: a request for a whole address is answered for its path once it carries the
    // proxy's credentials.
    if (path.startsWith("http://")) {
        const QByteArray expected =
            "Basic " + (authUser() + QLatin1Char(':') + authPassword()).toUtf8().toBase64();
        if (headerValue(head, "Proxy-Authorization") != expected) {
            socket->write(
                response(407, page("proxy refused", "sign in to the proxy"),
                         "Proxy-Authenticate: Basic realm=\"" + proxyRealm().toUtf8() + "\"\r\n"));
            socket->disconnectFromHost();
            return;
        }
        path = QUrl::fromEncoded(path).path(QUrl::FullyEncoded).toLatin1();
    }

    if (path == "/slow")
        return;
    if (path == "/download-break") {
        // Resumable: a validator and ranges. While it breaks, the first answer stops after
        // kBreakAt bytes and every resumption before its first byte.
        const QByteArray all = downloadBytes(kBreakingDownloadSize);
        const QByteArray range = headerValue(head, "Range");
        const int from =
            range.startsWith("bytes=") ? range.mid(6, range.indexOf('-') - 6).toInt() : 0;
        QByteArray answer = from ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
                + QByteArray::number(from) + '-' + QByteArray::number(all.size() - 1) + '/'
                + QByteArray::number(all.size()) + "\r\n"
                                 : QByteArray("HTTP/1.1 200 OK\r\n");
        answer += "Content-Type: application/octet-stream\r\n"
                  "Content-Disposition: attachment; filename=\"broken.bin\"\r\n"
                  "ETag: \"broken-1\"\r\nAccept-Ranges: bytes\r\nContent-Length: "
            + QByteArray::number(all.size() - from) + "\r\nConnection: close\r\n\r\n";
        if (!m_breakDownloads)
            answer += all.mid(from);
        else if (!from)
            answer += all.left(kBreakAt);
        socket->write(answer);
        socket->disconnectFromHost();
        return;
    }
    if (path == "/download-stall") {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"stalled.bin\"\r\n"
                      "Content-Length: 50000000\r\n\r\n"
                      + downloadBytes(100000));
        return;
    }
    if (path == "/statement.pdf") {
        const QByteArray pdf = pdfDocument(pdfText());
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: "
                      + QByteArray::number(pdf.size()) + "\r\nConnection: close\r\n\r\n" + pdf);
        socket->disconnectFromHost();
        return;
    }
    if (path.startsWith("/status/")) {
        const int code = path.mid(int(qstrlen("/status/"))).toInt();
        socket->write(response(code, page("status", "status " + QByteArray::number(code))));
    } else if (path.startsWith("/page/")) {
        const QByteArray name = path.mid(int(qstrlen("/page/")));
        socket->write(response(
            200,
            page(
                name,
                "<a id=\"link\" href=\"/page/linked\" style=\"display:block;height:200px\">link</a>"
                "<input id=\"field\">")));
    } else if (path == "/login") {
        socket->write(response(200, page("signed in", "welcome"),
                               "Set-Cookie: session=" + sessionToken() + "; Path=/; HttpOnly\r\n"));
    } else if (path == "/whoami") {
        const QByteArray cookie = headerValue(head, "Cookie");
        socket->write(
            response(200,
                     page(cookie.isEmpty() ? "no cookie"
                                           : QString::fromLatin1(cookie).toHtmlEscaped().toUtf8(),
                          "who")));
    } else if (path == "/opener") {
        socket->write(response(
            200,
            page(
                "opener",
                "<a id=\"blank\" href=\"/whoami\" target=\"_blank\" style=\"display:block;height:200px\">help</a>"
                "<a id=\"mail\" href=\"mailto:help@example.test\" style=\"display:block;height:200px\">mail</a>")));
    } else if (path.startsWith("/download/")) {
        const QByteArray body = downloadBytes(path.mid(int(qstrlen("/download/"))).toInt());
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"report.bin\"\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    } else if (path == "/form") {
        socket->write(response(
            200,
            page(
                "form",
                "<form id=\"form\" method=\"post\" action=\"/posted\"><input name=\"q\" value=\"order\"></form>")));
    } else if (path == "/posted") {
        socket->write(response(200, page("posted", "sent")));
    } else if (path == "/auth") {
        const QByteArray expected =
            "Basic " + (authUser() + QLatin1Char(':') + authPassword()).toUtf8().toBase64();
        if (headerValue(head, "Authorization") == expected)
            socket->write(response(200, page("signed in", "area")));
        else
            socket->write(
                response(401, page("refused", "sign in to see this"),
                         "WWW-Authenticate: Basic realm=\"" + authRealm().toUtf8() + "\"\r\n"));
    } else {
        socket->write(response(404, page("status", "unknown")));
    }
    socket->disconnectFromHost();
}
