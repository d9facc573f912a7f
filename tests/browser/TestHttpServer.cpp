#include "TestHttpServer.h"

#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 200: return "OK";
    case 204: return "No Content";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray response(int code, const QByteArray &body)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n";
    if (code != 204)
        head += "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n" + (code == 204 ? QByteArray() : body);
}

QByteArray page(const QByteArray &title, const QByteArray &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
           + "</body></html>";
}

} // namespace

TestHttpServer::TestHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on 127.0.0.1: %s", qPrintable(m_server.errorString()));
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QUrl TestHttpServer::refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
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
    const QByteArray path = request.left(request.indexOf("\r\n")).split(' ').value(1);
    m_requests.append(path);

    if (path == "/slow")
        return;
    if (path.startsWith("/status/")) {
        const int code = path.mid(int(qstrlen("/status/"))).toInt();
        socket->write(response(code, page("status", "status " + QByteArray::number(code))));
    } else if (path.startsWith("/page/")) {
        const QByteArray name = path.mid(int(qstrlen("/page/")));
        socket->write(response(200, page(name,
            "<a id=\"link\" href=\"/page/linked\" style=\"display:block;height:200px\">link</a>"
            "<input id=\"field\">")));
    } else if (path == "/frames") {
        socket->write(response(200, page("frames",
            "<iframe src=\"/status/404\"></iframe><iframe src=\"" + refusedUrl().toEncoded() + "\"></iframe>")));
    } else {
        socket->write(response(404, page("status", "unknown")));
    }
    socket->disconnectFromHost();
}
