#include "PortalConnection.h"

#include "GbkText.h"
#include "LoginReply.h"
#include "PortalServer.h"
#include "PortalSite.h"
#include "RequestLog.h"

#include <QDateTime>

#include <cstring>

namespace {

// Time limits of one exchange, in seconds: a client that stalls loses its connection.
constexpr int IoTimeout = 5;
constexpr int TransferTimeout = 10;
// A login request is well under a kilobyte; nothing bigger is read.
constexpr ULONG64 MaxRequestBytes = 64 * 1024;
// The login messages nest five deep.
constexpr unsigned int MaxXmlDepth = 32;

QByteArray methodName(int status)
{
    switch (status) {
    case SOAP_POST: return "POST";
    case SOAP_GET: return "GET";
    case SOAP_HEAD: return "HEAD";
    case SOAP_PUT: return "PUT";
    case SOAP_PATCH: return "PATCH";
    case SOAP_DEL: return "DELETE";
    case SOAP_OPTIONS: return "OPTIONS";
    case SOAP_CONNECT: return "CONNECT";
    default: return {};
    }
}

QByteArray pathOf(const char *target)
{
    const QByteArray text(target);
    const qsizetype mark = text.indexOf('?');
    return mark < 0 ? text : text.left(mark);
}

} // namespace

PortalConnection::PortalConnection(const PortalServer &server) : m_server(server)
{
    soap->user = this;
    soap->recv_timeout = IoTimeout;
    soap->send_timeout = IoTimeout;
    soap->transfer_timeout = TransferTimeout;
    soap->recv_maxlength = MaxRequestBytes;
    soap->maxlevel = MaxXmlDepth;
    soap->socket_flags = MSG_NOSIGNAL;
    m_parseHeaders = soap->fparse;
    soap->fparse = parseHeaders;
    m_sendBytes = soap->fsend;
    soap->fsend = sendBytes;
    soap->fget = getPage;
    soap->fhead = headPage;
}

PortalConnection &PortalConnection::of(struct soap *soap)
{
    return *static_cast<PortalConnection *>(soap->user);
}

void PortalConnection::serve(int socket)
{
    m_method.clear();
    m_status = 0;
    m_detail.clear();
    soap->socket = socket;
    soap->keep_alive = 0;

    if (soap_begin_serve(soap))
        answerFailedRequest();
    else if (dispatch())
        soap_send_fault(soap);
    if (soap->error && soap->error < SOAP_STOP && m_detail.isEmpty()) {
        const char *reason = soap_fault_string(soap);
        m_detail = "fault=\"" + RequestLog::printable(reason ? reason : "") + '"';
    }

    m_server.log().write(m_method, soap->path, m_status, m_detail);
    destroy();
    soap_force_closesock(soap);
}

void PortalConnection::answerFailedRequest()
{
    switch (soap->error) {
    case SOAP_STOP: // a page went out from getPage or headPage
        return;
    case 404:
        sendPage(404, m_server.site().notFoundPage().html, m_method != "HEAD");
        return;
    case SOAP_POST:
        // The body was no SOAP envelope: the toolkit leaves such posts to a handler of plain
        // XML, which this service has not.
        soap_sender_fault(soap, "The request is not a SOAP 1.2 message", nullptr);
        break;
    default:
        if (soap->error >= SOAP_STOP)
            soap_sender_fault(soap, "The request cannot be served", nullptr);
        break;
    }
    soap_send_fault(soap);
}

int PortalConnection::parseHeaders(struct soap *soap)
{
    PortalConnection &self = of(soap);
    const int error = self.m_parseHeaders(soap);
    self.m_method = methodName(soap->status);
    if (error)
        return error;
    // SOAP messages are taken at the service's address only; anything else posted there is
    // not found, as it would be for a web server.
    if (soap->status == SOAP_POST && pathOf(soap->path) != PortalServer::LoginPath)
        return 404;
    return SOAP_OK;
}

int PortalConnection::getPage(struct soap *soap)
{
    PortalConnection &self = of(soap);
    const PortalSite::Page page = self.m_server.site().page(soap->path);
    return self.sendPage(page.status, page.html, true);
}

int PortalConnection::headPage(struct soap *soap)
{
    PortalConnection &self = of(soap);
    return self.sendPage(self.m_server.site().page(soap->path).status, QByteArray(), false);
}

int PortalConnection::sendPage(int status, const QByteArray &html, bool withBody)
{
    soap->http_content = "text/html; charset=utf-8";
    if (soap_response(soap, SOAP_FILE + status)
        || (withBody && soap_send_raw(soap, html.constData(), static_cast<size_t>(html.size())))
        || soap_end_send(soap))
        return soap->error;
    return SOAP_OK;
}

int PortalConnection::sendBytes(struct soap *soap, const char *data, size_t length)
{
    // The status line is the first thing sent: the log takes the status from it, so the log
    // says what the client got, whichever part of the toolkit answered.
    PortalConnection &self = of(soap);
    if (self.m_status == 0 && length >= 12 && std::strncmp(data, "HTTP/1.", 7) == 0)
        self.m_status = QByteArray(data + 9, 3).toInt();
    return self.m_sendBytes(soap, data, length);
}

int PortalConnection::CheckUserRegisterCode(_ns1__CheckUserRegisterCode *request,
                                            _ns1__CheckUserRegisterCodeResponse &response)
{
    const char *account = request ? request->strLoginId : nullptr;
    const char *password = request ? request->strPwd : nullptr;
    const QByteArray reply = loginReply(m_server.accounts(), m_server.site(), account, password,
                                        QDateTime::currentSecsSinceEpoch());
    response.CheckUserRegisterCodeResult = soap_strdup(soap, reply.constData());
    m_detail = "account="
        + (account ? RequestLog::printable(GbkText::toUnicode(account).toUtf8()) : QByteArray("-"))
        + " reply=" + (reply.startsWith('h') ? QByteArray("portal") : reply);
    return SOAP_OK;
}
