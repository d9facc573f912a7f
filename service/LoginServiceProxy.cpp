#include "LoginServiceProxy.h"

#include "Settings.h"

#include <QByteArrayList>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

std::atomic<int> g_connectMs{LoginServiceTimeouts().connectMs};
std::atomic<int> g_sendMs{LoginServiceTimeouts().sendMs};
std::atomic<int> g_receiveMs{LoginServiceTimeouts().receiveMs};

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

bool isTlsEndpoint(const char *endpoint)
{
    return endpoint && strncasecmp(endpoint, "https:", 6) == 0;
}

bool isAddressLiteral(const char *host)
{
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

} // namespace

LoginServiceProxy::LoginServiceProxy()
    : m_endpoint(endpointFor(Settings::loginHost()))
{
    soap_endpoint = m_endpoint.constData();

    const LoginServiceTimeouts limits = timeouts();
    connect_timeout = runtimeTimeout(limits.connectMs);
    send_timeout = runtimeTimeout(limits.sendMs);
    recv_timeout = runtimeTimeout(limits.receiveMs);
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
    ffiltersend = filterSend;
}

LoginServiceProxy::~LoginServiceProxy()
{
    // The base classes tear down the context after our members are gone: hand the runtime its
    // own callbacks back first.
    fposthdr = m_defaultPostHeader;
    fparsehdr = m_defaultParseHeader;
    fopen = m_defaultOpen;
    fclosesocket = m_defaultCloseSocket;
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
    return {g_connectMs.load(), g_sendMs.load(), g_receiveMs.load()};
}

void LoginServiceProxy::setTimeouts(const LoginServiceTimeouts &timeouts)
{
    g_connectMs.store(timeouts.connectMs);
    g_sendMs.store(timeouts.sendMs);
    g_receiveMs.store(timeouts.receiveMs);
}

int LoginServiceProxy::CheckUserRegisterCode(const char *endpoint, const char *action,
                                             _ns1__CheckUserRegisterCode *request,
                                             _ns1__CheckUserRegisterCodeResponse &response)
{
    m_compressedReply = false;
    m_overTls = false;
    error = contractResult(CheckUserLoginSoapProxy::CheckUserRegisterCode(endpoint, action, request, response));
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

// The runtime leaves the reader where it stopped: the nesting level, and the element it
// stopped at (peeked, not consumed). From that and the HTTP status, the contract's codes where
// this release reports others:
// - a compressed reply is not read (no decompression);
// - a Fault is classified by its code as resolved through the namespace table (the runtime
//   compares the service's own prefix, so it gives 12 for every SOAP 1.2 fault not written
//   with the prefix SOAP-ENV);
// - a root element Envelope that is not the SOAP 1.2 one (a SOAP 1.1 reply) is a version
//   mismatch, any other root element (an HTML page) ends the call with the HTTP status;
// - a status 200 reply that ends before any element is "no data";
// - a Body element that is neither the response nor a Fault is a tag mismatch.
int LoginServiceProxy::contractResult(int result)
{
    if (result != SOAP_OK && m_compressedReply)
        return SOAP_ZLIB_ERROR;
    if (result == SOAP_CLI_FAULT || result == SOAP_SVR_FAULT || result == SOAP_FAULT)
        return faultResult();
    const bool atRoot = level == 0 && peeked && *tag;
    if (result == SOAP_TAG_MISMATCH && atRoot) {
        const char *colon = std::strchr(tag, ':');
        return std::strcmp(colon ? colon + 1 : tag, "Envelope") == 0 ? SOAP_VERSIONMISMATCH : status;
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
    struct { const char *code; int result; } static constexpr kCodes[] = {
        {"SOAP-ENV:Receiver", SOAP_SVR_FAULT}, {"SOAP-ENV:Server", SOAP_SVR_FAULT},
        {"SOAP-ENV:Sender", SOAP_CLI_FAULT},   {"SOAP-ENV:Client", SOAP_CLI_FAULT},
        {"SOAP-ENV:MustUnderstand", SOAP_MUSTUNDERSTAND},
        {"SOAP-ENV:VersionMismatch", SOAP_VERSIONMISMATCH},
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
    // Compression was never asked for: such a reply is not read, though the runtime could.
    if (key && value && strcasecmp(key, "Content-Encoding") == 0
        && (strcasecmp(value, "gzip") == 0 || strcasecmp(value, "x-gzip") == 0 || strcasecmp(value, "deflate") == 0)) {
        proxyOf(context).m_compressedReply = true;
        return SOAP_ZLIB_ERROR;
    }
    return proxyOf(context).m_defaultParseHeader(context, key, value);
}

SOAP_SOCKET LoginServiceProxy::openConnection(soap *context, const char *endpoint, const char *host, int port)
{
    LoginServiceProxy &proxy = proxyOf(context);
    {
        std::lock_guard<std::mutex> lock(proxy.m_connectionMutex);
        if (proxy.m_aborted) {
            context->error = SOAP_TCP_ERROR;
            return SOAP_INVALID_SOCKET;
        }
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
// setting, and name the host (OpenSSL's own check, before the runtime's looser one). A
// certificate that does not verify fails the handshake, and with it the call.
bool LoginServiceProxy::prepareTls(soap *context, const char *host)
{
    if (!context->ctx) {
        const QByteArray caFile = Settings::caFile();
        if (soap_ssl_client_context(context, SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION | SOAP_TLSv1_2 | SOAP_TLSv1_3,
                                    nullptr, nullptr, caFile.isEmpty() ? nullptr : caFile.constData(), nullptr,
                                    nullptr)
            != SOAP_OK) {
            // Half set up, it would verify nothing: the next connection starts over.
            SSL_CTX_free(context->ctx);
            context->ctx = nullptr;
            context->error = SOAP_SSL_ERROR;
            return false;
        }
    }
    // Each connection's TLS state takes these from the context as it is made.
    X509_VERIFY_PARAM *check = SSL_CTX_get0_param(context->ctx);
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const bool named = isAddressLiteral(host) ? X509_VERIFY_PARAM_set1_host(check, nullptr, 0) == 1
                                           && X509_VERIFY_PARAM_set1_ip_asc(check, host) == 1
                                     : X509_VERIFY_PARAM_set1_ip(check, nullptr, 0) == 1
                                           && X509_VERIFY_PARAM_set1_host(check, host, 0) == 1;
    if (!named) {
        soap_set_sender_error(context, "SSL/TLS error", "cannot set the host name to verify", SOAP_SSL_ERROR);
        return false;
    }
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
