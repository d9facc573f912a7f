// The demo portal program over its socket: the login service as the client speaks to it, the
// web site, bad and fuzzed requests, stalled clients, its log, its command line.
#include "AccountBook.h"
#include "ChildProgram.h"
#include "DemoPortal.h"
#include "FuzzSeeds.h"
#include "GbkText.h"
#include "LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

const QByteArray ServiceNamespace = "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}";
const QByteArray EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";
// Bounds each exchange, so that a server that never answers fails the test instead of hanging it.
constexpr int ExchangeLimitMs = 20000;

QString portalProgram()
{
    return QDir(qEnvironmentVariable("QUORVEL_BIN_DIR"))
        .filePath(QStringLiteral("quorvel-demo-portal"));
}

QByteArray xmlText(const QByteArray &text)
{
    return QString::fromLatin1(text).toHtmlEscaped().toUtf8();
}

// The login request as the client writes it: the Envelope with its seven namespace
// declarations, the three children, the client's headers.
QByteArray loginBody(const QByteArray &account, const QByteArray &password)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:ns2=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap\" "
           "xmlns:ns1=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}\" "
           "xmlns:ns3=\"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap12\">"
           "<SOAP-ENV:Body><ns1:CheckUserRegisterCode><ns1:EntName></ns1:EntName>"
           "<ns1:strLoginId>"
        + xmlText(account)
        + "</ns1:strLoginId>"
          "<ns1:strPwd>"
        + xmlText(password)
        + "</ns1:strPwd>"
          "</ns1:CheckUserRegisterCode></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

QByteArray post(const QByteArray &path, const QByteArray &body)
{
    return "POST " + path
        + " HTTP/1.1\r\n"
          "Host: 127.0.0.1\r\n"
          "User-Agent: gSOAP/2.8\r\n"
          "Content-Type: application/soap+xml; charset=utf-8\r\n"
          "Content-Length: "
        + QByteArray::number(body.size())
        + "\r\n"
          "Connection: close\r\n"
          "SOAPAction: \"{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserRegisterCode\"\r\n"
          "\r\n"
        + body;
}

QByteArray loginRequest(const QByteArray &account, const QByteArray &password)
{
    return post("/Services/CheckUserLogin.asmx", loginBody(account, password));
}

QByteArray get(const QByteArray &target, const QByteArray &moreHeaders = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + moreHeaders
        + "Connection: close\r\n\r\n";
}

// Sends the request and reads until the server closes (or the bound runs out).
QByteArray exchange(quint16 port, const QByteArray &request)
{
    keepFuzzSeed("portal-request", request);
    const int fd = LoopbackPort::connect(port);
    if (fd < 0)
        return {};
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n = send(fd, request.constData() + sent,
                               static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
    }
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    char buffer[8192];
    while (clock.elapsed() < ExchangeLimitMs) {
        pollfd readable { fd, POLLIN, 0 };
        if (poll(&readable, 1, static_cast<int>(ExchangeLimitMs - clock.elapsed())) <= 0)
            break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, n);
    }
    close(fd);
    return reply;
}

struct Reply
{
    int status = 0;
    QByteArray headers;
    QByteArray body;
};

Reply parse(QByteArray raw)
{
    // An interim 100 Continue comes before the real answer.
    while (raw.startsWith("HTTP/1.1 100")) {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        raw = end < 0 ? QByteArray() : raw.mid(end + 4);
    }
    Reply reply;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.1 ") || end < 0)
        return reply;
    reply.status = raw.mid(9, 3).toInt();
    reply.headers = raw.left(end);
    reply.body = raw.mid(end + 4);
    return reply;
}

QByteArray header(const Reply &reply, const QByteArray &name)
{
    for (const QByteArray &line : reply.headers.split('\n')) {
        if (line.startsWith(QByteArray(name + ": ")))
            return line.mid(name.size() + 2).trimmed();
    }
    return {};
}

