#include "CertificateAuthority.h"
#include "FaultReport.h"
#include "LoginCall.h"
#include "LoginServiceProxy.h"
#include "LoopbackPort.h"
#include "ReplyText.h"
#include "ScriptedPeer.h"
#include "TlsFront.h"

#include <QtTest>

#include <csignal>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <thread>

// The login call against the scripted peer: the request's bytes, and what each kind of reply
// gives the caller.
class tst_LoginProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenRequest_data();
    void goldenRequest();
    void identicalInputGivesIdenticalRequests();
    void textEscaping_data();
    void textEscaping();
    void nullFieldIsOmitted();
    void hostHeaderCarriesPortOnlyWhenNot80();
    void endpointFromHostSetting_data();
    void endpointFromHostSetting();
    void namespaceTableIsTheSameInRuntimeAndProxy();

    void replies_data();
    void replies();
    void transportFailures_data();
    void cutOffReply_data();
    void cutOffReply();
    void transportFailures();
    void unreachableServiceReport_data();
    void unreachableServiceReport();
    void successLeavesNoFaultReport();
    void sendWithoutResponseReadsNothing();
    void endpointListFallsThroughToTheNextUrl();
    void secondCallStartsClean();
    void boundedTimeoutsByDefault();
    void abortCallEndsAStalledCallAtOnce();
    void deadlineEndsATricklingReply();
    void faultReportIsPrintable_data();
    void faultReportIsPrintable();
    void faultReportOfAHostileErrorPage();

    void tlsCertificates_data();
    void tlsCertificates();
    void tlsSystemStoreAndCaFileTogether_data();
    void tlsSystemStoreAndCaFileTogether();
    void tlsHandshakeKeepsTheTimeLimits();
    void tlsServerNameOnlyForHostNames_data();
    void tlsServerNameOnlyForHostNames();
    void tlsAlertAfterTheHandshakeIsReported();
    void tlsStoreIsReadOnceUntilItsSourceChanges();

private:
    LoginServiceTimeouts m_defaultTimeouts;
    // The TLS fixture: an authority of the tests' own, in a CA file, and certificates from it.
    QTemporaryDir m_tlsDir;
    CertificateAuthority m_authority;
    QByteArray m_caFile;
    CertificateAuthority::Issued m_serverCertificate;
};

namespace {

// Whether the name stands for 127.0.0.1 here: a bare system root may have no /etc/hosts at all.
bool namesLoopback(const char *name)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0)
        return false;
    const bool loopback =
        reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    freeaddrinfo(found);
    return loopback;
}

// Latin-1 bytes of the account: "测试" in GBK.
const QByteArray kGbkAccount("\xB2\xE2\xCA\xD4");

QByteArray bodyOf(const QByteArray &request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

QByteArray elementText(const QByteArray &request, const QByteArray &name)
{
    const QByteArray open = "<ns1:" + name + ">";
    const qsizetype start = request.indexOf(open);
    if (start < 0)
        return QByteArray();
    const qsizetype end = request.indexOf(QByteArray("</ns1:" + name + ">"), start);
    return request.mid(start + open.size(), end - start - open.size());
}

// A loopback port with nothing listening on it.
QByteArray faultReport(LoginServiceProxy &proxy)
{
    std::ostringstream out;
    proxy.soap_stream_fault(out);
    return QByteArray::fromStdString(out.str());
}

} // namespace

void tst_LoginProxy::initTestCase()
{
    // As the program does at start: a peer that drops a TLS connection fails a write, not the test.
    std::signal(SIGPIPE, SIG_IGN);
    m_authority = CertificateAuthority::create("Quorvel tests CA");
    QVERIFY(m_authority.isValid());
    m_caFile = QFile::encodeName(m_tlsDir.filePath(QStringLiteral("ca.pem")));
    QFile caFile(m_tlsDir.filePath(QStringLiteral("ca.pem")));
    QVERIFY(caFile.open(QIODevice::WriteOnly));
    caFile.write(m_authority.certificatePem());
    caFile.close();
    m_serverCertificate = m_authority.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    QVERIFY(!m_serverCertificate.certificate.isEmpty());
}

void tst_LoginProxy::init()
{
    m_defaultTimeouts = LoginServiceProxy::timeouts();
    LoginServiceProxy::setTimeouts({ 2000, 2000, 2000 });
}

void tst_LoginProxy::cleanup()
{
    LoginServiceProxy::setTimeouts(m_defaultTimeouts);
    qunsetenv("QUORVEL_LOGIN_HOST");
    qunsetenv("QUORVEL_CA_FILE");
}

void tst_LoginProxy::goldenRequest_data()
{
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain HTTP") << false;
    QTest::newRow("inside TLS") << true;
}

void tst_LoginProxy::goldenRequest()
{
    QFETCH(bool, tls);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    std::unique_ptr<TlsFront> front;
    if (tls) {
        front = std::make_unique<TlsFront>(m_serverCertificate.certificate, m_serverCertificate.key,
                                           peer.port());
        qputenv("QUORVEL_CA_FILE", m_caFile);
    }
    qputenv("QUORVEL_LOGIN_HOST", tls ? front->hostSetting() : peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", kGbkAccount, "pa&<>\"ss").result, SOAP_OK);
    QCOMPARE(proxy.wentOverTls(), tls);

    const QByteArray expected = "POST /Services/CheckUserLogin.asmx HTTP/1.1\r\n"
                                "Host: 127.0.0.1:"
        + QByteArray::number(tls ? front->port() : peer.port())
        + "\r\n"
          "User-Agent: gSOAP/2.8\r\n"
          "Content-Type: application/soap+xml; charset=utf-8\r\n"
          "Content-Length: 681\r\n"
          "Connection: close\r\n"
          "SOAPAction: \"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserRegisterCode\"\r\n"
          "\r\n"
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<SOAP-ENV:Envelope"
          " xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
          " xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\""
          " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
          " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
          " xmlns:ns2=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap\""
          " xmlns:ns1=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}\""
          " xmlns:ns3=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap12\">"
          "<SOAP-ENV:Body><ns1:CheckUserRegisterCode>"
          "<ns1:EntName></ns1:EntName>"
          "<ns1:strLoginId>\xC2\xB2\xC3\xA2\xC3\x8A\xC3\x94</ns1:strLoginId>"
          "<ns1:strPwd>pa&amp;&lt;&gt;\"ss</ns1:strPwd>"
          "</ns1:CheckUserRegisterCode></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    QVERIFY(peer.waitForRequests(1, 5000));
    const QByteArray request = peer.requests().first();
    QCOMPARE(request, expected);
    QCOMPARE(bodyOf(request).size(), 681);
}

