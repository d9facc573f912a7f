#include "CertificateAuthority.h"
#include "LoginAttempt.h"
#include "LoginDialogLink.h"
#include "LoginServiceProxy.h"
#include "LoginSession.h"
#include "LoginWorker.h"
#include "PortalAddress.h"
#include "ReplyText.h"
#include "ScriptedPeer.h"
#include "Strings.h"
#include "TlsFront.h"

#include <QtTest>

#include <csignal>
#include <cstring>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// What the worker did to the dialog, kept apart from the dialog so that it can be read after
// the dialog is gone.
struct DialogRecord
{
    std::mutex mutex;
    QStringList messages;
    int posted = 0;
};

// The dialog as the worker sees it. Message boxes are dismissed at once from another thread,
// as a user would from the user-interface thread, unless told to stay up.
class FakeDialog : public LoginDialogLink
{
public:
    FakeDialog(std::shared_ptr<DialogRecord> record, bool withBuffer, bool dismissMessages = true)
        : m_record(std::move(record))
        , m_withBuffer(withBuffer)
        , m_dismissMessages(dismissMessages)
    {
        std::memset(m_buffer, 'U', sizeof m_buffer - 1);
        m_buffer[sizeof m_buffer - 1] = '\0';
    }
    ~FakeDialog() override
    {
        for (std::thread &t : m_dismissers)
            t.join();
    }

    char *portalUrl() const override { return m_withBuffer ? m_buffer : nullptr; }
    void showLoginMessage(const QString &text, std::function<void()> dismissed) override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        m_record->messages.append(text);
        if (m_dismissMessages)
            m_dismissers.emplace_back(std::move(dismissed));
    }
    void postLoginSucceeded() override
    {
        std::lock_guard<std::mutex> lock(m_record->mutex);
        ++m_record->posted;
    }

    QByteArray buffer() const { return QByteArray(m_buffer, sizeof m_buffer); }
    static QByteArray untouched()
    {
        return QByteArray(PortalAddress::kPortalUrlSize - 1, 'U') + '\0';
    }

private:
    std::shared_ptr<DialogRecord> m_record;
    bool m_withBuffer;
    bool m_dismissMessages;
    mutable char m_buffer[PortalAddress::kPortalUrlSize];
    std::vector<std::thread> m_dismissers;
};

const QByteArray kAccount("\xB2\xE2\xCA\xD4"); // "测试" in GBK
const QByteArray kPassword("s3cr&t<pw>");

QByteArray zeroFilled(const QByteArray &address)
{
    return address + QByteArray(PortalAddress::kPortalUrlSize - address.size(), '\0');
}

// Runs one worker for the dialog to its end; what it wrote to standard error.
QByteArray runWorker(FakeDialog &dialog)
{
    std::ostringstream report;
    std::streambuf *standardError = std::cerr.rdbuf(report.rdbuf());
    std::thread worker(LoginThreadProc,
                       std::make_shared<LoginAttempt>(dialog, LoginSession::instance()));
    worker.join();
    std::cerr.rdbuf(standardError);
    return QByteArray::fromStdString(report.str());
}

} // namespace

class tst_LoginWorker : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void classify_data();
    void classify();
    void outcomes_data();
    void outcomes();
    void sendsTheSessionStrings();
    void nullPortalBufferPostsWithoutStoring_data();
    void nullPortalBufferPostsWithoutStoring();
    void guardStaysTakenWhileTheMessageIsUp();
    void overTls_data();
    void overTls();
    void unusableSettingSendsNothing_data();
    void unusableSettingSendsNothing();

    void abandonDuringASilentCall();
    void abandonWhileTheMessageIsUp();
    void abandonRacingTheOutcome();

private:
    LoginServiceTimeouts m_defaultTimeouts;
};

void tst_LoginWorker::init()
{
    m_defaultTimeouts = LoginServiceProxy::timeouts();
    LoginServiceProxy::setTimeouts({ 2000, 2000, 300 });
    LoginSession &session = LoginSession::instance();
    QVERIFY(session.m_inFlight.TryLock());
    session.m_strAccount = kAccount;
    session.m_strPassword = kPassword;
    session.m_strCompany = QByteArray();
}

void tst_LoginWorker::cleanup()
{
    LoginServiceProxy::setTimeouts(m_defaultTimeouts);
    qunsetenv("QUORVEL_LOGIN_HOST");
    // Free the guard whatever the test left behind.
    LoginSession::instance().m_inFlight.Unlock();
}

