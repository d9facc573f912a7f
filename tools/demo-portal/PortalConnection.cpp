#include "PortalConnection.h"

#include "ContentLength.h"
#include "GbkText.h"
#include "LoginReply.h"
#include "PortalServer.h"
#include "PortalSite.h"
#include "RequestLog.h"

#include <QDateTime>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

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
    case SOAP_POST:
        return "POST";
    case SOAP_GET:
        return "GET";
    case SOAP_HEAD:
        return "HEAD";
    case SOAP_PUT:
        return "PUT";
    case SOAP_PATCH:
        return "PATCH";
    case SOAP_DEL:
        return "DELETE";
    case SOAP_OPTIONS:
        return "OPTIONS";
    case SOAP_CONNECT:
        return "CONNECT";
    default:
        return {};
    }
}

// A fault for a request that the toolkit could not take for a SOAP message, written in the
// service's SOAP version, which the request did not get to set.
int senderFault(struct soap *soap, const char *reason)
{
    soap->version = 2;
    return soap_sender_fault(soap, reason, nullptr);
}

} // namespace

PortalConnection::PortalConnection(const PortalServer &server)
    : m_soap(m_service.soap)
    , m_server(server)
{
    m_soap->user = this;
    m_soap->recv_timeout = IoTimeout;
    m_soap->send_timeout = IoTimeout;
    m_soap->transfer_timeout = TransferTimeout;
    m_soap->recv_maxlength = MaxRequestBytes;
    m_soap->maxlevel = MaxXmlDepth;
    m_soap->socket_flags = MSG_NOSIGNAL;
    m_parseHeaders = m_soap->fparse;
    m_soap->fparse = parseHeaders;
    m_parseHeader = m_soap->fparsehdr;
    m_soap->fparsehdr = parseHeader;
    m_sendBytes = m_soap->fsend;
    m_soap->fsend = sendBytes;
    m_soap->fget = answerPage;
    m_soap->fhead = answerPage;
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
    m_cookie.clear();
    m_authorization.clear();
    m_bodyLeft = Unframed;
    m_soap->path[0] = '\0';
    m_soap->socket = socket;
    m_soap->keep_alive = 0;
    if (!m_server.startTls(m_soap)) {
        logFailedHandshake();
        m_service.destroy();
        soap_force_closesock(m_soap);
        return;
    }

    // The steps of the toolkit's soap_begin_serve and serve, so that what it would drop without
    // an answer still gets a fault.
    soap_begin(m_soap);
    if (soap_begin_recv(m_soap)) {
        answerFailedRequest();
    } else if (soap_envelope_begin_in(m_soap) || soap_recv_header(m_soap)
               || soap_body_begin_in(m_soap) || m_service.dispatch()) {
        answerBadMessage();
    }
    if (m_soap->error && m_soap->error < SOAP_STOP && m_detail.isEmpty()) {
        const char *reason = soap_fault_string(m_soap);
        m_detail = "fault=" + RequestLog::quoted(reason ? reason : "");
    }

    m_server.log().write(m_method, PortalSite::loggedTarget(m_soap->path), m_status, m_detail);
    m_service.destroy();
    soap_force_closesock(m_soap);
}

void PortalConnection::logFailedHandshake()
{
    // The reason comes as lines: the kind of failure, then the library's own errors.
    const char *reason = soap_fault_string(m_soap);
    const QByteArray text = QByteArray(reason ? reason : "").trimmed().replace('\n', "; ");
    m_server.log().write("TLS", {}, 0, "handshake failed " + RequestLog::quoted(text));
}

void PortalConnection::answerBadMessage()
{
    // XML, but no envelope: the toolkit would send nothing. Another version's envelope: gSOAP
    // 2.8.124 takes it the same way, 2.8.135 answers a version mismatch with status 500; it is
    // the sender's fault, 400, as for any message that is not SOAP 1.2.
    if (m_soap->error >= SOAP_STOP || m_soap->error == SOAP_VERSIONMISMATCH)
        senderFault(m_soap, "The request is not a SOAP 1.2 message");
    else if (m_soap->error == SOAP_EOF && m_bodyLeft != Unframed)
        // Cut short, or its last part never came: the toolkit answers no end of input, though
        // the client may well be waiting for one.
        senderFault(m_soap, "The message ends before it is complete");
    soap_send_fault(m_soap);
}

void PortalConnection::answerFailedRequest()
{
    switch (m_soap->error) {
    case SOAP_STOP: // a page went out from answerPage
        return;
    case 404:
        sendPage(m_server.site().notFoundPage(), m_method != "HEAD");
        return;
    default:
        if (m_soap->error >= SOAP_STOP)
            senderFault(m_soap, "The request cannot be served");
        soap_send_fault(m_soap);
        return;
    }
}