void tst_LoginProxy::identicalInputGivesIdenticalRequests()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy first;
    QCOMPARE(callLogin(first, "", "demo", "a\r\nb").result, SOAP_OK);
    LoginServiceProxy second;
    QCOMPARE(callLogin(second, "", "demo", "a\r\nb").result, SOAP_OK);
    QVERIFY(peer.waitForRequests(2, 5000));
    QCOMPARE(peer.requests().at(0), peer.requests().at(1));
}

void tst_LoginProxy::textEscaping_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("onTheWire");
    QTest::newRow("markup characters") << QByteArray("a&b<c>d") << QByteArray("a&amp;b&lt;c&gt;d");
    QTest::newRow("quotes and tab unchanged") << QByteArray("\"'\t") << QByteArray("\"'\t");
    QTest::newRow("line ends as references")
        << QByteArray("a\rb\nc\r\n") << QByteArray("a&#xD;b&#xA;c&#xD;&#xA;");
    QTest::newRow("Latin-1 byte as UTF-8") << QByteArray("\xE9") << QByteArray("\xC3\xA9");
    QTest::newRow("high bytes each on their own")
        << QByteArray("\xA0\xFF") << QByteArray("\xC2\xA0\xC3\xBF");
    QTest::newRow("other ASCII unchanged") << QByteArray(" ~=/?;#%") << QByteArray(" ~=/?;#%");
    // The runtime writes control characters as character references rather than raw.
    QTest::newRow("control characters as references")
        << QByteArray("\x01\x80") << QByteArray("&#x1;&#x80;");
}

void tst_LoginProxy::textEscaping()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, onTheWire);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, text, text, text).result, SOAP_OK);
    QVERIFY(peer.waitForRequests(1, 5000));
    const QByteArray request = peer.requests().first();
    QCOMPARE(elementText(request, "EntName"), onTheWire);
    QCOMPARE(elementText(request, "strLoginId"), onTheWire);
    QCOMPARE(elementText(request, "strPwd"), onTheWire);
    QCOMPARE(bodyOf(request).size(),
             request.mid(request.indexOf("Content-Length: ") + 16).split('\r').first().toInt());
}

void tst_LoginProxy::nullFieldIsOmitted()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    char account[] = "demo";
    _ns1__CheckUserRegisterCode request;
    request.strLoginId = account;
    _ns1__CheckUserRegisterCodeResponse response;
    QCOMPARE(proxy.CheckUserRegisterCode(&request, response), SOAP_OK);
    QVERIFY(peer.waitForRequests(1, 5000));
    QVERIFY(
        bodyOf(peer.requests().first())
            .contains(
                "<ns1:CheckUserRegisterCode><ns1:strLoginId>demo</ns1:strLoginId></ns1:CheckUserRegisterCode>"));
}

void tst_LoginProxy::hostHeaderCarriesPortOnlyWhenNot80()
{
    // The endpoint names port 80; the connection itself is steered to the peer, so the Host
    // header shows what the runtime writes for the endpoint.
    static SOAP_SOCKET (*open)(soap *, const char *, const char *, int);
    static quint16 peerPort;
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    peerPort = peer.port();
    qputenv("QUORVEL_LOGIN_HOST", "login.example.com");
    LoginServiceProxy proxy;
    open = proxy.fopen;
    proxy.fopen = [](soap *context, const char *endpoint, const char *, int) {
        return open(context, endpoint, "127.0.0.1", peerPort);
    };
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, SOAP_OK);
    QVERIFY(peer.waitForRequests(1, 5000));
    QVERIFY(peer.requests().first().startsWith("POST /Services/CheckUserLogin.asmx HTTP/1.1\r\n"
                                               "Host: login.example.com\r\n"
                                               "User-Agent: gSOAP/2.8\r\n"));
}

void tst_LoginProxy::endpointFromHostSetting_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QByteArray>("endpoint");
    QTest::newRow("host") << QByteArray("login.example.com")
                          << QByteArray("http://login.example.com/Services/CheckUserLogin.asmx");
    QTest::newRow("host and port")
        << QByteArray("127.0.0.1:8080")
        << QByteArray("http://127.0.0.1:8080/Services/CheckUserLogin.asmx");
    QTest::newRow("two hosts") << QByteArray("a.example.com  b.example.com:81")
                               << QByteArray(
                                      "http://a.example.com/Services/CheckUserLogin.asmx "
                                      "http://b.example.com:81/Services/CheckUserLogin.asmx");
    QTest::newRow("https host and port")
        << QByteArray("https://login.example.com:8443")
        << QByteArray("https://login.example.com:8443/Services/CheckUserLogin.asmx");
    QTest::newRow("scheme in capitals")
        << QByteArray("HTTPS://login.example.com")
        << QByteArray("https://login.example.com/Services/CheckUserLogin.asmx");
    QTest::newRow("explicit http, then https")
        << QByteArray("http://a.example.com https://b.example.com")
        << QByteArray("http://a.example.com/Services/CheckUserLogin.asmx "
                      "https://b.example.com/Services/CheckUserLogin.asmx");
}

void tst_LoginProxy::endpointFromHostSetting()
{
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, endpoint);
    QCOMPARE(LoginServiceProxy::endpointFor(setting), endpoint);
    qputenv("QUORVEL_LOGIN_HOST", setting);
    LoginServiceProxy proxy;
    QCOMPARE(QByteArray(proxy.soap_endpoint), endpoint);
}