// The text of the first element with that namespace and local name, or a null string.
QString elementText(const QByteArray &xml, const QByteArray &ns, const QByteArray &name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.namespaceUri() == QLatin1String(ns)
            && reader.name() == QLatin1String(name))
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return {};
}

bool isSoap12Envelope(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    return reader.readNextStartElement() && reader.name() == QLatin1String("Envelope")
        && reader.namespaceUri() == QLatin1String(EnvelopeNamespace);
}

// A SOAP 1.2 Sender fault with a reason.
bool isSenderFault(const Reply &reply)
{
    return isSoap12Envelope(reply.body)
        && elementText(reply.body, EnvelopeNamespace, "Value").endsWith(QLatin1String(":Sender"))
        && !elementText(reply.body, EnvelopeNamespace, "Text").isEmpty();
}

QString loginResult(const Reply &reply)
{
    return elementText(reply.body, ServiceNamespace, "CheckUserRegisterCodeResult");
}

// The byte-level damage a broken client or a bad line could do to a message.
QByteArray mutate(QByteArray bytes, QRandomGenerator &random)
{
    const int edits = 1 + random.bounded(4);
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = random.bounded(bytes.size());
        const qsizetype span = 1 + random.bounded(qMin<qsizetype>(40, bytes.size() - at));
        switch (random.bounded(6)) {
        case 0:
            bytes[at] = static_cast<char>(random.bounded(256));
            break;
        case 1:
            bytes.remove(at, span);
            break;
        case 2:
            bytes.insert(at, bytes.mid(at, span));
            break;
        case 3:
            bytes.insert(at, "<>&\"'/:=?\0\xff"[random.bounded(11)]);
            break;
        case 4:
            bytes.truncate(at);
            break;
        case 5:
            bytes.insert(at, QByteArray(span, static_cast<char>(random.bounded(256))));
            break;
        }
    }
    return bytes;
}

} // namespace

class tst_DemoPortal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listensOnLoopbackOnly();
    void login_data();
    void login();
    void loginAddressShowsTheVersionAsked();
    void portalSessionOverTheWire();
    void pages_data();
    void pages();
    void badRequests_data();
    void badRequests();
    void entitiesAreNotExpanded();
    void fuzzedLoginsAlwaysGetAnAnswer();
    void stalledClientsDoNotHoldUpOthers();
    void concurrentLogins();
    void logNamesRequestsButNoPassword();
    void commandLineErrors_data();
    void commandLineErrors();
    void hashPasswordMakesAnAccountLine();

private:
    QByteArray log() { return m_portal.output(); }
    void expectRunning();

    QTemporaryDir m_dir;
    DemoPortal m_portal;
    quint16 m_port = 0;
};

void tst_DemoPortal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_portal.start(portalProgram(), 15000, &error), qPrintable(error));
    QVERIFY(m_portal.hostSetting().startsWith("127.0.0.1:"));
    m_port = m_portal.port();
    QVERIFY(m_port > 0);
}

void tst_DemoPortal::cleanupTestCase()
{
    if (!m_portal.isRunning())
        return;
    QString error;
    QVERIFY2(m_portal.stop(30000, &error), qPrintable(error));
}

void tst_DemoPortal::expectRunning()
{
    QVERIFY(m_portal.isRunning());
    const Reply reply = parse(exchange(m_port, loginRequest("demo", "demo1234")));
    QCOMPARE(reply.status, 200);
    QVERIFY(loginResult(reply).startsWith(QLatin1String("http://127.0.0.1:")));
}

void tst_DemoPortal::listensOnLoopbackOnly()
{
    // The kernel's table of listening sockets: local address 127.0.0.1 (0100007F), state 0A.
    QFile table(QStringLiteral("/proc/net/tcp"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray port = QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0');
    QStringList listeners;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(QByteArray(':' + port)) && fields[3] == "0A")
            listeners << QString::fromLatin1(fields[1]);
    }
    QCOMPARE(listeners, QStringList { QLatin1String("0100007F:") + QString::fromLatin1(port) });
}

