#include "LoginServiceProxy.h"

#include "ContentLength.h"
#include "FaultReport.h"
#include "SecureWipe.h"
#include "Settings.h"
#include "TrustStore.h"

#include <QByteArrayList>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sstream>
#include <strings.h>
#include <string>

namespace {

std::atomic<int> g_connectMs { LoginServiceTimeouts().connectMs };
std::atomic<int> g_sendMs { LoginServiceTimeouts().sendMs };
std::atomic<int> g_receiveMs { LoginServiceTimeouts().receiveMs };
std::atomic<int> g_callMs { LoginServiceTimeouts().callMs };

// A fault report longer than this is cut: a service's error page can be any size.
constexpr std::size_t kMaxFaultReportBytes = 4096;

// The runtime takes negative time-outs as microseconds.
int runtimeTimeout(int ms)
{
    return -ms * 1000;
}

LoginServiceProxy &proxyOf(soap *context)
{
    return *static_cast<LoginServiceProxy *>(context);
}

// The runtime's one-time TLS set-up is not safe to race: it runs before any thread can make a
// proxy.
const bool g_tlsReady = (soap_ssl_init(), true);

// How endpointFor writes an https endpoint.
constexpr char kTlsOrigin[] = "https://";

bool isTlsEndpoint(const char *endpoint)
{
    return endpoint && strncasecmp(endpoint, "https:", 6) == 0;
}

bool isAddressLiteral(const char *host)
{
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

// The description of a TLS alert the peer sent, from the error it left; nullptr for any other.
const char *peerAlertIn(unsigned long tlsError)
{
    const int reason = ERR_GET_REASON(tlsError);
    if (ERR_GET_LIB(tlsError) != ERR_LIB_SSL || reason < SSL_AD_REASON_OFFSET
        || reason > SSL_AD_REASON_OFFSET + 255)
        return nullptr;
    return ERR_reason_error_string(tlsError);
}

// Takes the server name out of a handshake about to start, before the ClientHello is written.
void withoutServerName(const SSL *ssl, int where, int)
{
    if (where & SSL_CB_HANDSHAKE_START)
        SSL_set_tlsext_host_name(const_cast<SSL *>(ssl), nullptr);
}

} // namespace

LoginServiceProxy::LoginServiceProxy(const Settings::Source &settings)
    : m_timeouts(timeouts())
{
    const Settings::Setting host = settings.loginHost();
    m_endpoint = endpointFor(host.value);
    if (!host.usable()) {
        m_settingProblem = host.problem;
        m_settingResult = SOAP_TCP_ERROR;
    } else if (m_endpoint.contains(kTlsOrigin)) {
        const Settings::Setting caFile = settings.caFile();
        m_caFile = caFile.value;
        if (!caFile.usable()) {
            m_settingProblem = caFile.problem;
            m_settingResult = SOAP_SSL_ERROR;
        }
    }
    soap_endpoint = m_endpoint.constData();

    connect_timeout = runtimeTimeout(m_timeouts.connectMs);
    send_timeout = runtimeTimeout(m_timeouts.sendMs);
    recv_timeout = runtimeTimeout(m_timeouts.receiveMs);
    // A peer that drops the connection while the request goes out ends the call with an error,
    // not the process with SIGPIPE.
    socket_flags = MSG_NOSIGNAL;

    m_defaultPostHeader = fposthdr;
    fposthdr = postHeader;
    m_defaultParseHeader = fparsehdr;
    fparsehdr = parseHeader;
    m_defaultOpen = fopen;
    fopen = openConnection;
    m_defaultCloseSocket = fclosesocket;
    fclosesocket = closeSocket;
    m_defaultSend = fsend;
    fsend = sendBytes;
    m_defaultReceive = frecv;
    frecv = receiveBytes;
    ffiltersend = filterSend;
}

LoginServiceProxy::~LoginServiceProxy()
{
    // The request went out through the runtime's buffer, the password with it.
    secureZero(buf, sizeof buf);
    // The base classes tear down the context after our members are gone: hand the runtime its
    // own callbacks back first.
    fposthdr = m_defaultPostHeader;
    fparsehdr = m_defaultParseHeader;
    fopen = m_defaultOpen;
    fclosesocket = m_defaultCloseSocket;
    fsend = m_defaultSend;
    frecv = m_defaultReceive;
}

QByteArray LoginServiceProxy::endpointFor(const QByteArray &hostSetting)
{
    QByteArrayList urls;
    for (const QByteArray &host : hostSetting.split(' ')) {
        if (!host.isEmpty())
            urls.append(Settings::originOf(host) + QUORVEL_LOGIN_PATH);
    }
    return urls.join(' ');
}

LoginServiceTimeouts LoginServiceProxy::timeouts()
{
    return { g_connectMs.load(), g_sendMs.load(), g_receiveMs.load(), g_callMs.load() };
}

void LoginServiceProxy::setTimeouts(const LoginServiceTimeouts &timeouts)
{
    g_connectMs.store(timeouts.connectMs);
    g_sendMs.store(timeouts.sendMs);
    g_receiveMs.store(timeouts.receiveMs);
    g_callMs.store(timeouts.callMs);
}

int LoginServiceProxy::CheckUserRegisterCode(const char *endpoint, const char *action,
                                             _ns1__CheckUserRegisterCode *request,
                                             _ns1__CheckUserRegisterCodeResponse &response)
{
    // A setting that cannot be used sends nothing anywhere, not even to the built-in host.
    if (!m_settingProblem.isEmpty())
        return settingProblemResult();
    m_compressedReply = false;
    m_overTls = false;
    m_replyBytes = 0;
    m_limit = Limit::None;
    m_peerAlert = nullptr;
    m_endOfStream = false;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeouts.callMs);
    const int result =
        CheckUserLoginSoapProxy::CheckUserRegisterCode(endpoint, action, request, response);
    // A time-out cut to the deadline fails inside the runtime, past our callbacks.
    if (result != SOAP_OK && m_limit == Limit::None)
        clampToDeadline();
    m_deadline.reset();
    error = m_limit != Limit::None         ? limitResult()
        : m_peerAlert && result != SOAP_OK ? peerAlertResult()
        : isCutOff(result)                 ? cutOffResult()
                                           : contractResult(result);
    keepResolverFailureDetail();
    return error;
}

