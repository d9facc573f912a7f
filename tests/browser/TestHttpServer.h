#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A scripted HTTP/1.1 server on 127.0.0.1 for the browser tests:
//   /page/<name>    200, an HTML page titled <name> with a link (#link) and a text field (#field)
//   /status/<code>  that status, with a small HTML body (none for 204)
//   /frames         200, a good page whose two inner frames fail (404 and a refused connection)
//   /slow           never answers
// Every request path is recorded.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    TestHttpServer();

    QUrl url(const QString &path) const;
    // An address on this machine where nothing listens.
    static QUrl refusedUrl();
    QList<QByteArray> requests() const { return m_requests; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    QList<QByteArray> m_requests;
};