void tst_DemoPortal::login_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("result");
    QTest::newRow("demo account") << QByteArray("demo") << QByteArray("demo1234")
                                  << QStringLiteral("portal");
    QTest::newRow("wrong password")
        << QByteArray("demo") << QByteArray("demo12345") << QStringLiteral("0");
    QTest::newRow("empty password") << QByteArray("demo") << QByteArray() << QStringLiteral("0");
    QTest::newRow("lapsed account")
        << QByteArray("lapsed") << QByteArray("lapsed1234") << QStringLiteral("0");
    QTest::newRow("unknown account")
        << QByteArray("nobody") << QByteArray("demo1234") << QStringLiteral("0");
    QTest::newRow("markup in the password")
        << QByteArray("demo") << QByteArray("a&b<c>\"d") << QStringLiteral("0");
}

void tst_DemoPortal::login()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(QString, result);
    const Reply reply = parse(exchange(m_port, loginRequest(account, password)));
    QCOMPARE(reply.status, 200);
    QVERIFY(header(reply, "Content-Type").startsWith("application/soap+xml; charset=utf-8"));
    QVERIFY(isSoap12Envelope(reply.body));
    const QString answer = loginResult(reply);
    if (result == QLatin1String("portal")) {
        const QRegularExpression address(
            QStringLiteral(
                "^http://127\\.0\\.0\\.1:%1/portal/home\\?ticket=[0-9a-f]{32}&ver=1&t=\\d+$")
                .arg(m_port));
        QVERIFY2(address.match(answer).hasMatch(), qPrintable(answer));
    } else {
        QCOMPARE(answer, result);
    }
}

void tst_DemoPortal::loginAddressShowsTheVersionAsked()
{
    const QString address = loginResult(parse(exchange(m_port, loginRequest("demo", "demo1234"))));
    // What the client opens: the address up to "ver=" and its own version.
    const qsizetype at = address.indexOf(QLatin1String("ver="));
    QVERIFY(at > 0);
    const QByteArray opened = address.left(at + 4).toLatin1() + "430";
    const QByteArray target = opened.mid(opened.indexOf("/portal/"));
    QVERIFY2(QRegularExpression(QStringLiteral("^/portal/home\\?ticket=[0-9a-f]{32}&ver=430$"))
                 .match(QString::fromLatin1(target))
                 .hasMatch(),
             target.constData());

    const Reply page = parse(exchange(m_port, get(target)));
    QCOMPARE(page.status, 200);
    QVERIFY(header(page, "Content-Type") == "text/html; charset=utf-8");
    QVERIFY(page.body.contains("<span class=\"version\" id=\"client-version\">430</span>"));
    QVERIFY(page.body.contains("<span id=\"user\">demo</span>"));
    QTRY_VERIFY(
        log().contains(" GET /portal/home?ticket=*&ver=430 200 account=demo session=new\n"));
    QVERIFY(!log().contains(target.mid(target.indexOf('=') + 1, 32)));
}