void tst_LoginWorker::classify_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << QByteArray("0") << false << int(LoginReply::Kind::Rejected);
    QTest::newRow("0 and more") << QByteArray("0http://x") << false
                                << int(LoginReply::Kind::Rejected);
    QTest::newRow("http") << QByteArray("http://x") << false
                          << int(LoginReply::Kind::PortalAddress);
    QTest::newRow("https") << QByteArray("https://x/?ver=1") << false
                           << int(LoginReply::Kind::PortalAddress);
    QTest::newRow("scheme in capitals")
        << QByteArray("HTTPS://x") << false << int(LoginReply::Kind::PortalAddress);
    QTest::newRow("scheme in mixed case")
        << QByteArray("Http://x") << false << int(LoginReply::Kind::PortalAddress);
    QTest::newRow("just h") << QByteArray("h") << false << int(LoginReply::Kind::LoginError);
    for (const char *reply : { "hxxp://x", "help:x", "httpx://x", "http:x", "http:/x", "http//x",
                               "https", "ftp://x", "javascript:alert(1)", "file:///etc/passwd" })
        QTest::addRow("%s", reply)
            << QByteArray(reply) << false << int(LoginReply::Kind::LoginError);
    QTest::newRow("other digit") << QByteArray("1") << false << int(LoginReply::Kind::LoginError);
    QTest::newRow("space") << QByteArray(" http://x") << false << int(LoginReply::Kind::LoginError);
    QTest::newRow("empty") << QByteArray("") << false << int(LoginReply::Kind::LoginError);
    QTest::newRow("no result") << QByteArray() << true << int(LoginReply::Kind::LoginError);
}

void tst_LoginWorker::classify()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, isNull);
    QFETCH(int, kind);
    QCOMPARE(int(LoginReply::classify(isNull ? nullptr : reply.constData())), kind);
}