void tst_LoginProxy::namespaceTableIsTheSameInRuntimeAndProxy()
{
    const struct
    {
        const char *id;
        const char *ns;
        const char *in;
    } rows[] = {
        { "SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope",
          "http://www.w3.org/2003/05/soap-envelope" },
        { "SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding",
          "http://www.w3.org/2003/05/soap-encoding" },
        { "xsi", "http://www.w3.org/2001/XMLSchema-instance",
          "http://www.w3.org/*/XMLSchema-instance" },
        { "xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema" },
        { "ns2", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap", nullptr },
        { "ns1", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}", nullptr },
        { "ns3", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap12", nullptr },
    };
    LoginServiceProxy proxy;
    for (const Namespace *table :
         { static_cast<const Namespace *>(namespaces), proxy.namespaces }) {
        int row = 0;
        for (; table[row].id; ++row) {
            QVERIFY(row < 7);
            QCOMPARE(table[row].id, rows[row].id);
            QCOMPARE(table[row].ns, rows[row].ns);
            QCOMPARE(table[row].in, rows[row].in);
        }
        QCOMPARE(row, 7);
    }
}

void tst_LoginProxy::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("value"); // "(null)" for a null result
    QTest::addColumn<QByteArray>("faultString");

    const QByteArray null("(null)");
    const auto fault12 = [](const QByteArray &code, const QByteArray &more = QByteArray()) {
        return soap12Reply(
            "<soap:Fault><soap:Code><soap:Value>" + code + "</soap:Value>" + more
            + "</soap:Code><soap:Reason><soap:Text xml:lang=\"en\">refused here</soap:Text>"
              "</soap:Reason><soap:Detail><why>details</why></soap:Detail></soap:Fault>");
    };

    QTest::newRow("portal address")
        << loginResultReply("http://portal.example.com/p?ver=1") << SOAP_OK
        << QByteArray("http://portal.example.com/p?ver=1") << QByteArray();
    QTest::newRow("prefixed response") << soap12Reply(
        "<x:CheckUserRegisterCodeResponse xmlns:x=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}\">"
        "<x:CheckUserRegisterCodeResult>0</x:CheckUserRegisterCodeResult>"
        "</x:CheckUserRegisterCodeResponse>")
                                       << SOAP_OK << QByteArray("0") << QByteArray();
    QTest::newRow("no result element")
        << soap12Reply(loginResponse("")) << SOAP_OK << null << QByteArray();
    QTest::newRow("nil result") << soap12Reply(
        loginResponse("<CheckUserRegisterCodeResult xsi:nil=\"true\"/>"))
                                << SOAP_OK << null << QByteArray();
    QTest::newRow("empty result") << soap12Reply(
        loginResponse("<CheckUserRegisterCodeResult></CheckUserRegisterCodeResult>"))
                                  << SOAP_OK << QByteArray("") << QByteArray();
    QTest::newRow("first of two results") << soap12Reply(
        loginResponse("<CheckUserRegisterCodeResult>first</CheckUserRegisterCodeResult>"
                      "<CheckUserRegisterCodeResult>second</CheckUserRegisterCodeResult>"))
                                          << SOAP_OK << QByteArray("first") << QByteArray();
    QTest::newRow("unknown child skipped") << soap12Reply(
        loginResponse("<Other><Deep>x</Deep></Other>"
                      "<CheckUserRegisterCodeResult>h</CheckUserRegisterCodeResult>"))
                                           << SOAP_OK << QByteArray("h") << QByteArray();
    QTest::newRow("envelope element in the response")
        << soap12Reply(loginResponse("<soap:Value>x</soap:Value>")) << SOAP_TAG_MISMATCH << null
        << QByteArray();
    QTest::newRow("UTF-8 and references to bytes")
        << loginResultReply("\xC3\xA9&amp;&#233;") << SOAP_OK << QByteArray("\xE9&\xE9")
        << QByteArray();
    // Services send GBK bytes as the Latin-1 characters of its bytes; real characters above
    // U+00FF become their GBK bytes, not their low byte.
    QTest::newRow("Latin-1 form of GBK bytes")
        << loginResultReply("\xC3\x95\xC3\x85\xC3\x88\xC3\xBD") << SOAP_OK
        << QByteArray("\xD5\xC5\xC8\xFD") << QByteArray();
    QTest::newRow("characters above U+00FF as GBK")
        << loginResultReply("u=\xE5\xBC\xA0\xE4\xB8\x89&#x4E2D;\xC3\xA9") << SOAP_OK
        << QByteArray("u=\xD5\xC5\xC8\xFD\xD6\xD0\xE9") << QByteArray();
    QTest::newRow("character GBK lacks") << loginResultReply("a\xF0\x9F\x98\x80"
                                                             "b")
                                         << SOAP_OK << QByteArray("a?b") << QByteArray();
    QTest::newRow("Latin-1 declared") << httpReply(
        "HTTP/1.1 200 OK",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>"
            + loginResponse("<CheckUserRegisterCodeResult>\xE9</CheckUserRegisterCodeResult>")
            + "</e:Body></e:Envelope>")
                                      << SOAP_OK << QByteArray("\xE9") << QByteArray();
    QTest::newRow("header entries skipped") << httpReply(
        "HTTP/1.1 200 OK",
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<e:Header><h:Trace xmlns:h=\"urn:trace\">1</h:Trace>"
        "<h:Other xmlns:h=\"urn:trace\" e:mustUnderstand=\"true\" e:role=\"urn:elsewhere\">2</h:Other>"
        "</e:Header><e:Body>"
            + loginResponse("<CheckUserRegisterCodeResult>h</CheckUserRegisterCodeResult>")
            + "</e:Body></e:Envelope>") << SOAP_OK
                                            << QByteArray("h") << QByteArray();
    QTest::newRow("must-understand header") << httpReply(
        "HTTP/1.1 200 OK",
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<e:Header><h:Tx xmlns:h=\"urn:tx\" e:mustUnderstand=\"true\">1</h:Tx></e:Header>"
        "<e:Body>"
            + loginResponse("") + "</e:Body></e:Envelope>")
                                            << SOAP_MUSTUNDERSTAND << null << QByteArray();
    QTest::newRow("SOAP 1.1 envelope") << httpReply(
        "HTTP/1.1 200 OK",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            + loginResponse("<CheckUserRegisterCodeResult>h</CheckUserRegisterCodeResult>")
            + "</soap:Body></soap:Envelope>",
        "Content-Type: text/xml; charset=utf-8\r\n")
                                       << SOAP_VERSIONMISMATCH << null << QByteArray();

    QTest::newRow("fault Receiver")
        << fault12("soap:Receiver") << SOAP_SVR_FAULT << null << QByteArray("refused here");
    QTest::newRow("fault Sender with subcode")
        << fault12("soap:Sender", "<soap:Subcode><soap:Value>x:Bad</soap:Value></soap:Subcode>")
        << SOAP_CLI_FAULT << null << QByteArray("refused here");
    QTest::newRow("fault MustUnderstand") << fault12("soap:MustUnderstand") << SOAP_MUSTUNDERSTAND
                                          << null << QByteArray("refused here");
    QTest::newRow("fault VersionMismatch")
        << fault12("soap:VersionMismatch") << SOAP_VERSIONMISMATCH << null
        << QByteArray("refused here");
    QTest::newRow("fault other code")
        << fault12("soap:DataEncodingUnknown") << SOAP_FAULT << null << QByteArray("refused here");
    QTest::newRow("fault code in a foreign namespace")
        << fault12("q:Receiver").replace("<soap:Fault>", "<soap:Fault xmlns:q=\"urn:q\">")
        << SOAP_FAULT << null << QByteArray("refused here");
    QTest::newRow("SOAP 1.1 fault children Server")
        << soap12Reply("<soap:Fault><faultcode>soap:Server</faultcode>"
                       "<faultstring>down</faultstring></soap:Fault>")
        << SOAP_SVR_FAULT << null << QByteArray();
    QTest::newRow("SOAP 1.1 fault children Client")
        << soap12Reply("<soap:Fault><faultcode>soap:Client</faultcode>"
                       "<faultstring>bad</faultstring></soap:Fault>")
        << SOAP_CLI_FAULT << null << QByteArray();
    // What a service with SOAP 1.2 switched off answers, as a fault status.
    const QByteArray soap11Fault =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<soap:Fault><faultcode>soap:VersionMismatch</faultcode>"
        "<faultstring>Possible SOAP version mismatch</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    for (const char *status : { "500 Internal Server Error", "400 Bad Request", "202 Accepted" }) {
        QTest::addRow("SOAP 1.1 fault in status %.3s", status)
            << httpReply(QByteArray("HTTP/1.1 ") + status, soap11Fault,
                         "Content-Type: text/xml; charset=utf-8\r\n")
            << SOAP_VERSIONMISMATCH << null << QByteArray();
    }
    QTest::newRow("fault in status 500")
        << httpReply("HTTP/1.1 500 Internal Server Error", bodyOf(fault12("soap:Receiver")))
        << SOAP_SVR_FAULT << null << QByteArray("refused here");
    QTest::newRow("unknown Body element")
        << soap12Reply("<Other xmlns=\"urn:other\"/>") << SOAP_TAG_MISMATCH << null << QByteArray();

    QTest::newRow("HTTP 404") << httpReply("HTTP/1.1 404 Not Found", "no such page",
                                           "Content-Type: text/plain\r\n")
                              << 404 << null << QByteArray();
    QTest::newRow("HTTP 302 not followed")
        << httpReply("HTTP/1.1 302 Found", "", "Location: http://elsewhere/\r\n") << 302 << null
        << QByteArray();
    QTest::newRow("interim 100 skipped") << "HTTP/1.1 100 Continue\r\n\r\n" + loginResultReply("h")
                                         << SOAP_OK << QByteArray("h") << QByteArray();
    QTest::newRow("200 with HTML") << httpReply(
        "HTTP/1.1 200 OK", "<html><body>Maintenance</body></html>", "Content-Type: text/html\r\n")
                                   << 200 << null << QByteArray();
    QTest::newRow("200 with empty body")
        << httpReply("HTTP/1.1 200 OK", "") << SOAP_NO_DATA << null << QByteArray();
    QTest::newRow("200 with no body, no length")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\n") << SOAP_NO_DATA << null << QByteArray();
    QTest::newRow("500 with empty body")
        << httpReply("HTTP/1.1 500 Internal Server Error", "") << 500 << null << QByteArray();
    // The announced length is refused before anything of that size is set aside.
    for (const char *length : { "-1", "-9223372036854775808", "18446744073709551615",
                                "99999999999999999999999", "65537", "1e3", "0x10", "" }) {
        for (const char *status : { "404 Not Found", "200 OK" }) {
            QTest::addRow("Content-Length \"%s\", status %.3s", length, status)
                << QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: " + length
                    + "\r\n\r\nbody"
                << SOAP_LENGTH << null << QByteArray();
        }
    }
    // The runtime reads a header's name case-blind and takes any character for its dashes.
    for (const char *name : { "content-length", "Content_Length", "Content=Length" }) {
        QTest::addRow("%s over the limit, status 404", name)
            << QByteArray("HTTP/1.1 404 Not Found\r\n") + name + ": 99999999999999\r\n\r\nbody"
            << SOAP_LENGTH << null << QByteArray();
    }
    const QByteArray longAddress =
        "http://portal.example.com/home?ver=1&amp;next=" + QByteArray(8000, 'a');
    QTest::newRow("portal address of some kilobytes")
        << loginResultReply(longAddress) << SOAP_OK << QByteArray(longAddress).replace("&amp;", "&")
        << QByteArray();
    const QByteArray oversized =
        loginResultReply(QByteArray(LoginServiceProxy::kMaxReplyBytes, 'h'));
    QTest::newRow("reply over the size limit") << oversized << SOAP_LENGTH << null << QByteArray();
    QTest::newRow("reply over the size limit, no length")
        << QByteArray(oversized).replace("Content-Length:", "X-Length:") << SOAP_LENGTH << null
        << QByteArray();
    QTest::newRow("gzip") << httpReply("HTTP/1.1 200 OK", QByteArray("\x1F\x8B\x08\x00", 4),
                                       "Content-Encoding: gzip\r\n")
                          << SOAP_ZLIB_ERROR << null << QByteArray();
    QTest::newRow("deflate") << httpReply("HTTP/1.1 200 OK", "x", "Content-Encoding: deflate\r\n")
                             << SOAP_ZLIB_ERROR << null << QByteArray();
}