void tst_DemoPortal::portalSessionOverTheWire()
{
    const QString address = loginResult(parse(exchange(m_port, loginRequest("demo", "demo1234"))));
    const QByteArray home = address.mid(address.indexOf(QLatin1String("/portal/"))).toLatin1();
    const Reply first = parse(exchange(m_port, get(home)));
    QCOMPARE(first.status, 200);
    const QByteArray setCookie = header(first, "Set-Cookie");
    QVERIFY2(setCookie.endsWith("; Path=/portal; HttpOnly; SameSite=Lax"), setCookie.constData());
    const QByteArray cookie = "Cookie: " + setCookie.split(';').first() + "\r\n";

    // The ticket is spent; the cookie carries the session on.
    QCOMPARE(parse(exchange(m_port, get(home))).status, 403);
    QCOMPARE(parse(exchange(m_port, get(home, cookie))).status, 200);
    QCOMPARE(parse(exchange(m_port, get("/portal/help"))).status, 403);
    QCOMPARE(parse(exchange(m_port, get("/portal/help", cookie))).status, 200);

    const Reply invoice = parse(exchange(m_port, get("/portal/invoice", cookie)));
    QCOMPARE(invoice.status, 200);
    QCOMPARE(header(invoice, "Content-Type"), QByteArray("application/pdf"));
    QVERIFY(header(invoice, "Content-Disposition")
                .startsWith("attachment; filename=\"Corvantis-invoice-2026-12.pdf\""));
    QCOMPARE(header(invoice, "Content-Length").toLongLong(), invoice.body.size());
    QVERIFY(invoice.body.startsWith("%PDF-") && invoice.body.endsWith("%%EOF\n"));

    const Reply asked = parse(exchange(m_port, get("/portal/archive", cookie)));
    QCOMPARE(asked.status, 401);
    QCOMPARE(header(asked, "WWW-Authenticate"),
             QByteArray("Basic realm=\"Corvantis archive\", charset=\"UTF-8\""));
    const QByteArray signIn =
        "Authorization: Basic " + QByteArray("demo:demo1234").toBase64() + "\r\n";
    QCOMPARE(parse(exchange(m_port, get("/portal/archive", cookie + signIn))).status, 200);
    QTRY_VERIFY(log().contains(" GET /portal/archive 401 account=demo sign-in=asked\n"));
    QVERIFY(log().contains(" GET /portal/archive 200 account=demo\n"));
    QVERIFY(log().contains(" GET /portal/help 403\n"));
}

void tst_DemoPortal::pages_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("forgot password")
        << get("/getpwd") << 200 << QStringLiteral("<h1>找回密码</h1>");
    QTest::newRow("cannot log in")
        << get("/services") << 200 << QStringLiteral("<h1>客户服务 · 无法登录</h1>");
    QTest::newRow("customer service")
        << get("/contact_us") << 200 << QStringLiteral("<h1>联系客服</h1>");
    QTest::newRow("site home") << get("/") << 200 << QStringLiteral("Corvantis 信息服务门户");
    QTest::newRow("portal by the account's name alone")
        << get("/portal/home?user=demo&ver=430") << 403 << QStringLiteral("无法进入门户");
    QTest::newRow("unknown path") << get("/favicon.ico") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("service address by GET")
        << get("/Services/CheckUserLogin.asmx") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("post elsewhere") << post("/portal/home", loginBody("demo", "demo1234")) << 404
                                    << QStringLiteral("页面不存在");
    QTest::newRow("head of a page")
        << QByteArray("HEAD /getpwd HTTP/1.1\r\nHost: x\r\n\r\n") << 200 << QString();
    QTest::newRow("head of an unknown path")
        << QByteArray("HEAD /nope HTTP/1.1\r\nHost: x\r\n\r\n") << 404 << QString();
}

void tst_DemoPortal::pages()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QString, text);
    const Reply reply = parse(exchange(m_port, request));
    QCOMPARE(reply.status, status);
    QVERIFY(header(reply, "Content-Type") == "text/html; charset=utf-8");
    if (text.isEmpty())
        QVERIFY(reply.body.isEmpty());
    else
        QVERIFY2(reply.body.contains(text.toUtf8()), reply.body.left(300).constData());
}