void tst_LoginWorker::outcomes_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: the peer stays silent
    QTest::addColumn<QString>("message"); // empty: none shown
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QByteArray>("buffer");

    const QString callFailed = fixedText(Strings::LoginCallFailed);
    const QString rejected = fixedText(Strings::LoginRejected);
    const QString loginError = fixedText(Strings::LoginError);
    const QString versionError = fixedText(Strings::VersionError);
    const QByteArray untouched = FakeDialog::untouched();

    QTest::newRow("portal address")
        << loginResultReply("http://portal.example.com/home?id=7&amp;ver=1&amp;t=9") << QString()
        << true << zeroFilled("http://portal.example.com/home?id=7&ver=430&t=9");
    QTest::newRow("ver in host and path")
        << loginResultReply("http://server.example.com/driver?ver=12") << QString() << true
        << zeroFilled("http://server.example.com/driver?ver=430");
    QTest::newRow("just h") << loginResultReply("h") << loginError << false << untouched;
    QTest::newRow("scheme merely begins with h")
        << loginResultReply("hxxp://portal.example.com/?ver=1") << loginError << false << untouched;
    QTest::newRow("scheme in capitals")
        << loginResultReply("HTTP://portal.example.com/?ver=1") << QString() << true
        << zeroFilled("HTTP://portal.example.com/?ver=430");
    // The browser side reads the buffer as GBK.
    QTest::newRow("Chinese account in the address")
        << loginResultReply(
               "http://portal.example.com/home?user=\xE5\xBC\xA0\xE4\xB8\x89&amp;ver=1")
        << QString() << true
        << zeroFilled("http://portal.example.com/home?user=\xD5\xC5\xC8\xFD&ver=430");
    QTest::newRow("no ver parameter")
        << loginResultReply("http://portal.example.com/version/") << versionError << false
        << zeroFilled("http://portal.example.com/version/");
    // Replies are XML text: "&" in an address travels as "&amp;".
    const QByteArray longAddress =
        "http://portal.example.com/?ver=1234&pad=" + QByteArray(600, 'a');
    QTest::newRow("cut to 499 bytes, then rewritten")
        << loginResultReply(QByteArray(longAddress).replace("&", "&amp;")) << QString() << true
        << zeroFilled(longAddress.left(499).replace("ver=1234", "ver=430"));
    const QByteArray tooLong = "http://portal.example.com/?pad=" + QByteArray(462, 'a') + "&ver=1";
    QTest::newRow("rewrite would not fit")
        << loginResultReply(QByteArray(tooLong).replace("&", "&amp;")) << versionError << false
        << zeroFilled(tooLong);
    QTest::newRow("0") << loginResultReply("0") << rejected << false << untouched;
    QTest::newRow("0 and more") << loginResultReply("0http://x/?ver=1") << rejected << false
                                << untouched;
    QTest::newRow("other digit") << loginResultReply("2") << loginError << false << untouched;
    QTest::newRow("leading space")
        << loginResultReply(" http://x/?ver=1") << loginError << false << untouched;
    QTest::newRow("empty result") << loginResultReply("") << loginError << false << untouched;
    QTest::newRow("no result") << soap12Reply(loginResponse("")) << loginError << false
                               << untouched;
    QTest::newRow("nil result") << soap12Reply(
        loginResponse("<CheckUserRegisterCodeResult xsi:nil=\"true\"/>"))
                                << loginError << false << untouched;

    QTest::newRow("SOAP 1.1 envelope") << httpReply(
        "HTTP/1.1 200 OK",
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            + loginResponse(
                "<CheckUserRegisterCodeResult>http://x/?ver=1</CheckUserRegisterCodeResult>")
            + "</soap:Body></soap:Envelope>")
                                       << callFailed << false << untouched;
    for (const char *code :
         { "Receiver", "Sender", "MustUnderstand", "VersionMismatch", "DataEncodingUnknown" }) {
        QTest::addRow("fault %s", code)
            << soap12Reply(QByteArray("<soap:Fault><soap:Code><soap:Value>soap:") + code
                           + "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"en\">no"
                             "</soap:Text></soap:Reason></soap:Fault>")
            << callFailed << false << untouched;
    }
    QTest::newRow("HTTP 404") << httpReply("HTTP/1.1 404 Not Found", "gone", "") << callFailed
                              << false << untouched;
    QTest::newRow("HTTP 500, SOAP 1.1 fault") << httpReply(
        "HTTP/1.1 500 Internal Server Error",
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<soap:Fault><faultcode>soap:VersionMismatch</faultcode></soap:Fault>"
        "</soap:Body></soap:Envelope>") << callFailed
                                              << false << untouched;
    QTest::newRow("error page full of terminal escapes")
        << httpReply("HTTP/1.1 503 Service Unavailable",
                     QByteArray("\x1B[2J\x1B]0;owned\x07\r\n").repeated(3000), "")
        << callFailed << false << untouched;
    QTest::newRow("negative Content-Length")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: -1\r\n\r\ngone") << callFailed
        << false << untouched;
    QTest::newRow("huge Content-Length")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 18446744073709551615\r\n\r\n")
        << callFailed << false << untouched;
    QTest::newRow("200 with HTML") << httpReply("HTTP/1.1 200 OK", "<html><body>h</body></html>",
                                                "Content-Type: text/html\r\n")
                                   << callFailed << false << untouched;
    QTest::newRow("200 with empty body")
        << httpReply("HTTP/1.1 200 OK", "") << callFailed << false << untouched;
    QTest::newRow("gzip") << httpReply("HTTP/1.1 200 OK", "\x1F\x8B", "Content-Encoding: gzip\r\n")
                          << callFailed << false << untouched;
    QTest::newRow("silent peer") << QByteArray() << callFailed << false << untouched;
}

void tst_LoginWorker::outcomes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(bool, posted);
    QFETCH(QByteArray, buffer);

    ScriptedPeer peer(reply.isEmpty() ? ScriptedPeer::silent() : ScriptedPeer::reply(reply));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, true);

    const QByteArray written = runWorker(dialog);

    QCOMPARE(record->messages, message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(record->posted, posted ? 1 : 0);
    QCOMPARE(dialog.buffer(), buffer);
    // The guard was freed as the worker's last step.
    QVERIFY(LoginSession::instance().m_inFlight.TryLock());

    QCOMPARE(!written.isEmpty(), message == fixedText(Strings::LoginCallFailed));
    QVERIFY(!written.contains("s3cr"));
    // What the service sent reaches standard error cut short, and never as terminal controls.
    QVERIFY2(written.size() < 4200, QByteArray::number(written.size()).constData());
    QVERIFY(!written.contains('\x1B') && !written.contains('\x07') && !written.contains('\r'));
}

void tst_LoginWorker::sendsTheSessionStrings()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, true);
    std::thread worker(LoginThreadProc,
                       std::make_shared<LoginAttempt>(dialog, LoginSession::instance()));
    worker.join();
    QCOMPARE(peer.requests().size(), 1);
    QVERIFY(peer.requests().first().contains(
        "<ns1:CheckUserRegisterCode><ns1:EntName></ns1:EntName>"
        "<ns1:strLoginId>\xC2\xB2\xC3\xA2\xC3\x8A\xC3\x94</ns1:strLoginId>"
        "<ns1:strPwd>s3cr&amp;t&lt;pw&gt;</ns1:strPwd></ns1:CheckUserRegisterCode>"));
}