// This runtime build looks host names up with getaddrinfo and names that step in its report of
// a name that does not resolve; the report keeps the contract's wording for it.
void LoginServiceProxy::keepResolverFailureDetail()
{
    if (error != SOAP_TCP_ERROR)
        return;
    const char **detail = soap_faultdetail(this);
    if (detail && *detail && std::strcmp(*detail, "getaddrinfo failed in tcp_connect()") == 0)
        *detail = "get host by name failed in tcp_connect()";
}

// A call cut off by one of our limits ends with its own code and says which limit it was,
// whatever the runtime made of the reply's cut-off remains.
int LoginServiceProxy::limitResult()
{
    const bool deadline = m_limit == Limit::Deadline;
    const std::string reason = deadline
        ? "The login call took longer than " + std::to_string(m_timeouts.callMs) + " ms"
        : "The reply is larger than " + std::to_string(kMaxReplyBytes) + " bytes";
    // Cut off before the reply's envelope, the runtime has no version for the report; the
    // call spoke SOAP 1.2, and the report says so as for every other failure.
    if (version == 0)
        version = 2;
    // The fault record keeps pointers: its texts live in the context.
    *soap_faultcode(this) = "SOAP-ENV:Sender";
    *soap_faultstring(this) = soap_strdup(this, reason.c_str());
    *soap_faultdetail(this) = deadline ? "deadline of the whole call" : "reply not read";
    return deadline ? SOAP_EOF : SOAP_LENGTH;
}

int LoginServiceProxy::settingProblemResult()
{
    version = 2;
    *soap_faultcode(this) = "SOAP-ENV:Sender";
    *soap_faultstring(this) = "The setting cannot be used";
    *soap_faultdetail(this) = m_settingProblem.constData();
    error = m_settingResult;
    return error;
}

