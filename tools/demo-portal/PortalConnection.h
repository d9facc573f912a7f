#pragma once

#include "soapCheckUserLoginSoapService.h"

#include <QByteArray>

class PortalServer;

// One worker's side of the demo portal: the login service generated from the service
// description, with the web site answering GET on the same connection. Serves one connection
// at a time, one request per connection, and logs it.
class PortalConnection : public CheckUserLoginSoapService
{
public:
    explicit PortalConnection(const PortalServer &server);

    void serve(int socket);

    int CheckUserRegisterCode(_ns1__CheckUserRegisterCode *request,
                              _ns1__CheckUserRegisterCodeResponse &response) override;

private:
    static PortalConnection &of(struct soap *soap);
    static int parseHeaders(struct soap *soap);
    static int getPage(struct soap *soap);
    static int headPage(struct soap *soap);
    static int sendBytes(struct soap *soap, const char *data, size_t length);

    int sendPage(int status, const QByteArray &html, bool withBody);
    void answerFailedRequest();

    const PortalServer &m_server;
    int (*m_parseHeaders)(struct soap *);
    int (*m_sendBytes)(struct soap *, const char *, size_t);

    // What the log line of the current request says.
    QByteArray m_method;
    int m_status = 0;
    QByteArray m_detail;
};