void tst_LoginWorker::nullPortalBufferPostsWithoutStoring_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("with ver") << QByteArray("http://portal.example.com/?ver=1");
    QTest::newRow("without ver") << QByteArray("http://portal.example.com/");
}

void tst_LoginWorker::nullPortalBufferPostsWithoutStoring()
{
    QFETCH(QByteArray, address);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply(address)));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, false);
    std::thread worker(LoginThreadProc,
                       std::make_shared<LoginAttempt>(dialog, LoginSession::instance()));
    worker.join();
    QCOMPARE(record->posted, 1);
    QVERIFY(record->messages.isEmpty());
    QCOMPARE(dialog.buffer(), FakeDialog::untouched());
}

void tst_LoginWorker::guardStaysTakenWhileTheMessageIsUp()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, true, false);
    auto attempt = std::make_shared<LoginAttempt>(dialog, LoginSession::instance());
    std::thread worker(LoginThreadProc, attempt);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> l(record->mutex);
            return !record->messages.isEmpty();
        }(),
        10000);
    QVERIFY(!LoginSession::instance().m_inFlight.TryLock());
    QVERIFY(!attempt->finished());
    attempt->abandon();
    worker.join();
}

void tst_LoginWorker::overTls_data()
{
    QTest::addColumn<bool>("trusted"); // the CA file names the service's authority
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("message"); // empty: none shown
    QTest::addColumn<QByteArray>("written"); // what standard error says, in part; empty: nothing
    const QByteArray https("https://portal.example.com/home?ver=1");
    const QByteArray http("http://portal.example.com/home?ver=1");
    QTest::newRow("https address") << true << https << QString() << QByteArray();
    QTest::newRow("http address") << true << http << QString() << QByteArray("plain http://");
    QTest::newRow("certificate not trusted")
        << false << https << fixedText(Strings::LoginCallFailed)
        << QByteArray("unable to get local issuer certificate");
}

// A login over TLS: a portal address in clear still logs in, and standard error says so; a
// certificate that does not verify is a failed call with its reason on standard error.
void tst_LoginWorker::overTls()
{
    QFETCH(bool, trusted);
    QFETCH(QByteArray, address);
    QFETCH(QString, message);
    QFETCH(QByteArray, written);
    // As the program does at start: a peer that drops a TLS connection fails a write, not the test.
    std::signal(SIGPIPE, SIG_IGN);
    QTemporaryDir dir;
    const CertificateAuthority authority = CertificateAuthority::create("Quorvel tests CA");
    QFile caFile(dir.filePath(QStringLiteral("ca.pem")));
    QVERIFY(caFile.open(QIODevice::WriteOnly) && caFile.write(authority.certificatePem()) > 0);
    caFile.close();
    const CertificateAuthority::Issued server =
        authority.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply(address)));
    TlsFront front(server.certificate, server.key, peer.port());
    qputenv("QUORVEL_LOGIN_HOST", front.hostSetting());
    if (trusted)
        qputenv("QUORVEL_CA_FILE", QFile::encodeName(caFile.fileName()));
    const auto unset = qScopeGuard([] { qunsetenv("QUORVEL_CA_FILE"); });
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, true);

    const QByteArray report = runWorker(dialog);

    QCOMPARE(record->messages, message.isEmpty() ? QStringList() : QStringList { message });
    QCOMPARE(record->posted, message.isEmpty() ? 1 : 0);
    QCOMPARE(dialog.buffer(),
             message.isEmpty() ? zeroFilled(QByteArray(address).replace("ver=1", "ver=430"))
                               : FakeDialog::untouched());
    QCOMPARE(report.isEmpty(), written.isEmpty());
    QVERIFY2(report.contains(written), report.constData());
    QVERIFY(!report.contains("portal.example.com") && !report.contains("s3cr"));
    QCOMPARE(peer.connectionCount(), trusted ? 1 : 0);
}

