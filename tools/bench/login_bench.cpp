// The login exchange's cost on loopback: sequential exchanges of the proxy (constructed per
// exchange, as the worker does) against the scripted peer, and, in the same run and interleaved
// with them, a plain-socket client that sends the same request bytes and reads the same reply.
// Prints both medians and their ratio; the target is a ratio of at most 1.5.
// Then the reader's cost of hostile replies: CPU time of one call against an attribute bomb (one
// response element with as many attributes as fit), at the reply size limit and far above it;
// the target is under a second each.
// Last, logins over TLS (a TLS front with a certificate of the bench's own authority, named by
// the CA file setting): the first, which reads the system's store, and the median of the later
// ones, which use the store the process keeps.
//
// Usage: login_bench [exchanges]   (default 2000)

#include "CertificateAuthority.h"
#include "LoginServiceProxy.h"
#include "LoopbackPort.h"
#include "ReplyText.h"
#include "ScriptedPeer.h"
#include "Statistics.h"
#include "TlsFront.h"

#include <QTemporaryDir>

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One login call as the worker makes it.
int loginCall(LoginServiceProxy &proxy, _ns1__CheckUserRegisterCodeResponse &response)
{
    char company[] = "", account[] = "\xB2\xE2\xCA\xD4", password[] = "pa&<>\"ss";
    _ns1__CheckUserRegisterCode request;
    request.EntName = company;
    request.strLoginId = account;
    request.strPwd = password;
    return proxy.CheckUserRegisterCode(&request, response);
}

bool proxyExchange()
{
    LoginServiceProxy proxy;
    _ns1__CheckUserRegisterCodeResponse response;
    return loginCall(proxy, response) == SOAP_OK && response.CheckUserRegisterCodeResult;
}

// Sends the bytes and reads the reply to its end (the peer closes after it).
qsizetype plainExchange(quint16 port, const QByteArray &request)
{
    const int s = LoopbackPort::connect(port);
    if (s < 0)
        return -1;
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    qsizetype received = -1;
    if (::send(s, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        received = 0;
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(s, buffer, sizeof buffer, 0)) > 0)
            received += n;
    }
    ::close(s);
    return received;
}

// One response element carrying as many attributes with distinct short names as fit in a reply
// of about totalBytes.
QByteArray attributeBomb(qsizetype totalBytes, int *attributes)
{
    const QByteArray frame = loginResultReply("http://portal.example.com/?ver=1");
    QByteArray names;
    *attributes = 0;
    while (frame.size() + names.size() + 16 < totalBytes) {
        names += " a" + QByteArray::number(*attributes, 36) + "=\"\"";
        ++*attributes;
    }
    const qsizetype bodySize = frame.size() - frame.indexOf("\r\n\r\n") - 4;
    const QByteArray openTag = "<CheckUserRegisterCodeResponse" + names + " ";
    const QByteArray length = "Content-Length: " + QByteArray::number(bodySize);
    const QByteArray bombLength = "Content-Length: " + QByteArray::number(bodySize + names.size());
    return loginResultReply("http://portal.example.com/?ver=1")
        .replace("<CheckUserRegisterCodeResponse ", openTag)
        .replace(length, bombLength);
}

double threadCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void hostileReplyCost()
{
    std::printf("hostile replies, CPU time of the call (target under 1000 ms each):\n");
    const struct
    {
        const char *name;
        qsizetype bytes;
    } bombs[] = {
        { "attribute bomb at the size limit", qsizetype(LoginServiceProxy::kMaxReplyBytes) },
        { "attribute bomb of 1 MiB", 1 << 20 },
    };
    for (const auto &bomb : bombs) {
        int attributes = 0;
        const QByteArray reply = attributeBomb(bomb.bytes, &attributes);
        ScriptedPeer peer(ScriptedPeer::reply(reply));
        qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
        LoginServiceProxy proxy;
        _ns1__CheckUserRegisterCodeResponse response;
        const double start = threadCpuMs();
        const int result = loginCall(proxy, response);
        std::printf("  %-34s %8lld bytes, %6d attributes: result %d, %8.1f ms\n", bomb.name,
                    static_cast<long long>(reply.size()), attributes, result,
                    threadCpuMs() - start);
    }
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool tlsExchanges(int exchanges)
{
    const CertificateAuthority authority = CertificateAuthority::create("login_bench CA");
    const CertificateAuthority::Issued server =
        authority.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    QTemporaryDir folder;
    QFile caFile(folder.filePath(QStringLiteral("ca.pem")));
    if (!caFile.open(QIODevice::WriteOnly) || caFile.write(authority.certificatePem()) <= 0)
        return false;
    caFile.close();
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("http://portal.example.com/?ver=1")));
    TlsFront front(server.certificate, server.key, peer.port());
    qputenv("QUORVEL_LOGIN_HOST", front.hostSetting());
    qputenv("QUORVEL_CA_FILE", QFile::encodeName(caFile.fileName()));
    Clock::time_point start = Clock::now();
    if (!proxyExchange())
        return false;
    const double first = millisecondsSince(start);
    std::vector<double> times;
    for (int i = 0; i < exchanges; ++i) {
        start = Clock::now();
        if (!proxyExchange())
            return false;
        times.push_back(millisecondsSince(start));
    }
    std::printf("logins over TLS: first %.1f ms, median of %d later ones %.1f ms\n", first,
                exchanges, median(times));
    qunsetenv("QUORVEL_CA_FILE");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int exchanges = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const QByteArray reply = loginResultReply("http://portal.example.com/home?id=7&amp;ver=1");
    const qsizetype replySize = reply.size();
    ScriptedPeer peer(ScriptedPeer::reply(reply));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());

    // The plain client replays the proxy's own request.
    if (!proxyExchange() || !peer.waitForRequests(1, 5000)) {
        std::fprintf(stderr, "login_bench: the proxy's first exchange failed\n");
        return 1;
    }
    const QByteArray request = peer.requests().first();

    std::vector<double> proxyTimes, plainTimes;
    proxyTimes.reserve(size_t(exchanges));
    plainTimes.reserve(size_t(exchanges));
    for (int i = 0; i < exchanges; ++i) {
        Clock::time_point start = Clock::now();
        if (!proxyExchange()) {
            std::fprintf(stderr, "login_bench: proxy exchange %d failed\n", i);
            return 1;
        }
        proxyTimes.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());

        start = Clock::now();
        if (plainExchange(peer.port(), request) != replySize) {
            std::fprintf(stderr, "login_bench: plain exchange %d failed\n", i);
            return 1;
        }
        plainTimes.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    const double proxy = median(proxyTimes);
    const double plain = median(plainTimes);
    std::printf("login exchanges on loopback: %d each, request %lld bytes, reply %lld bytes\n",
                exchanges, static_cast<long long>(request.size()),
                static_cast<long long>(replySize));
    std::printf("proxy median:        %8.1f us\n", proxy);
    std::printf("plain socket median: %8.1f us\n", plain);
    std::printf("ratio:               %8.2f (target at most 1.50)\n", proxy / plain);
    hostileReplyCost();
    if (!tlsExchanges(std::max(1, exchanges / 20))) {
        std::fprintf(stderr, "login_bench: a login over TLS failed\n");
        return 1;
    }
    return 0;
}