// The service ended the connection with a TLS alert (a TLS 1.3 service that wants a client
// certificate says so only after the handshake, as the reply is read): the report names the
// alert, where the runtime would see an interrupted transfer.
int LoginServiceProxy::peerAlertResult()
{
    if (version == 0)
        version = 2;
    *soap_faultcode(this) = "SOAP-ENV:Sender";
    *soap_faultstring(this) = "SSL/TLS error";
    *soap_faultdetail(this) = m_peerAlert;
    return SOAP_SSL_ERROR;
}

// The connection ended (closed or reset) before the reply did: short of the length it announced,
// or inside the envelope it had begun. The runtime ends such a call with the HTTP status, which
// would read as a well-formed answer of that status.
bool LoginServiceProxy::isCutOff(int result) const
{
    return m_endOfStream && result != SOAP_OK && result == status && (length > 0 || *tag);
}

int LoginServiceProxy::cutOffResult()
{
    if (version == 0)
        version = 2;
    *soap_faultcode(this) = "SOAP-ENV:Sender";
    *soap_faultstring(this) = "The reply was cut off";
    const std::string detail = length > 0
        ? "the connection ended after " + std::to_string(m_replyBytes)
            + " bytes of the reply, its body announced as " + std::to_string(length) + " bytes"
        : "the connection ended after " + std::to_string(m_replyBytes)
            + " bytes of the reply, inside its envelope";
    *soap_faultdetail(this) = soap_strdup(this, detail.c_str());
    return SOAP_EOF;
}

bool LoginServiceProxy::clampToDeadline()
{
    using namespace std::chrono;
    if (!m_deadline)
        return true;
    const long long leftUs = duration_cast<microseconds>(*m_deadline - steady_clock::now()).count();
    if (leftUs <= 0) {
        m_limit = Limit::Deadline;
        return false;
    }
    // The runtime's time-outs are ints, negative for microseconds; 0 would mean none at all.
    const auto clamp = [leftUs](int ms) {
        return -static_cast<int>(std::min<long long>(leftUs, ms * 1000LL));
    };
    connect_timeout = clamp(m_timeouts.connectMs);
    send_timeout = clamp(m_timeouts.sendMs);
    recv_timeout = clamp(m_timeouts.receiveMs);
    return true;
}

// The runtime leaves the reader where it stopped: the nesting level, and the element it
// stopped at (peeked, not consumed). From that and the HTTP status, the contract's codes where
// this release reports others:
// - a compressed reply is not read (no decompression);
// - a Fault is classified by its code as resolved through the namespace table (the runtime
//   compares the service's own prefix, so it gives 12 for every SOAP 1.2 fault not written
//   with the prefix SOAP-ENV);
// - a root element Envelope that is not the SOAP 1.2 one (a SOAP 1.1 reply, with a fault status
//   too) is a version mismatch, any other root element (an HTML page) ends the call with the
//   HTTP status;
// - a status 200 reply that ends before any element is "no data";
// - a Body element that is neither the response nor a Fault is a tag mismatch.
int LoginServiceProxy::contractResult(int result)
{
    if (result != SOAP_OK && m_compressedReply)
        return SOAP_ZLIB_ERROR;
    if (result == SOAP_CLI_FAULT || result == SOAP_SVR_FAULT || result == SOAP_FAULT)
        return faultResult();
    const bool atRoot = level == 0 && peeked && *tag;
    // The runtime ends a 400 or 500 reply whose root it cannot take with the status itself.
    const bool faultStatus = result == status && (status == 400 || status == 500);
    if ((result == SOAP_TAG_MISMATCH || faultStatus) && atRoot) {
        const char *colon = std::strchr(tag, ':');
        return std::strcmp(colon ? colon + 1 : tag, "Envelope") == 0 ? SOAP_VERSIONMISMATCH
                                                                     : status;
    }
    if (result == status && status == 200 && level == 0 && !*tag)
        return SOAP_NO_DATA;
    if (result == status && level >= 2)
        return SOAP_TAG_MISMATCH;
    return result;
}

