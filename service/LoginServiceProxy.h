#pragma once

#include "Settings.h"
#include "soapCheckUserLoginSoapProxy.h"

#include <QByteArray>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>

// How long a login call may stall: connecting, and each single send or receive; and how long
// the whole call may take, every URL of the endpoint list, the request and the reply included,
// so that a service trickling its reply a byte at a time ends too. A call that runs into one of
// them fails like any other failed call.
struct LoginServiceTimeouts
{
    int connectMs = 10000;
    int sendMs = 30000;
    int receiveMs = 30000;
    int callMs = 30000;
};

// The login service's proxy with the settings of a login call, all kept here: the endpoint
// built from the login host setting (read when the proxy is made, with the CA file setting), the time-outs, no SIGPIPE on a dropped connection, TLS for
// an https endpoint, the request's wire form (Content-Type without an action parameter, no
// Accept-Encoding), and the limits on what a reply may cost: the whole call's deadline and the
// reply's size. Both are kept in the connection's own callbacks (open, send, receive), which
// every transport goes through. Everything else is the
// generated proxy's default: SOAP 1.2 from the namespace table, HTTP/1.1, Content-Length framing
// from a counting pass, "Connection: close", no compression, no Header.
//
// A proxy is used by the one thread that made it; only abortCall() may come from another.
class LoginServiceProxy : public CheckUserLoginSoapProxy
{
public:
    // settings: where the login host and the CA file are looked up (by default, in the
    // variables and the built-in defaults alone).
    explicit LoginServiceProxy(const Settings::Source &settings = Settings::Source());
    ~LoginServiceProxy() override;
    LoginServiceProxy(const LoginServiceProxy &) = delete;
    LoginServiceProxy &operator=(const LoginServiceProxy &) = delete;

    // The endpoint text for a login host setting ("host", "host:port", or either after
    // "https://"): one URL of the login service per host; blank-separated hosts give a
    // blank-separated list, tried in order.
    static QByteArray endpointFor(const QByteArray &hostSetting);

    // Why a setting the call needs (the login host, and for TLS the CA file) cannot be used,
    // "where: why"; empty when they can. Then a call sends nothing and fails at once.
    const QByteArray &settingProblem() const { return m_settingProblem; }

    // Whether the last call's connection went over TLS.
    bool wentOverTls() const { return m_overTls; }

    // The most bytes a reply may have, status line and headers included. A real reply is well
    // under a kilobyte, a long portal address some kilobytes; this keeps the reader's cost of
    // any reply to a small fraction of a second.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // The time-outs that proxies constructed from now on use; tests shorten them.
    static LoginServiceTimeouts timeouts();
    static void setTimeouts(const LoginServiceTimeouts &timeouts);

    // One login call, with the result codes of the service contract. This runtime release reads
    // some replies with other codes than the contract gives them (see contractResult); the
    // reply itself is read by the generated proxy unchanged.
    using CheckUserLoginSoapProxy::CheckUserRegisterCode;
    int CheckUserRegisterCode(const char *endpoint, const char *action,
                              _ns1__CheckUserRegisterCode *request,
                              _ns1__CheckUserRegisterCodeResponse &response) override;

    // Ends the call in progress from any thread: its connection is shut down, so a send or
    // receive under way fails at once, and every later connect of this proxy fails. A connect
    // already under way ends by its own time-out.
    void abortCall();

    // The fault report of the last call (soap_stream_fault) as it may go to a terminal or a
    // log: cut to a few kilobytes, control characters written as escapes.
    void streamFaultReport(std::ostream &out);

private:
    enum class Limit { None, Deadline, ReplySize };

    int contractResult(int result);
    void keepResolverFailureDetail();
    int faultResult() const;
    int limitResult();
    int peerAlertResult();
    bool isCutOff(int result) const;
    int cutOffResult();
    int settingProblemResult();
    // Sets the runtime's time-outs so that none reaches past the call's deadline; false, with
    // the deadline recorded as reached, once it has passed. True outside a login call.
    bool clampToDeadline();

    static int postHeader(soap *context, const char *key, const char *value);
    static int filterSend(soap *context, const char **data, size_t *length);
    static int parseHeader(soap *context, const char *key, const char *value);
    static SOAP_SOCKET openConnection(soap *context, const char *endpoint, const char *host,
                                      int port);
    static bool prepareTls(soap *context, const char *host);
    static int closeSocket(soap *context, SOAP_SOCKET socket);
    static int sendBytes(soap *context, const char *data, size_t length);
    static size_t receiveBytes(soap *context, char *buffer, size_t length);

    QByteArray m_endpoint;
    QByteArray m_caFile;
    QByteArray m_settingProblem;
    int m_settingResult = SOAP_OK;
    int (*m_defaultPostHeader)(soap *, const char *, const char *);
    int (*m_defaultParseHeader)(soap *, const char *, const char *);
    SOAP_SOCKET (*m_defaultOpen)(soap *, const char *, const char *, int);
    int (*m_defaultCloseSocket)(soap *, SOAP_SOCKET);
    int (*m_defaultSend)(soap *, const char *, size_t);
    size_t (*m_defaultReceive)(soap *, char *, size_t);

    LoginServiceTimeouts m_timeouts;
    // Set while a login call runs.
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::size_t m_replyBytes = 0;
    Limit m_limit = Limit::None;
    bool m_endOfStream = false; // a read found the connection ended (closed or reset)

    // The connection as abortCall() may reach it; the runtime's own fields stay the worker's.
    std::mutex m_connectionMutex;
    SOAP_SOCKET m_connection = SOAP_INVALID_SOCKET;
    bool m_aborted = false;
    bool m_compressedReply = false;
    bool m_overTls = false;
    const char *m_peerAlert = nullptr; // the TLS alert that ended the last read, if one did
};