void tst_LoginWorker::unusableSettingSendsNothing_data()
{
    QTest::addColumn<QByteArray>("host"); // %p: the listening peer's port
    QTest::addColumn<QByteArray>("caFile");
    QTest::addColumn<QByteArray>("problem");
    QTest::newRow("a path after the host")
        << QByteArray("127.0.0.1:%p/Services") << QByteArray()
        << QByteArray("QUORVEL_LOGIN_HOST: \"127.0.0.1:%p/Services\" is not a host (host, "
                      "host:port, or either after https:// or http://)");
    QTest::newRow("CA file missing for TLS")
        << QByteArray("https://127.0.0.1:%p") << QByteArray("/nonexistent/ca.pem")
        << QByteArray("QUORVEL_CA_FILE: \"/nonexistent/ca.pem\" does not exist");
}

// A setting that cannot be used is said in the message and on standard error; nothing reaches
// the service, though it listens where the setting points.
void tst_LoginWorker::unusableSettingSendsNothing()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, caFile);
    QFETCH(QByteArray, problem);
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("http://x/?ver=1")));
    const QByteArray port = QByteArray::number(peer.port());
    qputenv("QUORVEL_LOGIN_HOST", host.replace("%p", port));
    if (!caFile.isEmpty())
        qputenv("QUORVEL_CA_FILE", caFile);
    const auto unset = qScopeGuard([] { qunsetenv("QUORVEL_CA_FILE"); });
    problem.replace("%p", port);
    auto record = std::make_shared<DialogRecord>();
    FakeDialog dialog(record, true);

    const QByteArray report = runWorker(dialog);

    QCOMPARE(record->messages, QStringList { settingUnusableText(problem) });
    QCOMPARE(report, problem + '\n');
    QCOMPARE(record->posted, 0);
    QVERIFY(LoginSession::instance().m_inFlight.TryLock());
    QTest::qWait(100);
    QCOMPARE(peer.connectionCount(), 0);
}

void tst_LoginWorker::abandonDuringASilentCall()
{
    // Time-outs far beyond the test's patience: only the abandon can end the call.
    LoginServiceProxy::setTimeouts({ 60000, 60000, 60000 });
    ScriptedPeer peer(ScriptedPeer::silent());
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    auto *dialog = new FakeDialog(record, true);
    auto attempt = std::make_shared<LoginAttempt>(*dialog, LoginSession::instance());
    std::thread worker(LoginThreadProc, attempt);
    QVERIFY(peer.waitForRequests(1, 10000));

    attempt->abandon();
    delete dialog; // and its portal buffer with it
    worker.detach();
    // Within the one second a quitting program may take.
    QTRY_VERIFY_WITH_TIMEOUT(attempt->finished(), 1000);
    QVERIFY(record->messages.isEmpty());
    QCOMPARE(record->posted, 0);
    // The abandoned attempt keeps the guard; the program is ending.
    QVERIFY(!LoginSession::instance().m_inFlight.TryLock());
}

void tst_LoginWorker::abandonWhileTheMessageIsUp()
{
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    auto record = std::make_shared<DialogRecord>();
    auto *dialog = new FakeDialog(record, true, false);
    auto attempt = std::make_shared<LoginAttempt>(*dialog, LoginSession::instance());
    std::thread worker(LoginThreadProc, attempt);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            std::lock_guard<std::mutex> l(record->mutex);
            return !record->messages.isEmpty();
        }(),
        10000);

    attempt->abandon();
    delete dialog;
    worker.join();
    QVERIFY(attempt->finished());
    QCOMPARE(record->messages.size(), 1);
    QCOMPARE(record->posted, 0);
}

void tst_LoginWorker::abandonRacingTheOutcome()
{
    // The dialog goes away at every moment of a quick exchange; whatever the worker had done by
    // then, it does nothing after (the sanitizers watch the dialog's memory).
    ScriptedPeer peer(ScriptedPeer::reply(loginResultReply("http://portal.example.com/?ver=1")));
    qputenv("QUORVEL_LOGIN_HOST", peer.hostSetting());
    for (int round = 0; round < 40; ++round) {
        auto record = std::make_shared<DialogRecord>();
        auto *dialog = new FakeDialog(record, true);
        auto attempt = std::make_shared<LoginAttempt>(*dialog, LoginSession::instance());
        std::thread worker(LoginThreadProc, attempt);
        std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
        attempt->abandon();
        delete dialog;
        worker.join();
        QVERIFY(record->posted <= 1);
        LoginSession::instance().m_inFlight.Unlock();
        QVERIFY(LoginSession::instance().m_inFlight.TryLock());
    }
}

QTEST_GUILESS_MAIN(tst_LoginWorker)
#include "tst_loginworker.moc"
