#pragma once

#include "PortalSite.h"
#include "soapCheckUserLoginSoapService.h"

#include <QByteArray>

#include <cstddef>

class PortalServer;

// One worker's side of the demo portal: the login service generated from the service
// description, with the web site answering GET on the same connection. Serves one connection
// at a time, one request per connection, and logs it.
class PortalConnection
{
public:
    explicit PortalConnection(const PortalServer &server);

    void serve(int socket);

    // The login operation of the generated service, which hands it on to the connection.
    static PortalConnection &of(struct soap *soap);
    void checkUserRegisterCode(const _ns1__CheckUserRegisterCode *request,
                               _ns1__CheckUserRegisterCodeResponse &response);

private:
    static int parseHeaders(struct soap *soap);
    static int parseHeader(struct soap *soap, const char *key, const char *value);
    static int answerPage(struct soap *soap);
    static int sendBytes(struct soap *soap, const char *data, size_t length);
    static size_t receiveBytes(struct soap *soap, char *buffer, size_t length);

    int sendPage(const PortalSite::Page &page, bool withBody);
    void logFailedHandshake();
    void answerFailedRequest();
    void answerBadMessage();

    CheckUserLoginSoapService m_service;
    struct soap *const m_soap;
    const PortalServer &m_server;
    int (*m_parseHeaders)(struct soap *);
    int (*m_parseHeader)(struct soap *, const char *, const char *);
    int (*m_sendBytes)(struct soap *, const char *, size_t);
    size_t (*m_receiveBytes)(struct soap *, char *, size_t) = nullptr;

    // Body bytes still to come from the socket, when the request gave a Content-Length.
    static constexpr size_t Unframed = static_cast<size_t>(-1);
    size_t m_bodyLeft = Unframed;

    // The request headers that the web site looks at.
    QByteArray m_cookie;
    QByteArray m_authorization;

    // What the log line of the current request says.
    QByteArray m_method;
    int m_status = 0;
    QByteArray m_detail;
};