int LoginServiceProxy::faultResult() const
{
    if (!fault)
        return SOAP_FAULT;
    // A SOAP 1.2 Code, else the SOAP 1.1 faultcode; both already carry the table's prefixes.
    const char *code = fault->SOAP_ENV__Code && fault->SOAP_ENV__Code->SOAP_ENV__Value
        ? fault->SOAP_ENV__Code->SOAP_ENV__Value
        : fault->faultcode;
    if (!code)
        return SOAP_FAULT;
    struct
    {
        const char *code;
        int result;
    } static constexpr kCodes[] = {
        { "SOAP-ENV:Receiver", SOAP_SVR_FAULT },
        { "SOAP-ENV:Server", SOAP_SVR_FAULT },
        { "SOAP-ENV:Sender", SOAP_CLI_FAULT },
        { "SOAP-ENV:Client", SOAP_CLI_FAULT },
        { "SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND },
        { "SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH },
    };
    for (const auto &known : kCodes) {
        if (std::strcmp(code, known.code) == 0)
            return known.result;
    }
    return SOAP_FAULT;
}

void LoginServiceProxy::abortCall()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    m_aborted = true;
    if (soap_valid_socket(m_connection))
        ::shutdown(m_connection, SHUT_RDWR);
}

int LoginServiceProxy::postHeader(soap *context, const char *key, const char *value)
{
    // The runtime's TLS build offers compressed replies; the request never did.
    if (key && std::strcmp(key, "Accept-Encoding") == 0)
        return SOAP_OK;
    // The runtime adds the SOAP 1.2 action parameter to the Content-Type; the service gets the
    // action in the SOAPAction header alone.
    static constexpr char kActionParameter[] = "; action=";
    if (key && value && std::strcmp(key, "Content-Type") == 0) {
        if (const char *action = std::strstr(value, kActionParameter)) {
            const std::string contentType(value, action);
            return proxyOf(context).m_defaultPostHeader(context, key, contentType.c_str());
        }
    }
    return proxyOf(context).m_defaultPostHeader(context, key, value);
}

int LoginServiceProxy::filterSend(soap *context, const char **data, size_t *length)
{
    // The runtime ends the message with a line break after the closing Envelope tag; the body
    // ends with the tag itself. The filter sees the counting pass and the sending pass alike,
    // so Content-Length stays the body's length.
    if (context->part == SOAP_END_BODY && *length == 2 && std::memcmp(*data, "\r\n", 2) == 0)
        *length = 0;
    return SOAP_OK;
}

int LoginServiceProxy::parseHeader(soap *context, const char *key, const char *value)
{
    // The runtime would allocate a buffer of the announced length for an error status's body.
    if (announcesTooLong(key, value, kMaxReplyBytes)) {
        proxyOf(context).m_limit = Limit::ReplySize;
        return SOAP_LENGTH;
    }
    // Compression was never asked for: such a reply is not read, though the runtime could.
    if (key && value && strcasecmp(key, "Content-Encoding") == 0
        && (strcasecmp(value, "gzip") == 0 || strcasecmp(value, "x-gzip") == 0
            || strcasecmp(value, "deflate") == 0)) {
        proxyOf(context).m_compressedReply = true;
        return SOAP_ZLIB_ERROR;
    }
    return proxyOf(context).m_defaultParseHeader(context, key, value);
}

SOAP_SOCKET LoginServiceProxy::openConnection(soap *context, const char *endpoint, const char *host,
                                              int port)
{
    LoginServiceProxy &proxy = proxyOf(context);
    {
        std::lock_guard<std::mutex> lock(proxy.m_connectionMutex);
        if (proxy.m_aborted) {
            context->error = SOAP_TCP_ERROR;
            return SOAP_INVALID_SOCKET;
        }
    }
    if (!proxy.clampToDeadline()) {
        context->error = SOAP_TCP_ERROR;
        return SOAP_INVALID_SOCKET;
    }
    const bool tls = isTlsEndpoint(endpoint);
    if (tls && !prepareTls(context, host))
        return SOAP_INVALID_SOCKET;
    // With TLS the runtime connects, shakes hands and verifies the server before it returns.
    const SOAP_SOCKET socket = proxy.m_defaultOpen(context, endpoint, host, port);
    std::lock_guard<std::mutex> lock(proxy.m_connectionMutex);
    proxy.m_connection = socket;
    proxy.m_overTls = tls && soap_valid_socket(socket);
    if (proxy.m_aborted && soap_valid_socket(socket))
        ::shutdown(socket, SHUT_RDWR);
    return socket;
}

// TLS 1.2 or newer; the server's certificate must chain to the system's store or to the CA file
// setting (TrustStore), and name the host (OpenSSL's own check, before the runtime's looser one).
// A certificate that does not verify fails the handshake, and with it the call.
bool LoginServiceProxy::prepareTls(soap *context, const char *host)
{
    if (!context->ctx) {
        if (soap_ssl_client_context(context,
                                    SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION | SOAP_TLSv1_2
                                        | SOAP_TLSv1_3 | SOAP_SSL_NO_DEFAULT_CA_PATH,
                                    nullptr, nullptr, nullptr, nullptr, nullptr)
                != SOAP_OK
            || !TrustStore::trustIn(context->ctx, proxyOf(context).m_caFile)) {
            const bool contextMade = context->error == SOAP_OK;
            // Half set up, it would verify nothing: the next connection starts over.
            SSL_CTX_free(context->ctx);
            context->ctx = nullptr;
            if (contextMade)
                soap_set_sender_error(context, "SSL/TLS error", "Can't read CA PEM file",
                                      SOAP_SSL_ERROR);
            context->error = SOAP_SSL_ERROR;
            return false;
        }
    }
    // Each connection's TLS state takes these from the context as it is made.
    X509_VERIFY_PARAM *check = SSL_CTX_get0_param(context->ctx);
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const bool literal = isAddressLiteral(host);
    const bool named = literal ? X509_VERIFY_PARAM_set1_host(check, nullptr, 0) == 1
            && X509_VERIFY_PARAM_set1_ip_asc(check, host) == 1
                               : X509_VERIFY_PARAM_set1_ip(check, nullptr, 0) == 1
            && X509_VERIFY_PARAM_set1_host(check, host, 0) == 1;
    if (!named) {
        soap_set_sender_error(context, "SSL/TLS error", "cannot set the host name to verify",
                              SOAP_SSL_ERROR);
        return false;
    }
    // The runtime names every host in the handshake; an address is no server name (RFC 6066).
    SSL_CTX_set_info_callback(context->ctx, literal ? withoutServerName : nullptr);
    return true;
}

int LoginServiceProxy::closeSocket(soap *context, SOAP_SOCKET socket)
{
    LoginServiceProxy &proxy = proxyOf(context);
    {
        std::lock_guard<std::mutex> lock(proxy.m_connectionMutex);
        if (socket == proxy.m_connection)
            proxy.m_connection = SOAP_INVALID_SOCKET;
    }
    return proxy.m_defaultCloseSocket(context, socket);
}

int LoginServiceProxy::sendBytes(soap *context, const char *data, size_t length)
{
    LoginServiceProxy &proxy = proxyOf(context);
    if (!proxy.clampToDeadline())
        return SOAP_EOF;
    return proxy.m_defaultSend(context, data, length);
}

size_t LoginServiceProxy::receiveBytes(soap *context, char *buffer, size_t length)
{
    LoginServiceProxy &proxy = proxyOf(context);
    if (proxy.m_limit != Limit::None || !proxy.clampToDeadline())
        return 0;
    // Only what this read leaves in the thread's TLS error queue counts below.
    if (context->ssl)
        ERR_clear_error();
    const size_t received = proxy.m_defaultReceive(context, buffer, length);
    if (received == 0 && context->ssl)
        proxy.m_peerAlert = peerAlertIn(ERR_peek_last_error());
    proxy.m_replyBytes += received;
    if (received == 0)
        proxy.m_endOfStream = true;
    if (proxy.m_replyBytes > kMaxReplyBytes) {
        proxy.m_limit = Limit::ReplySize;
        return 0;
    }
    return received;
}

void LoginServiceProxy::streamFaultReport(std::ostream &out)
{
    std::ostringstream report;
    soap_stream_fault(report);
    out << FaultReport::printable(report.str(), kMaxFaultReportBytes) << std::flush;
}