void tst_LoginProxy::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, faultString);
    ScriptedPeer peer(ScriptedPeer::reply(reply));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    const LoginCall outcome = callLogin(proxy, "", "demo", "pw");
    QCOMPARE(outcome.result, result);
    QCOMPARE(outcome.valueIsNull ? QByteArray("(null)") : outcome.value, value);
    if (!faultString.isEmpty()) {
        QCOMPARE(QByteArray(proxy.soap_fault_string()), faultString);
        QCOMPARE(faultReport(proxy).split('\n').value(1), '"' + faultString + '"');
    }
    if (result == SOAP_LENGTH)
        QVERIFY(faultReport(proxy).contains("\"The reply is larger than 65536 bytes\""));
    if (QByteArray(QTest::currentDataTag()) == "fault Sender with subcode")
        QVERIFY(QByteArray(proxy.soap_fault_subcode()).endsWith(":Bad"));
    if (QByteArray(QTest::currentDataTag()) == "fault Receiver")
        QCOMPARE(QByteArray(proxy.soap_fault_detail()), QByteArray("<why>details</why>"));
}

void tst_LoginProxy::transportFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("connection closed before the status line")
        << int(ScriptedPeer::Answer::Kind::CloseEarly);
    QTest::newRow("connection reset") << int(ScriptedPeer::Answer::Kind::Reset);
    QTest::newRow("silent service, receive time-out") << int(ScriptedPeer::Answer::Kind::Silent);
}