void tst_DemoPortal::badRequests_data()
{
    const QByteArray good = loginBody("demo", "demo1234");
    const QByteArray path = "/Services/CheckUserLogin.asmx";
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::newRow("not XML") << post(path, "garbage") << 400;
    QTest::newRow("XML but no envelope") << post(path, "<a/>") << 400;
    QTest::newRow("SOAP 1.1 envelope") << post(
        path,
        QByteArray(good).replace(EnvelopeNamespace, "http://schemas.xmlsoap.org/soap/envelope/"))
                                       << 400;
    QTest::newRow("unknown operation")
        << post(path, QByteArray(good).replace("CheckUserRegisterCode>", "DeleteAllUsers>")) << 400;
    QTest::newRow("XML cut short") << post(path, good.left(good.size() - 60)) << 400;
    QTest::newRow("undeclared prefix")
        << post(path, QByteArray(good).replace("ns1:strPwd", "zz:strPwd")) << 400;
    QTest::newRow("deep nesting") << post(
        path,
        QByteArray(good).replace("<ns1:strPwd>",
                                 QByteArray("<ns1:strPwd>" + QByteArray("<a>").repeated(3000))))
                                  << 400;
    QTest::newRow("binary body") << post(path, QByteArray::fromHex("00ff10fe3c3e00").repeated(100))
                                 << 400;
    QTest::newRow("empty body") << post(path, QByteArray()) << 400;
    QTest::newRow("body over the limit")
        << post(path, "<a>" + QByteArray(200000, 'x') + "</a>") << 400;
    QTest::newRow("Content-Length over the limit")
        << QByteArray(post(path, good)).replace("Content-Length: ", "Content-Length: 99999") << 400;
    // Refused before the server sets aside anything of the announced size.
    for (const char *length : { "-1", "-18446744073709551615", "18446744073709551615",
                                "99999999999999999999999", "1e3", "" }) {
        QTest::addRow("Content-Length \"%s\"", length)
            << QByteArray(post(path, good))
                   .replace(QByteArray("Content-Length: " + QByteArray::number(good.size())),
                            QByteArray("Content-Length: ").append(length))
            << 400;
        QTest::addRow("Content-Length \"%s\" on a GET", length)
            << QByteArray("GET /getpwd HTTP/1.1\r\nHost: x\r\nContent-Length: ") + length
                + "\r\n\r\nabc"
            << 400;
    }
    QTest::newRow("compressed body")
        << QByteArray(post(path, good)).replace("Connection: close", "Content-Encoding: gzip")
        << 400;
    QTest::newRow("bad chunk size")
        << QByteArray("POST " + path
                      + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                        "Content-Type: application/soap+xml\r\n\r\nZZZ\r\nabc\r\n0\r\n\r\n")
        << 400;
    QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
    QTest::newRow("header line too long")
        << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n") << 400;
    QTest::newRow("DELETE") << QByteArray("DELETE /getpwd HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
    // The body never arrives in full: the server gives up after its receive time-out.
    QTest::newRow("body shorter than announced")
        << QByteArray(post(path, good)).replace("Content-Length: ", "Content-Length: 1").left(300)
        << 400;
}

void tst_DemoPortal::badRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const Reply reply = parse(exchange(m_port, request));
    QCOMPARE(reply.status, status);
    QVERIFY2(isSenderFault(reply), reply.body.constData());
    expectRunning();
}

void tst_DemoPortal::entitiesAreNotExpanded()
{
    // A document type may not define what the password reads; expanding it would also open
    // the door to entity bombs.
    const QByteArray good = loginBody("demo", "demo1234");
    const QByteArray body = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY p \"demo1234\">]>"
        + good.mid(good.indexOf('\n') + 1).replace("demo1234", "&p;");
    const Reply reply = parse(exchange(m_port, post("/Services/CheckUserLogin.asmx", body)));
    QVERIFY2((reply.status == 200 && loginResult(reply) == QLatin1String("0"))
                 || isSenderFault(reply),
             reply.body.constData());
    expectRunning();
}