int PortalConnection::parseHeaders(struct soap *soap)
{
    PortalConnection &self = of(soap);
    const int error = self.m_parseHeaders(soap);
    self.m_method = methodName(soap->status);
    if (error)
        return error;
    if (self.m_method.isEmpty())
        return senderFault(soap, "Malformed HTTP request");
    if (soap->length > MaxRequestBytes)
        return senderFault(soap, "The request is too large");
    if (soap->length > 0 && (soap->imode & SOAP_IO) != SOAP_IO_CHUNK) {
        // The toolkit reads a body until its XML ends, past a Content-Length that is shorter;
        // the body ends where the header says, so an incomplete message fails at once.
        const size_t buffered = soap->buflen - soap->bufidx;
        if (buffered > soap->length)
            soap->buflen = soap->bufidx + static_cast<size_t>(soap->length);
        self.m_bodyLeft =
            buffered >= soap->length ? 0 : static_cast<size_t>(soap->length) - buffered;
        // Set here: the toolkit puts its own receiver in place as a message begins.
        if (soap->frecv != receiveBytes) {
            self.m_receiveBytes = soap->frecv;
            soap->frecv = receiveBytes;
        }
    }
    // SOAP messages are taken at the service's address only; anything else posted there is
    // not found, as it would be for a web server.
    if (soap->status == SOAP_POST && PortalSite::pathOf(soap->path) != PortalServer::LoginPath)
        return 404;
    return SOAP_OK;
}

int PortalConnection::parseHeader(struct soap *soap, const char *key, const char *value)
{
    // Refused before the toolkit takes it in: it reads "-1" as the largest length there is.
    if (announcesTooLong(key, value, MaxRequestBytes))
        return senderFault(soap, "The request is too large");
    PortalConnection &self = of(soap);
    if (soap_tag_cmp(key, "Cookie") == 0)
        self.m_cookie = value;
    else if (soap_tag_cmp(key, "Authorization") == 0)
        self.m_authorization = value;
    return self.m_parseHeader(soap, key, value);
}

// GET and HEAD, whose method the request line has already given.
int PortalConnection::answerPage(struct soap *soap)
{
    PortalConnection &self = of(soap);
    const PortalSite::Page page = self.m_server.site().page(
        { self.m_method, soap->path, self.m_cookie, self.m_authorization },
        QDateTime::currentSecsSinceEpoch());
    self.m_detail = page.detail;
    return self.sendPage(page, self.m_method == "GET");
}

int PortalConnection::sendPage(const PortalSite::Page &page, bool withBody)
{
    const QByteArray headers = page.headers.join("\r\n");
    m_soap->http_content = page.contentType.constData();
    m_soap->http_extra_header = headers.isEmpty() ? nullptr : headers.constData();
    const bool failed = soap_response(m_soap, SOAP_FILE + page.status)
        || (withBody
            && soap_send_raw(m_soap, page.body.constData(), static_cast<size_t>(page.body.size())))
        || soap_end_send(m_soap);
    // Both point into this page, which does not outlive the call.
    m_soap->http_content = nullptr;
    m_soap->http_extra_header = nullptr;
    return failed ? m_soap->error : SOAP_OK;
}

size_t PortalConnection::receiveBytes(struct soap *soap, char *buffer, size_t length)
{
    PortalConnection &self = of(soap);
    if (self.m_bodyLeft == Unframed)
        return self.m_receiveBytes(soap, buffer, length);
    if (self.m_bodyLeft == 0)
        return 0;
    const size_t got = self.m_receiveBytes(soap, buffer, std::min(length, self.m_bodyLeft));
    self.m_bodyLeft -= got;
    return got;
}

int PortalConnection::sendBytes(struct soap *soap, const char *data, size_t length)
{
    // The status line is the first thing sent: the log takes the status from it, so the log
    // says what the client got, whichever part of the toolkit answered.
    PortalConnection &self = of(soap);
    if (self.m_status == 0 && length >= 12 && std::strncmp(data, "HTTP/1.", 7) == 0) {
        const int status = QByteArray(data + 9, 3).toInt();
        if (status >= 200) // not an interim 100 Continue
            self.m_status = status;
    }
    return self.m_sendBytes(soap, data, length);
}

void PortalConnection::checkUserRegisterCode(const _ns1__CheckUserRegisterCode *request,
                                             _ns1__CheckUserRegisterCodeResponse &response)
{
    const char *account = request ? request->strLoginId : nullptr;
    const char *password = request ? request->strPwd : nullptr;
    const QByteArray reply = loginReply(m_server.accounts(), m_server.site(), account, password,
                                        QDateTime::currentSecsSinceEpoch());
    response.CheckUserRegisterCodeResult = soap_strdup(m_soap, reply.constData());
    m_detail = "account="
        + (account ? RequestLog::printable(GbkText::toUnicode(account).toUtf8()) : QByteArray("-"))
        + " reply=" + (reply.startsWith('h') ? QByteArray("portal") : reply);
}

int CheckUserLoginSoapService::CheckUserRegisterCode(_ns1__CheckUserRegisterCode *request,
                                                     _ns1__CheckUserRegisterCodeResponse &response)
{
    PortalConnection::of(soap).checkUserRegisterCode(request, response);
    return SOAP_OK;
}