void tst_LoginProxy::transportFailures()
{
    QFETCH(int, kind);
    LoginServiceProxy::setTimeouts({ 2000, 2000, 300 });
    const ScriptedPeer::Answer answer = kind == int(ScriptedPeer::Answer::Kind::CloseEarly)
        ? ScriptedPeer::closeEarly()
        : kind == int(ScriptedPeer::Answer::Kind::Reset) ? ScriptedPeer::reset()
                                                         : ScriptedPeer::silent();
    ScriptedPeer peer(answer);
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, SOAP_EOF);
    QVERIFY(faultReport(proxy).startsWith("SOAP 1.2 fault"));
}

void tst_LoginProxy::cutOffReply_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n"
                            "Content-Length: 900\r\n\r\n";
    const QByteArray part = bodyOf(loginResultReply("http://portal/?ver=1")).left(120);
    QTest::newRow("closed after the header") << false << head;
    QTest::newRow("closed mid-way") << false << head + part;
    QTest::newRow("reset mid-way") << true << head + part;
    QTest::newRow("closed mid-way, no length")
        << false << "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\n\r\n" + part;
}

// A reply that ends before its announced length, or before its envelope does, is reported as
// cut off, never as the status line it began with.
void tst_LoginProxy::cutOffReply()
{
    QFETCH(bool, reset);
    QFETCH(QByteArray, bytes);
    ScriptedPeer peer(reset ? ScriptedPeer::reset(bytes) : ScriptedPeer::reply(bytes));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    const LoginCall outcome = callLogin(proxy, "", "demo", "pw");
    const QByteArray report = faultReport(proxy);
    QCOMPARE(outcome.result, SOAP_EOF);
    QVERIFY(outcome.valueIsNull);
    QVERIFY2(report.startsWith("SOAP 1.2 fault SOAP-ENV:Sender[no subcode]\n"
                               "\"The reply was cut off\"\n"
                               "Detail: the connection ended after "),
             report.constData());
}

void tst_LoginProxy::unreachableServiceReport_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("detail");
    QTest::newRow("connection refused")
        << "127.0.0.1:" + QByteArray::number(LoopbackPort::refused())
        << QByteArray("Detail: connect failed in tcp_connect()");
    // A name under the reserved top-level domain never resolves.
    QTest::newRow("name does not resolve")
        << QByteArray("quorvel-login.invalid")
        << QByteArray("Detail: get host by name failed in tcp_connect()");
}

void tst_LoginProxy::unreachableServiceReport()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, detail);
    qputenv("QUORVEL_LOGIN_HOST", host);
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "secret-pw").result, SOAP_TCP_ERROR);
    const QList<QByteArray> lines = faultReport(proxy).split('\n');
    QCOMPARE(lines.size(), 4); // three lines, each ended
    QVERIFY(lines[0].startsWith("SOAP 1.2 fault"));
    QCOMPARE(lines[2], detail);
    QVERIFY(!faultReport(proxy).contains("secret-pw"));
}

void tst_LoginProxy::successLeavesNoFaultReport()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, SOAP_OK);
    QCOMPARE(faultReport(proxy), QByteArray());
    char buffer[16] = "unchanged";
    proxy.soap_sprint_fault(buffer, sizeof buffer);
    QCOMPARE(buffer, "");
}

void tst_LoginProxy::sendWithoutResponseReadsNothing()
{
    // The generated proxy takes the response by reference; sending alone is its send operation.
    // A silent peer shows that nothing waits for a reply.
    LoginServiceProxy::setTimeouts({ 2000, 2000, 60000 });
    ScriptedPeer peer(ScriptedPeer::silent());
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    char company[] = "", account[] = "demo", password[] = "pw";
    _ns1__CheckUserRegisterCode request;
    request.EntName = company;
    request.strLoginId = account;
    request.strPwd = password;
    QCOMPARE(proxy.send_CheckUserRegisterCode(nullptr, nullptr, &request), SOAP_OK);
    QCOMPARE(proxy.soap_close_socket(), SOAP_OK);
    QVERIFY(peer.waitForRequests(1, 5000));
    QVERIFY(peer.requests().first().contains("<ns1:strLoginId>demo</ns1:strLoginId>"));
}