void tst_DemoPortal::fuzzedLoginsAlwaysGetAnAnswer()
{
    // Damaged bodies under a correct Content-Length: the whole message is there, so every one
    // must get an answer at once, a login result or a fault, and none may bring the service down.
    QRandomGenerator random(20261222);
    const QByteArray good = loginBody("demo", "demo1234");
    for (int i = 0; i < 250; ++i) {
        const QByteArray body = mutate(good, random);
        const Reply reply = parse(exchange(m_port, post("/Services/CheckUserLogin.asmx", body)));
        const bool answered = (reply.status == 200 && !loginResult(reply).isNull())
            || ((reply.status == 400 || reply.status == 500) && isSoap12Envelope(reply.body));
        QVERIFY2(answered,
                 qPrintable(QStringLiteral("case %1: status %2 for %3")
                                .arg(i)
                                .arg(reply.status)
                                .arg(QString::fromLatin1(body.toPercentEncoding("<>/:=\"? ")))));
    }
    expectRunning();
}

void tst_DemoPortal::stalledClientsDoNotHoldUpOthers()
{
    std::vector<int> stalled;
    for (int i = 0; i < 3; ++i) {
        const int fd = LoopbackPort::connect(m_port);
        QVERIFY(fd >= 0);
        const QByteArray start = "POST /Services/CheckUserLogin.asmx HTTP/1.1\r\nHost: x\r\n";
        QCOMPARE(send(fd, start.constData(), static_cast<size_t>(start.size()), MSG_NOSIGNAL),
                 static_cast<ssize_t>(start.size()));
        stalled.push_back(fd);
    }
    for (int i = 0; i < 5; ++i)
        QCOMPARE(parse(exchange(m_port, get("/contact_us"))).status, 200);
    expectRunning();
    // The others were served while the stalled connections were still held open ...
    for (const int fd : stalled) {
        pollfd closed { fd, POLLIN, 0 };
        QCOMPARE(poll(&closed, 1, 0), 0);
    }
    // ... and the server does not hold them for ever.
    for (const int fd : stalled) {
        pollfd closed { fd, POLLIN, 0 };
        QCOMPARE(poll(&closed, 1, ExchangeLimitMs), 1);
        char byte;
        QVERIFY(recv(fd, &byte, 1, 0) >= 0);
        close(fd);
    }
}