void tst_LoginProxy::endpointListFallsThroughToTheNextUrl()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    qputenv("QUORVEL_LOGIN_HOST",
            QByteArray("127.0.0.1:" + QByteArray::number(LoopbackPort::refused()) + " "
                       + peer.hostSetting()));
    LoginServiceProxy proxy;
    const LoginCall outcome = callLogin(proxy, "", "demo", "pw");
    QCOMPARE(outcome.result, SOAP_OK);
    QCOMPARE(outcome.value, QByteArray("h"));
    QCOMPARE(peer.requests().size(), 1);
}

void tst_LoginProxy::secondCallStartsClean()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("http://portal/?ver=1")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "pw").value, QByteArray("http://portal/?ver=1"));
    proxy.destroy();
    peer.setAnswer(ScriptedPeer::reply(soap12Reply(loginResponse(""))));
    const LoginCall second = callLogin(proxy, "", "demo", "pw");
    QCOMPARE(second.result, SOAP_OK);
    QVERIFY(second.valueIsNull);
}

void tst_LoginProxy::boundedTimeoutsByDefault()
{
    const LoginServiceTimeouts defaults;
    QCOMPARE(defaults.connectMs, 10000);
    QCOMPARE(defaults.sendMs, 30000);
    QCOMPARE(defaults.receiveMs, 30000);
    QCOMPARE(defaults.callMs, 30000);
    LoginServiceProxy::setTimeouts(defaults);
    LoginServiceProxy proxy;
    // The runtime reads negative values as microseconds.
    QCOMPARE(proxy.connect_timeout, -10000000);
    QCOMPARE(proxy.send_timeout, -30000000);
    QCOMPARE(proxy.recv_timeout, -30000000);
}

void tst_LoginProxy::abortCallEndsAStalledCallAtOnce()
{
    LoginServiceProxy::setTimeouts({ 2000, 60000, 60000 });
    ScriptedPeer peer(
        ScriptedPeer::replyThenStall("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n<?xml"));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    std::thread aborter([&] {
        peer.waitForRequests(1, 5000);
        proxy.abortCall();
    });
    QElapsedTimer clock;
    clock.start();
    const int result = callLogin(proxy, "", "demo", "pw").result;
    aborter.join();
    QVERIFY(result != SOAP_OK);
    QVERIFY2(clock.elapsed() < 30000, "the call ended by its time-out, not by the abort");
    // Once aborted, the proxy connects no more.
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, SOAP_TCP_ERROR);
    QCOMPARE(peer.connectionCount(), 1);
}

void tst_LoginProxy::deadlineEndsATricklingReply()
{
    // Every byte comes well within the receive time-out; the whole call's deadline ends it.
    LoginServiceProxy::setTimeouts({ 2000, 2000, 2000, 1500 });
    ScriptedPeer peer(ScriptedPeer::trickle(loginResultReply("http://portal/?ver=1"), 100));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, SOAP_EOF);
    QVERIFY2(clock.elapsed() < 20000, "the reply was read to its end");
    QCOMPARE(faultReport(proxy),
             QByteArray("SOAP 1.2 fault SOAP-ENV:Sender[no subcode]\n"
                        "\"The login call took longer than 1500 ms\"\n"
                        "Detail: deadline of the whole call\n"));
}

void tst_LoginProxy::faultReportIsPrintable_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("printable");
    QTest::newRow("text, tab and line feed kept")
        << QByteArray("SOAP 1.2 fault: x\n\"a\tb\"\n") << 100
        << QByteArray("SOAP 1.2 fault: x\n\"a\tb\"\n");
    QTest::newRow("terminal escape")
        << QByteArray("\x1B[2J\x1B]0;title\x07") << 100 << QByteArray("\\x1B[2J\\x1B]0;title\\x07");
    QTest::newRow("carriage return, NUL, DEL")
        << QByteArray("a\rb\0c\x7F", 6) << 100 << QByteArray("a\\x0Db\\x00c\\x7F");
    QTest::newRow("C1 as UTF-8 and as a byte") << QByteArray("\xC2\x9B"
                                                             "1m\x9B"
                                                             "2m")
                                               << 100
                                               << QByteArray("\\xC2\\x9B"
                                                             "1m\\x9B"
                                                             "2m");
    QTest::newRow("UTF-8 and Latin-1 text kept")
        << QByteArray("\xE5\xBC\xA0\xC3\xA9\xE9") << 100 << QByteArray("\xE5\xBC\xA0\xC3\xA9\xE9");
    QTest::newRow("cut at the limit")
        << QByteArray("abcdefghij") << 4
        << QByteArray("abcd\n[6 more bytes of the report left out]\n");
    QTest::newRow("cut before a character, not in it")
        << QByteArray("ab\xE5\xBC\xA0") << 4
        << QByteArray("ab\n[3 more bytes of the report left out]\n");
    QTest::newRow("cut before an escape, not in it")
        << QByteArray("abc\x1B") << 5 << QByteArray("abc\n[1 more bytes of the report left out]\n");
}

void tst_LoginProxy::faultReportIsPrintable()
{
    QFETCH(QByteArray, report);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, printable);
    QCOMPARE(QByteArray::fromStdString(
                 FaultReport::printable(report.toStdString(), std::size_t(maxBytes))),
             printable);
}

void tst_LoginProxy::faultReportOfAHostileErrorPage()
{
    // An error page as big as a reply may be, full of terminal escapes, becomes the detail.
    QByteArray page;
    while (page.size() < 60000)
        page += "\x1B[31mdown\x1B[0m\r\n";
    ScriptedPeer peer(ScriptedPeer::reply(
        httpReply("HTTP/1.1 503 Service Unavailable", page, "Content-Type: text/plain\r\n")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "pw").result, 503);
    std::ostringstream out;
    proxy.streamFaultReport(out);
    const QByteArray written = QByteArray::fromStdString(out.str());
    QVERIFY2(written.startsWith("Error 503 fault"), written.left(300).constData());
    QVERIFY(written.contains("\\x1B[31mdown\\x1B[0m\\x0D\n"));
    QVERIFY(!written.contains('\x1B') && !written.contains('\r'));
    QVERIFY2(written.size() < 4200, QByteArray::number(written.size()).constData());
    QVERIFY(written.endsWith(" more bytes of the report left out]\n"));
}

void tst_LoginProxy::tlsCertificates_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("certificate");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("caFile");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("reason"); // in the fault report

    const CertificateAuthority::Issued forName =
        m_authority.issue("localhost", { "DNS:localhost" }, -3600, 86400);
    const CertificateAuthority::Issued elsewhere =
        m_authority.issue("elsewhere.test", { "DNS:elsewhere.test", "IP:127.0.0.2" }, -3600, 86400);
    const CertificateAuthority::Issued expired =
        m_authority.issue("127.0.0.1", { "IP:127.0.0.1" }, -7200, -60);
    const CertificateAuthority::Issued selfSigned =
        CertificateAuthority::selfSigned("127.0.0.1", { "IP:127.0.0.1" });
    const CertificateAuthority::Issued otherAuthority =
        CertificateAuthority::create("Someone else")
            .issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    const QByteArray address("127.0.0.1");
    const QByteArray name("localhost");

    QTest::newRow("host name in a certificate of the CA file's authority")
        << name << forName.certificate << forName.key << m_caFile << SOAP_OK << QByteArray();
    QTest::newRow("self-signed") << address << selfSigned.certificate << selfSigned.key << m_caFile
                                 << SOAP_SSL_ERROR << QByteArray("self-signed certificate");
    QTest::newRow("host name not in the certificate")
        << name << elsewhere.certificate << elsewhere.key << m_caFile << SOAP_SSL_ERROR
        << QByteArray("hostname mismatch");
    QTest::newRow("address not in the certificate")
        << address << elsewhere.certificate << elsewhere.key << m_caFile << SOAP_SSL_ERROR
        << QByteArray("IP address mismatch");
    QTest::newRow("expired") << address << expired.certificate << expired.key << m_caFile
                             << SOAP_SSL_ERROR << QByteArray("certificate has expired");
    QTest::newRow("private authority without the CA file")
        << address << m_serverCertificate.certificate << m_serverCertificate.key << QByteArray()
        << SOAP_SSL_ERROR << QByteArray("unable to get local issuer certificate");
    QTest::newRow("an authority other than the CA file's")
        << address << otherAuthority.certificate << otherAuthority.key << m_caFile << SOAP_SSL_ERROR
        << QByteArray("unable to get local issuer certificate");
    QTest::newRow("CA file missing")
        << address << m_serverCertificate.certificate << m_serverCertificate.key
        << QFile::encodeName(m_tlsDir.filePath(QStringLiteral("missing.pem"))) << SOAP_SSL_ERROR
        << QByteArray("QUORVEL_CA_FILE: \"" + QFile::encodeName(m_tlsDir.path())
                      + "/missing.pem\" does not exist");
    QFile noCertificate(m_tlsDir.filePath(QStringLiteral("no-certificate.pem")));
    QVERIFY(noCertificate.open(QIODevice::WriteOnly) && noCertificate.write("not PEM\n") > 0);
    noCertificate.close();
    QTest::newRow("CA file without a certificate")
        << address << m_serverCertificate.certificate << m_serverCertificate.key
        << QFile::encodeName(noCertificate.fileName()) << SOAP_SSL_ERROR
        << QByteArray("Can't read CA PEM file");
}

void tst_LoginProxy::tlsCertificates()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, certificate);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, caFile);
    QFETCH(int, result);
    QFETCH(QByteArray, reason);
    if (host == "localhost" && !namesLoopback(host.constData()))
        QSKIP("no name for the loopback address on this machine (no localhost in /etc/hosts)");
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    TlsFront front(certificate, key, peer.port());
    qputenv("QUORVEL_LOGIN_HOST",
            QByteArray("https://" + host + ':' + QByteArray::number(front.port())));
    if (!caFile.isEmpty())
        qputenv("QUORVEL_CA_FILE", caFile);
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "secret-pw").result, result);
    QCOMPARE(proxy.wentOverTls(), result == SOAP_OK);

    if (result == SOAP_OK) {
        QVERIFY(peer.waitForRequests(1, 5000));
        QVERIFY(peer.requests().first().startsWith(
            "POST /Services/CheckUserLogin.asmx HTTP/1.1\r\nHost: localhost:"));
        return;
    }
    const QByteArray report = faultReport(proxy);
    QVERIFY2(report.toLower().contains(reason.toLower()), report.constData());
    QVERIFY(!report.contains("secret-pw"));
    // One handshake at most, refused, and nothing after it: no request reached the service, in
    // TLS or in clear.
    const int attempts =
        reason.startsWith("Can't read") || reason.endsWith("does not exist") ? 0 : 1;
    QVERIFY(front.waitForEnded(attempts, 5000));
    QCOMPARE(front.connectionCount(), attempts);
    QCOMPARE(front.failedHandshakes(), attempts);
    QCOMPARE(peer.connectionCount(), 0);
}

// The system's store stays in use beside the CA file. OpenSSL finds the store through
// SSL_CERT_FILE when it is set; here it holds an authority of its own.
void tst_LoginProxy::tlsSystemStoreAndCaFileTogether_data()
{
    QTest::addColumn<bool>("fromSystemStore");
    QTest::newRow("authority of the system's store") << true;
    QTest::newRow("authority of the CA file") << false;
}

void tst_LoginProxy::tlsSystemStoreAndCaFileTogether()
{
    QFETCH(bool, fromSystemStore);
    const CertificateAuthority system = CertificateAuthority::create("Quorvel tests system store");
    QFile store(m_tlsDir.filePath(QStringLiteral("system.pem")));
    QVERIFY(store.open(QIODevice::WriteOnly) && store.write(system.certificatePem()) > 0);
    store.close();
    const QByteArray previousStore = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QFile::encodeName(store.fileName()));
    const auto restore = qScopeGuard([&] {
        if (previousStore.isNull())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", previousStore);
    });
    const CertificateAuthority &issuer = fromSystemStore ? system : m_authority;
    const CertificateAuthority::Issued server =
        issuer.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    TlsFront front(server.certificate, server.key, peer.port());
    qputenv("QUORVEL_LOGIN_HOST", front.hostSetting());
    qputenv("QUORVEL_CA_FILE", m_caFile);
    LoginServiceProxy proxy;
    const LoginCall outcome = callLogin(proxy, "", "demo", "pw");
    QVERIFY2(outcome.result == SOAP_OK, faultReport(proxy).constData());
    QCOMPARE(outcome.value, QByteArray("h"));
}