void tst_DemoPortal::concurrentLogins()
{
    // Eight logins in flight at once, from one thread: all requests go out first, then the
    // replies are read as they come.
    constexpr int Clients = 8;
    const QByteArray request = loginRequest("demo", "demo1234");
    std::vector<pollfd> sockets;
    for (int i = 0; i < Clients; ++i) {
        const int fd = LoopbackPort::connect(m_port);
        QVERIFY(fd >= 0);
        QCOMPARE(send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL),
                 static_cast<ssize_t>(request.size()));
        sockets.push_back({ fd, POLLIN, 0 });
    }
    std::vector<QByteArray> replies(Clients);
    int open = Clients;
    QElapsedTimer clock;
    clock.start();
    while (open > 0 && clock.elapsed() < ExchangeLimitMs) {
        QVERIFY(poll(sockets.data(), sockets.size(),
                     static_cast<int>(ExchangeLimitMs - clock.elapsed()))
                >= 0);
        for (int i = 0; i < Clients; ++i) {
            if (sockets[i].fd < 0 || !(sockets[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = recv(sockets[i].fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                replies[i].append(buffer, n);
            } else {
                close(sockets[i].fd);
                sockets[i].fd = -1;
                --open;
            }
        }
    }
    QCOMPARE(open, 0);
    for (const QByteArray &reply : replies)
        QVERIFY(loginResult(parse(reply)).startsWith(QLatin1String("http://127.0.0.1:")));
}

void tst_DemoPortal::logNamesRequestsButNoPassword()
{
    QCOMPARE(parse(exchange(m_port, loginRequest("demo", "demo1234"))).status, 200);
    QCOMPARE(parse(exchange(m_port, loginRequest("demo", "secret-typo"))).status, 200);
    QCOMPARE(parse(exchange(m_port, loginRequest("lapsed", "lapsed1234"))).status, 200);
    QCOMPARE(parse(exchange(m_port, get("/contact_us"))).status, 200);
    QCOMPARE(parse(exchange(m_port, get("/favicon.ico"))).status, 404);
    QCOMPARE(parse(exchange(m_port, post("/portal/home", "<a/>"))).status, 404);
    QCOMPARE(parse(exchange(m_port, post("/Services/CheckUserLogin.asmx", "<a/>"))).status, 400);
    const QString text = QString::fromUtf8(log());
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z ");
    for (
        const QString &line :
        { QStringLiteral("POST /Services/CheckUserLogin.asmx 200 account=demo reply=portal$"),
          QStringLiteral("POST /Services/CheckUserLogin.asmx 200 account=demo reply=0$"),
          QStringLiteral("POST /Services/CheckUserLogin.asmx 200 account=lapsed reply=0$"),
          QStringLiteral("GET /contact_us 200$"), QStringLiteral("GET /favicon.ico 404$"),
          QStringLiteral("POST /portal/home 404$"),
          QStringLiteral(
              "POST /Services/CheckUserLogin.asmx 400 fault=\"The request is not a SOAP 1.2 message\"$") }) {
        const QRegularExpression pattern(stamp + line, QRegularExpression::MultilineOption);
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(line));
    }
    QVERIFY(!text.contains(QLatin1String("demo1234")));
    QVERIFY(!text.contains(QLatin1String("secret-typo")));
}

void tst_DemoPortal::commandLineErrors_data()
{
    QFile bad(m_dir.filePath(QStringLiteral("bad.accounts")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("demo active demo1234\n");
    bad.close();

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("port not a number")
        << QStringList { QStringLiteral("--port"), QStringLiteral("http") } << 2
        << "quorvel-demo-portal: not a port: http";
    QTest::newRow("port out of range")
        << QStringList { QStringLiteral("--port"), QStringLiteral("65536") } << 2
        << "quorvel-demo-portal: not a port: 65536";
    QTest::newRow("port taken") << QStringList {
        QStringLiteral("--port"), QString::number(m_port)
    } << 1 << QStringLiteral("quorvel-demo-portal: cannot listen on 127.0.0.1:%1").arg(m_port);
    QTest::newRow("no account file")
        << QStringList { QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--accounts"), m_dir.filePath(QStringLiteral("none")) }
        << 1 << QLatin1String("quorvel-demo-portal: ") + m_dir.filePath(QStringLiteral("none"));
    QTest::newRow("password in clear")
        << QStringList { QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--accounts"), bad.fileName() }
        << 1
        << QLatin1String("quorvel-demo-portal: ") + bad.fileName()
            + QLatin1String(":1: not a password hash");
}

void tst_DemoPortal::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const ChildProgram::Ended portal = ChildProgram::run(portalProgram(), arguments, 30000);
    QVERIFY(portal.finished);
    QCOMPARE(portal.exitCode, exitCode);
    const QString error = QString::fromLocal8Bit(portal.err);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY(portal.out.isEmpty());
}

void tst_DemoPortal::hashPasswordMakesAnAccountLine()
{
    ChildProgram program;
    QProcess &tool = program.process();
    QVERIFY(program.start(portalProgram(), { QStringLiteral("--hash-password") }));
    tool.write(QStringLiteral("密码430\n").toUtf8());
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    const QByteArray hash = tool.readAllStandardOutput().trimmed();
    QVERIFY2(hash.startsWith("$argon2id$"), hash.constData());

    AccountBook book;
    QString error;
    QVERIFY2(book.parse("someone active " + hash, &error), qPrintable(error));
    // The client sends the password's GBK bytes; the tool hashed those, not the UTF-8 typed.
    QVERIFY(book.admits("someone", GbkText::fromUnicode(QStringLiteral("密码430"))));
    QVERIFY(!book.admits("someone", QStringLiteral("密码430").toUtf8()));
}

QTEST_GUILESS_MAIN(tst_DemoPortal)
#include "tst_demoportal.moc"