// A service that takes the connection and never answers the handshake fails the call by the
// proxy's time-outs, as a silent plain-HTTP service does.
void tst_LoginProxy::tlsHandshakeKeepsTheTimeLimits()
{
    LoginServiceProxy::setTimeouts({ 2000, 2000, 300 });
    ScriptedPeer peer(ScriptedPeer::silent());
    qputenv("QUORVEL_LOGIN_HOST", QByteArray("https://" + peer.hostSetting()));
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "secret-pw").result, SOAP_TCP_ERROR);
    QVERIFY(faultReport(proxy).contains("Detail: SSL_connect() failed in tcp_connect()"));
    QVERIFY(!proxy.wentOverTls());
    // What the peer got is the start of a handshake, never the request.
    QVERIFY(peer.waitForIdle(5000));
    for (const QByteArray &bytes : peer.requests())
        QVERIFY(!bytes.contains("POST") && !bytes.contains("secret-pw"));
}

// An address is no server name (RFC 6066): the ClientHello names a host only for a host name.
void tst_LoginProxy::tlsServerNameOnlyForHostNames_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("serverName");
    QTest::newRow("host name") << QByteArray("localhost") << QByteArray("localhost");
    QTest::newRow("IPv4 address") << QByteArray("127.0.0.1") << QByteArray();
}

void tst_LoginProxy::tlsServerNameOnlyForHostNames()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, serverName);
    if (host == "localhost" && !namesLoopback(host.constData()))
        QSKIP("no name for the loopback address on this machine (no localhost in /etc/hosts)");
    const CertificateAuthority::Issued both =
        m_authority.issue("localhost", { "DNS:localhost", "IP:127.0.0.1" }, -3600, 86400);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    TlsFront front(both.certificate, both.key, peer.port());
    qputenv("QUORVEL_LOGIN_HOST",
            QByteArray("https://" + host + ':' + QByteArray::number(front.port())));
    qputenv("QUORVEL_CA_FILE", m_caFile);
    LoginServiceProxy proxy;
    QVERIFY2(callLogin(proxy, "", "demo", "pw").result == SOAP_OK, faultReport(proxy).constData());
    QVERIFY(front.waitForEnded(1, 5000));
    QCOMPARE(front.serverNames(), QByteArrayList { serverName });
}

// A TLS 1.3 service that wants a client certificate refuses it only after the client's side of
// the handshake is done, with alert 116, as the reply is read: the report names the alert.
void tst_LoginProxy::tlsAlertAfterTheHandshakeIsReported()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
    TlsFront front(m_serverCertificate.certificate, m_serverCertificate.key, peer.port(), true);
    qputenv("QUORVEL_LOGIN_HOST", front.hostSetting());
    qputenv("QUORVEL_CA_FILE", m_caFile);
    LoginServiceProxy proxy;
    const int result = callLogin(proxy, "", "demo", "secret-pw").result;
    const QByteArray report = faultReport(proxy);
    QVERIFY2(result == SOAP_SSL_ERROR, report.constData());
    QVERIFY2(report.contains("\"SSL/TLS error\"\nDetail: tlsv13 alert certificate required"),
             report.constData());
    QVERIFY2(!report.contains("timed out"), report.constData());
    QVERIFY(front.waitForEnded(1, 5000));
    QCOMPARE(front.failedHandshakes(), 1);
    QCOMPARE(peer.connectionCount(), 0);
}

// The system's store is read once: a later login trusts it after its file has gone. A CA file
// that is rewritten is read again.
void tst_LoginProxy::tlsStoreIsReadOnceUntilItsSourceChanges()
{
    const CertificateAuthority system = CertificateAuthority::create("Quorvel tests kept store");
    const QString storePath = m_tlsDir.filePath(QStringLiteral("kept-system.pem"));
    QFile store(storePath);
    QVERIFY(store.open(QIODevice::WriteOnly) && store.write(system.certificatePem()) > 0);
    store.close();
    const QByteArray previousStore = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QFile::encodeName(storePath));
    const auto restore = qScopeGuard([&] {
        if (previousStore.isNull())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", previousStore);
    });
    const QString caPath = m_tlsDir.filePath(QStringLiteral("rewritten-ca.pem"));
    const auto writeCaFile = [&](const CertificateAuthority &authority) {
        QFile caFile(caPath);
        return caFile.open(QIODevice::WriteOnly) && caFile.write(authority.certificatePem()) > 0;
    };
    QVERIFY(writeCaFile(m_authority));
    qputenv("QUORVEL_CA_FILE", QFile::encodeName(caPath));
    const auto loginTo = [](const CertificateAuthority::Issued &server) {
        ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("h")));
        TlsFront front(server.certificate, server.key, peer.port());
        qputenv("QUORVEL_LOGIN_HOST", front.hostSetting());
        LoginServiceProxy proxy;
        const int result = callLogin(proxy, "", "demo", "pw").result;
        if (result != SOAP_OK)
            qWarning("%s", faultReport(proxy).constData());
        return result;
    };

    const CertificateAuthority::Issued bySystem =
        system.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    QCOMPARE(loginTo(bySystem), SOAP_OK);
    QVERIFY(QFile::remove(storePath));
    QCOMPARE(loginTo(bySystem), SOAP_OK);

    const CertificateAuthority other = CertificateAuthority::create("Quorvel tests other CA");
    const CertificateAuthority::Issued byOther =
        other.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    QCOMPARE(loginTo(byOther), SOAP_SSL_ERROR);
    QVERIFY(writeCaFile(other));
    QCOMPARE(loginTo(byOther), SOAP_OK);
}

QTEST_GUILESS_MAIN(tst_LoginProxy)
#include "tst_loginproxy.moc"
