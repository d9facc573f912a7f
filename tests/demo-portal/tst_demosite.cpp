// The demo portal's accounts, pages and login answers, without the network.
#include "AccountBook.h"
#include "GbkText.h"
#include "LoginReply.h"
#include "PortalSite.h"

#include <QDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

const QByteArray Origin = "http://127.0.0.1:8430";
const QByteArray ChineseAccount = GbkText::fromUnicode(QStringLiteral("测试员"));
const QByteArray ChinesePassword = GbkText::fromUnicode(QStringLiteral("密码430"));

// What the client does to the address before it opens it: from the first "ver", the digits
// 430 four bytes on, and the rest cut off.
QByteArray clientRewrite(QByteArray address)
{
    const qsizetype at = address.indexOf("ver");
    if (at >= 0)
        address = address.left(at + 4) + "430";
    return address;
}

QByteArray targetOf(const QByteArray &address)
{
    return address.mid(address.indexOf('/', QByteArray("http://").size()));
}

constexpr qint64 LoginTime = 1766380000;

QByteArray ticketOf(const QByteArray &address)
{
    return QUrlQuery(QUrl::fromEncoded(address))
        .queryItemValue(QStringLiteral("ticket"))
        .toLatin1();
}

// The Cookie header a browser sends back for the page's session cookie.
QByteArray sessionCookieOf(const PortalSite::Page &page)
{
    const QByteArray setCookie = QByteArray("Set-Cookie: ") + PortalSite::SessionCookie + '=';
    for (const QByteArray &header : page.headers) {
        if (header.startsWith(setCookie))
            return header.mid(qstrlen("Set-Cookie: ")).split(';').first();
    }
    return {};
}

// Logs in as the client does and opens the home page: the Cookie header that the session gives.
QByteArray openSession(PortalSite &site, const QString &account, const QByteArray &version = "430")
{
    const QByteArray ticket = ticketOf(site.homeAddress(account, LoginTime));
    return sessionCookieOf(site.page(
        { "GET", "/portal/home?ticket=" + ticket + "&ver=" + version, {}, {} }, LoginTime + 1));
}

QByteArray basic(const QString &account, const QString &password)
{
    return "Basic " + (account + u':' + password).toUtf8().toBase64();
}

} // namespace

class tst_DemoSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rejectsBadAccountFiles_data();
    void rejectsBadAccountFiles();
    void acceptsCommentsBlankLinesAndCrLf();
    void admits_data();
    void admits();
    void hashesAreSaltedAndHoldNoPassword();
    void shippedAccountsMatchTheReadme();

    void loginReply_data();
    void loginReply();
    void homeAddressSurvivesTheClientRewrite_data();
    void homeAddressSurvivesTheClientRewrite();

    void ticketIsGoodOnceAndBriefly_data();
    void ticketIsGoodOnceAndBriefly();
    void sessionsExpireAndAreNotGuessed();
    void homePageOpensTheSession();
    void homePageNeedsATicketOrASession_data();
    void homePageNeedsATicketOrASession();
    void headDoesNotSpendATicket();
    void logLeavesTheTicketOut_data();
    void logLeavesTheTicketOut();

    void pages_data();
    void pages();
    void portalPagesNeedTheSession_data();
    void portalPagesNeedTheSession();
    void invoiceIsAPdfToSave();
    void archiveAsksForTheAccountsPassword_data();
    void archiveAsksForTheAccountsPassword();
    void requestTextIsEscaped_data();
    void requestTextIsEscaped();
    void pagesNeedNoOtherRequest();

private:
    AccountBook m_accounts;
};

void tst_DemoSite::initTestCase()
{
    const QByteArray text = "# fixture\n"
                            "demo active "
        + AccountBook::hashPassword("demo1234")
        + "\n"
          "lapsed lapsed "
        + AccountBook::hashPassword("lapsed1234")
        + "\n"
          "oliver active "
        + AccountBook::hashPassword("oliver1") + "\n" + QStringLiteral("测试员").toUtf8()
        + " active " + AccountBook::hashPassword(ChinesePassword) + "\n";
    QString error;
    QVERIFY2(m_accounts.parse(text, &error), qPrintable(error));
    QCOMPARE(m_accounts.size(), 4);
}

void tst_DemoSite::rejectsBadAccountFiles_data()
{
    const QByteArray hash = AccountBook::hashPassword("x");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("two fields") << QByteArray("demo active\n")
                                << "1: expected: name state password-hash";
    QTest::newRow("four fields") << QByteArray("\ndemo active " + hash + " extra\n")
                                 << "2: expected: name state password-hash";
    QTest::newRow("unknown state")
        << QByteArray("demo closed " + hash) << "1: state must be active or lapsed";
    QTest::newRow("password in clear") << QByteArray("demo active demo1234")
                                       << "1: not a password hash (make one with --hash-password)";
    for (const int cut : { 1, 5, 20 })
        QTest::addRow("hash cut by %d", cut)
            << QByteArray("demo active " + hash.left(hash.size() - cut))
            << "1: not a password hash (make one with --hash-password)";
    QTest::newRow("listed twice") << QByteArray("demo active " + hash + "\ndemo lapsed " + hash)
                                  << "2: account demo is listed twice";
}

void tst_DemoSite::rejectsBadAccountFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    AccountBook book;
    QString why;
    QVERIFY(book.parse("demo active " + AccountBook::hashPassword("x"), &why));
    QVERIFY(!book.parse(text, &why));
    QCOMPARE(why, error);
    QCOMPARE(book.size(), 0); // nothing of a bad file, nor of the one before, is kept
}

void tst_DemoSite::acceptsCommentsBlankLinesAndCrLf()
{
    AccountBook book;
    QString error;
    QVERIFY(book.parse("# accounts\r\n\r\n  \t\r\ndemo\tactive\t" + AccountBook::hashPassword("pw")
                           + "  # the demo\r\n",
                       &error));
    QCOMPARE(book.size(), 1);
    QVERIFY(book.admits("demo", "pw"));
}

void tst_DemoSite::admits_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("active, right password") << QByteArray("demo") << QByteArray("demo1234") << true;
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("demo1235") << false;
    QTest::newRow("password prefix") << QByteArray("demo") << QByteArray("demo123") << false;
    QTest::newRow("empty password") << QByteArray("demo") << QByteArray() << false;
    QTest::newRow("names are case-sensitive")
        << QByteArray("Demo") << QByteArray("demo1234") << false;
    QTest::newRow("lapsed, right password")
        << QByteArray("lapsed") << QByteArray("lapsed1234") << false;
    QTest::newRow("unknown account") << QByteArray("nobody") << QByteArray("demo1234") << false;
    QTest::newRow("GBK account and password") << ChineseAccount << ChinesePassword << true;
    QTest::newRow("UTF-8 instead of GBK")
        << QStringLiteral("测试员").toUtf8() << ChinesePassword << false;
    QTest::newRow("password as UTF-8")
        << ChineseAccount << QStringLiteral("密码430").toUtf8() << false;
}

void tst_DemoSite::admits()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(bool, admitted);
    QCOMPARE(m_accounts.admits(account, password), admitted);
}

void tst_DemoSite::hashesAreSaltedAndHoldNoPassword()
{
    const QByteArray first = AccountBook::hashPassword("demo1234");
    const QByteArray second = AccountBook::hashPassword("demo1234");
    QVERIFY(first.startsWith("$argon2id$"));
    QVERIFY(first != second);
    QVERIFY(!first.contains("demo1234"));
}

void tst_DemoSite::shippedAccountsMatchTheReadme()
{
    AccountBook shipped;
    QString error;
    const QString file = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR"))
                             .filePath(QStringLiteral("quorvel-demo-portal.accounts"));
    QVERIFY2(shipped.load(file, &error), qPrintable(error));
    QVERIFY(shipped.admits("demo", "demo1234"));
    QVERIFY(!shipped.admits("lapsed", "lapsed1234"));
    QVERIFY(!shipped.isActive(QStringLiteral("lapsed")));
}

void tst_DemoSite::loginReply_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("hasAccount");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<QString>("user"); // empty: refused
    QTest::newRow("good") << QByteArray("demo") << QByteArray("demo1234") << true << true
                          << QStringLiteral("demo");
    QTest::newRow("wrong password")
        << QByteArray("demo") << QByteArray("x") << true << true << QString();
    QTest::newRow("lapsed") << QByteArray("lapsed") << QByteArray("lapsed1234") << true << true
                            << QString();
    QTest::newRow("no account element")
        << QByteArray() << QByteArray("demo1234") << false << true << QString();
    QTest::newRow("no password element")
        << QByteArray("demo") << QByteArray() << true << false << QString();
    QTest::newRow("Chinese account")
        << ChineseAccount << ChinesePassword << true << true << QStringLiteral("测试员");
}

void tst_DemoSite::loginReply()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(bool, hasAccount);
    QFETCH(bool, hasPassword);
    QFETCH(QString, user);
    PortalSite site(m_accounts, Origin);
    const QByteArray reply =
        ::loginReply(m_accounts, site, hasAccount ? account.constData() : nullptr,
                     hasPassword ? password.constData() : nullptr, LoginTime);
    if (user.isEmpty()) {
        QCOMPARE(reply, QByteArray("0"));
        return;
    }
    const QRegularExpression address(
        QLatin1Char('^') + QRegularExpression::escape(QString::fromLatin1(Origin))
        + QLatin1String("/portal/home\\?ticket=[0-9a-f]{32}&ver=1&t=1766380000$"));
    QVERIFY2(address.match(QString::fromLatin1(reply)).hasMatch(), reply.constData());
    // The ticket is the account's: it opens the account's own portal.
    const PortalSite::Page page = site.page({ "GET", targetOf(reply), {}, {} }, LoginTime);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(QByteArray("<span id=\"user\">" + user.toUtf8() + "</span>")));
}

void tst_DemoSite::homeAddressSurvivesTheClientRewrite_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << QStringLiteral("demo");
    QTest::newRow("name that spells ver") << QStringLiteral("oliver");
    QTest::newRow("Chinese") << QStringLiteral("测试员");
}

void tst_DemoSite::homeAddressSurvivesTheClientRewrite()
{
    QFETCH(QString, user);
    PortalSite site(m_accounts, Origin);
    for (int i = 0; i < 20; ++i) { // tickets are random: none may spell "ver" before the version
        const QByteArray address = site.homeAddress(user, LoginTime);
        QCOMPARE(address.indexOf("ver"), address.indexOf("&ver=1&") + 1);
    }
    const QByteArray opened = clientRewrite(site.homeAddress(user, LoginTime));
    QCOMPARE(QUrlQuery(QUrl::fromEncoded(opened)).queryItemValue(QStringLiteral("ver")),
             QStringLiteral("430"));

    const PortalSite::Page page = site.page({ "GET", targetOf(opened), {}, {} }, LoginTime + 5);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("<span class=\"version\" id=\"client-version\">430</span>"));
    QVERIFY(page.body.contains(QByteArray("<span id=\"user\">" + user.toUtf8() + "</span>")));
}

void tst_DemoSite::ticketIsGoodOnceAndBriefly_data()
{
    QTest::addColumn<qint64>("after"); // seconds from the login to the first redemption
    QTest::addColumn<bool>("good");
    QTest::newRow("at once") << qint64(0) << true;
    QTest::newRow("last second") << PortalSessions::TicketLifetime - 1 << true;
    QTest::newRow("expired") << PortalSessions::TicketLifetime << false;
    QTest::newRow("long after") << qint64(86400) << false;
}

void tst_DemoSite::ticketIsGoodOnceAndBriefly()
{
    QFETCH(qint64, after);
    QFETCH(bool, good);
    PortalSessions sessions;
    const QByteArray ticket = sessions.issueTicket(QStringLiteral("demo"), LoginTime);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                .match(QString::fromLatin1(ticket))
                .hasMatch());
    QVERIFY(sessions.issueTicket(QStringLiteral("demo"), LoginTime) != ticket);

    const QByteArray id = sessions.redeem(ticket, QStringLiteral("430"), LoginTime + after);
    QCOMPARE(!id.isEmpty(), good);
    // Spent, whether it was good or not.
    QVERIFY(sessions.redeem(ticket, QStringLiteral("430"), LoginTime).isEmpty());
    QVERIFY(sessions.redeem("0123456789abcdef0123456789abcdef", QStringLiteral("430"), LoginTime)
                .isEmpty());
    QVERIFY(sessions.redeem(QByteArray(), QStringLiteral("430"), LoginTime).isEmpty());
    if (good) {
        const std::optional<PortalSessions::Session> session = sessions.find(id, LoginTime + after);
        QVERIFY(session);
        QCOMPARE(session->account, QStringLiteral("demo"));
        QCOMPARE(session->clientVersion, QStringLiteral("430"));
    }
}

void tst_DemoSite::sessionsExpireAndAreNotGuessed()
{
    PortalSessions sessions;
    const QByteArray first =
        sessions.redeem(sessions.issueTicket(QStringLiteral("demo"), LoginTime), {}, LoginTime);
    const QByteArray second =
        sessions.redeem(sessions.issueTicket(QStringLiteral("demo"), LoginTime), {}, LoginTime);
    QCOMPARE(first.size(), 64);
    QVERIFY(first != second);
    QVERIFY(sessions.find(first, LoginTime + PortalSessions::SessionLifetime - 1));
    QVERIFY(!sessions.find(first, LoginTime + PortalSessions::SessionLifetime));
    QVERIFY(!sessions.find(first.left(63), LoginTime));
    QVERIFY(!sessions.find(QByteArray(), LoginTime));
    // Expired ones are dropped as new logins come: an old id stays dead.
    sessions.issueTicket(QStringLiteral("demo"), LoginTime + PortalSessions::SessionLifetime);
    QVERIFY(!sessions.find(second, LoginTime));
}

void tst_DemoSite::homePageOpensTheSession()
{
    PortalSite site(m_accounts, Origin);
    const QByteArray ticket = ticketOf(site.homeAddress(QStringLiteral("demo"), LoginTime));
    const QByteArray home = "/portal/home?ticket=" + ticket + "&ver=430";
    const PortalSite::Page first = site.page({ "GET", home, {}, {} }, LoginTime + 1);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.detail, QByteArray("account=demo session=new"));
    QCOMPARE(first.headers.size(), 1);
    const QRegularExpression cookie(QStringLiteral(
        "^Set-Cookie: corvantis_session=[0-9a-f]{64}; Path=/portal; HttpOnly; SameSite=Lax$"));
    QVERIFY2(cookie.match(QString::fromLatin1(first.headers.first())).hasMatch(),
             first.headers.first().constData());
    const QByteArray session = sessionCookieOf(first);

    // The same address again (a reload, Ctrl+N) is served from the session, with no new cookie.
    const PortalSite::Page again =
        site.page({ "GET", home, "theme=dark; " + session, {} }, LoginTime + 60);
    QCOMPARE(again.status, 200);
    QVERIFY(again.headers.isEmpty());
    QCOMPARE(again.detail, QByteArray("account=demo"));
    // Without the version in the address, the home page shows the one the session began with.
    const PortalSite::Page plain =
        site.page({ "GET", "/portal/home", session, {} }, LoginTime + 60);
    QCOMPARE(plain.status, 200);
    QVERIFY(plain.body.contains("id=\"client-version\">430<"));
    // A site on TLS keeps its cookie to TLS.
    PortalSite secure(m_accounts, "https://127.0.0.1:8430");
    const QByteArray secureTicket = ticketOf(secure.homeAddress(QStringLiteral("demo"), LoginTime));
    const PortalSite::Page overTls =
        secure.page({ "GET", "/portal/home?ticket=" + secureTicket, {}, {} }, LoginTime + 1);
    QVERIFY2(overTls.headers.first().endsWith("; HttpOnly; SameSite=Lax; Secure"),
             overTls.headers.first().constData());
    // A newer login replaces an older session.
    const QByteArray newer = ticketOf(site.homeAddress(QStringLiteral("测试员"), LoginTime + 60));
    const PortalSite::Page replaced = site.page(
        { "GET", "/portal/home?ticket=" + newer + "&ver=430", session, {} }, LoginTime + 61);
    QCOMPARE(replaced.status, 200);
    QVERIFY(replaced.body.contains(QStringLiteral("<span id=\"user\">测试员</span>").toUtf8()));
    QVERIFY(sessionCookieOf(replaced) != session);
}

void tst_DemoSite::homePageNeedsATicketOrASession_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("cookie");
    QTest::addColumn<QByteArray>("detail");
    QTest::newRow("the account's name alone")
        << QByteArray("/portal/home?user=demo&ver=430") << QByteArray() << QByteArray();
    QTest::newRow("made-up ticket")
        << QByteArray("/portal/home?ticket=0123456789abcdef0123456789abcdef&ver=430")
        << QByteArray() << QByteArray("ticket=refused");
    QTest::newRow("made-up session")
        << QByteArray("/portal/home?ver=430")
        << QByteArray("corvantis_session=" + QByteArray(64, 'a')) << QByteArray();
    QTest::newRow("cookie of another name")
        << QByteArray("/portal/home") << QByteArray("session=x") << QByteArray();
}

void tst_DemoSite::homePageNeedsATicketOrASession()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, cookie);
    QFETCH(QByteArray, detail);
    PortalSite site(m_accounts, Origin);
    openSession(site, QStringLiteral("demo")); // someone else's session exists
    const PortalSite::Page page = site.page({ "GET", target, cookie, {} }, LoginTime + 2);
    QCOMPARE(page.status, 403);
    QVERIFY(page.body.contains(QStringLiteral("无法进入门户").toUtf8()));
    QVERIFY(page.headers.isEmpty());
    QCOMPARE(page.detail, detail);

    // A ticket spent, or one that came too late, opens nothing either.
    const QByteArray ticket = ticketOf(site.homeAddress(QStringLiteral("demo"), LoginTime));
    QCOMPARE(site.page({ "GET", "/portal/home?ticket=" + ticket, {}, {} }, LoginTime + 1).status,
             200);
    QCOMPARE(site.page({ "GET", "/portal/home?ticket=" + ticket, {}, {} }, LoginTime + 2).status,
             403);
    const QByteArray late = ticketOf(site.homeAddress(QStringLiteral("demo"), LoginTime));
    QCOMPARE(site.page({ "GET", "/portal/home?ticket=" + late, {}, {} },
                       LoginTime + PortalSessions::TicketLifetime)
                 .status,
             403);
}

void tst_DemoSite::headDoesNotSpendATicket()
{
    // A link checker or a cautious client may look first; the ticket stays good for the GET.
    PortalSite site(m_accounts, Origin);
    const QByteArray home = "/portal/home?ticket="
        + ticketOf(site.homeAddress(QStringLiteral("demo"), LoginTime)) + "&ver=430";
    const PortalSite::Page head = site.page({ "HEAD", home, {}, {} }, LoginTime + 1);
    QCOMPARE(head.status, 403);
    QVERIFY(head.headers.isEmpty());
    QCOMPARE(site.page({ "GET", home, {}, {} }, LoginTime + 1).status, 200);
}

void tst_DemoSite::logLeavesTheTicketOut_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("home") << QByteArray("/portal/home?ticket=0123abcd&ver=430")
                          << QByteArray("/portal/home?ticket=*&ver=430");
    QTest::newRow("ticket last") << QByteArray("/portal/home?ver=430&ticket=0123")
                                 << QByteArray("/portal/home?ver=430&ticket=*");
    QTest::newRow("no ticket") << QByteArray("/portal/home?ver=430&t=9")
                               << QByteArray("/portal/home?ver=430&t=9");
    QTest::newRow("a name ending in ticket")
        << QByteArray("/x?oldticket=5") << QByteArray("/x?oldticket=5");
    QTest::newRow("no query") << QByteArray("/getpwd") << QByteArray("/getpwd");
}

void tst_DemoSite::logLeavesTheTicketOut()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, logged);
    QCOMPARE(PortalSite::loggedTarget(target), logged);
}

void tst_DemoSite::pages_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("site home") << QByteArray("/") << 200
                               << QStringLiteral("请使用 Corvantis 客户端登录门户");
    QTest::newRow("forgot password")
        << QByteArray("/getpwd") << 200 << QStringLiteral("<h1>找回密码</h1>");
    QTest::newRow("cannot log in")
        << QByteArray("/services") << 200 << QStringLiteral("<h1>客户服务 · 无法登录</h1>");
    QTest::newRow("customer service")
        << QByteArray("/contact_us") << 200 << QStringLiteral("<h1>联系客服</h1>");
    QTest::newRow("query on a static page")
        << QByteArray("/contact_us?from=client") << 200 << QStringLiteral("<h1>联系客服</h1>");
    QTest::newRow("portal home") << QByteArray("/portal/home?ver=430") << 200
                                 << QStringLiteral("id=\"client-version\">430<");
    QTest::newRow("portal home, version as asked") << QByteArray("/portal/home?ver=1&t=9") << 200
                                                   << QStringLiteral("id=\"client-version\">1<");
    QTest::newRow("help") << QByteArray("/portal/help") << 200
                          << QStringLiteral("<h1>使用帮助</h1>");
    QTest::newRow("receipt") << QByteArray("/portal/receipt") << 200
                             << QStringLiteral("<td id=\"receipt-user\">demo</td>");
    QTest::newRow("unknown path") << QByteArray("/nope") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("unknown portal path")
        << QByteArray("/portal/nope") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("trailing slash")
        << QByteArray("/getpwd/") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("service address")
        << QByteArray("/Services/CheckUserLogin.asmx") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("path climbing")
        << QByteArray("/../etc/passwd") << 404 << QStringLiteral("页面不存在");
}

void tst_DemoSite::pages()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, text);
    PortalSite site(m_accounts, Origin);
    const QByteArray session = openSession(site, QStringLiteral("demo"));
    const PortalSite::Page page = site.page({ "GET", target, session, {} }, LoginTime + 2);
    QCOMPARE(page.status, status);
    QVERIFY2(page.body.contains(text.toUtf8()), page.body.constData());
    QCOMPARE(page.contentType, QByteArray("text/html; charset=utf-8"));
    QVERIFY(page.body.startsWith("<!DOCTYPE html>"));
    QVERIFY(page.body.contains("<meta charset=\"utf-8\">"));
    QVERIFY(!page.body.contains("{{"));
}

void tst_DemoSite::portalPagesNeedTheSession_data()
{
    QTest::addColumn<QByteArray>("path");
    for (const char *path :
         { "/portal/help", "/portal/receipt", "/portal/invoice", "/portal/archive" })
        QTest::newRow(path) << QByteArray(path);
}

void tst_DemoSite::portalPagesNeedTheSession()
{
    QFETCH(QByteArray, path);
    PortalSite site(m_accounts, Origin);
    const QByteArray session = openSession(site, QStringLiteral("demo"));
    const QByteArray demoSignIn = basic(QStringLiteral("demo"), QStringLiteral("demo1234"));
    QVERIFY(site.page({ "GET", path, session, demoSignIn }, LoginTime + 2).status == 200);
    for (const QByteArray &cookie :
         { QByteArray(), QByteArray("corvantis_session="),
           QByteArray("corvantis_session=" + QByteArray(64, '0')),
           QByteArray(session).replace(PortalSite::SessionCookie, "other") }) {
        const PortalSite::Page page = site.page({ "GET", path, cookie, demoSignIn }, LoginTime + 2);
        QCOMPARE(page.status, 403);
        QVERIFY(page.body.contains(QStringLiteral("请通过 Corvantis 客户端重新登录").toUtf8()));
    }
    QCOMPARE(site.page({ "GET", path, session, demoSignIn },
                       LoginTime + PortalSessions::SessionLifetime + 1)
                 .status,
             403);
}

void tst_DemoSite::invoiceIsAPdfToSave()
{
    PortalSite site(m_accounts, Origin);
    const PortalSite::Page invoice =
        site.page({ "GET", "/portal/invoice", openSession(site, QStringLiteral("测试员")), {} },
                  LoginTime + 2);
    QCOMPARE(invoice.status, 200);
    QCOMPARE(invoice.contentType, QByteArray("application/pdf"));
    QCOMPARE(invoice.headers,
             QByteArrayList {
                 "Content-Disposition: attachment; filename=\"Corvantis-invoice-2026-12.pdf\"; "
                 "filename*=UTF-8''Corvantis%E5%8F%91%E7%A5%A8-2026-12.pdf" });
    const QByteArray pdf = invoice.body;
    QVERIFY(pdf.startsWith("%PDF-1.4\n"));
    QVERIFY(pdf.endsWith("%%EOF\n"));
    // A reader finds every object through the cross-reference table: each offset must point at
    // the object's first byte, and startxref at the table.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    const qsizetype xref = pdf.mid(startxref + 10).split('\n').first().toLongLong();
    QVERIFY(pdf.mid(xref).startsWith("xref\n0 8\n0000000000 65535 f \n"));
    const QByteArrayList entries = pdf.mid(xref + 9).split('\n').mid(1, 7);
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].size(), 19); // 20 bytes with the line end
        QVERIFY2(pdf.mid(entries[i].left(10).toLongLong())
                     .startsWith(QByteArray::number(i + 1).append(" 0 obj\n")),
                 entries[i].constData());
    }
    const qsizetype stream = pdf.indexOf("stream\n") + 7;
    const qsizetype length = pdf.mid(pdf.indexOf("/Length ") + 8).split(' ').first().toLongLong();
    QCOMPARE(pdf.mid(stream + length, 9), QByteArray("endstream"));
    // The buyer's name, in the font's UCS-2 codes: 测试员.
    QVERIFY(pdf.contains("6D4B8BD55458"));
}

void tst_DemoSite::archiveAsksForTheAccountsPassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("detail");
    QTest::newRow("not yet asked") << QStringLiteral("demo") << QByteArray() << 401
                                   << QByteArray("account=demo sign-in=asked");
    QTest::newRow("right password")
        << QStringLiteral("demo") << basic(QStringLiteral("demo"), QStringLiteral("demo1234"))
        << 200 << QByteArray("account=demo");
    QTest::newRow("scheme in other case")
        << QStringLiteral("demo")
        << basic(QStringLiteral("demo"), QStringLiteral("demo1234")).replace("Basic", "bASIC")
        << 200 << QByteArray("account=demo");
    QTest::newRow("wrong password")
        << QStringLiteral("demo") << basic(QStringLiteral("demo"), QStringLiteral("demo123")) << 401
        << QByteArray("account=demo sign-in=refused");
    QTest::newRow("another account's password")
        << QStringLiteral("demo") << basic(QStringLiteral("oliver"), QStringLiteral("oliver1"))
        << 401 << QByteArray("account=demo sign-in=refused");
    QTest::newRow("no colon") << QStringLiteral("demo")
                              << QByteArray("Basic " + QByteArray("demo").toBase64()) << 401
                              << QByteArray("account=demo sign-in=refused");
    QTest::newRow("not base64") << QStringLiteral("demo") << QByteArray("Basic ???") << 401
                                << QByteArray("account=demo sign-in=refused");
    QTest::newRow("other scheme") << QStringLiteral("demo")
                                  << QByteArray("Bearer ZGVtbzpkZW1vMTIzNA==") << 401
                                  << QByteArray("account=demo sign-in=refused");
    // The browser sends UTF-8; the accounts hold the hash of the GBK password.
    QTest::newRow("Chinese account")
        << QStringLiteral("测试员") << basic(QStringLiteral("测试员"), QStringLiteral("密码430"))
        << 200 << QByteArray("account=%E6%B5%8B%E8%AF%95%E5%91%98");
}

void tst_DemoSite::archiveAsksForTheAccountsPassword()
{
    QFETCH(QString, account);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QByteArray, detail);
    PortalSite site(m_accounts, Origin);
    const PortalSite::Page page = site.page(
        { "GET", "/portal/archive", openSession(site, account), authorization }, LoginTime + 2);
    QCOMPARE(page.status, status);
    QCOMPARE(page.detail, detail);
    if (status == 401) {
        QCOMPARE(page.headers,
                 QByteArrayList {
                     "WWW-Authenticate: Basic realm=\"Corvantis archive\", charset=\"UTF-8\"" });
        QVERIFY(page.body.contains(QStringLiteral("<h1>需要验证身份</h1>").toUtf8()));
    } else {
        QVERIFY(page.body.contains(QStringLiteral("<h1>行业资料库</h1>").toUtf8()));
    }
}

void tst_DemoSite::requestTextIsEscaped_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("markup in the version")
        << QByteArray("/portal/home?ver=%3Cscript%3Ealert(1)%3C/script%3E")
        << QByteArray(">&lt;script&gt;alert(1)&lt;/script&gt;<");
    QTest::newRow("quote in the version") << QByteArray("/portal/home?ver=%22onmouseover=%22x")
                                          << QByteArray(">&quot;onmouseover=&quot;x<");
    QTest::newRow("template mark in the version")
        << QByteArray("/portal/home?ver={{style}}") << QByteArray(">{{style}}<");
}

void tst_DemoSite::requestTextIsEscaped()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, shown);
    PortalSite site(m_accounts, Origin);
    const PortalSite::Page page =
        site.page({ "GET", target, openSession(site, QStringLiteral("demo")), {} }, LoginTime + 2);
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains(shown), page.body.constData());
    QVERIFY(!page.body.contains("<script>alert"));
    QVERIFY(!page.body.contains("\"onmouseover"));
    QCOMPARE(page.body.count("<style>"), 1);
}

void tst_DemoSite::pagesNeedNoOtherRequest()
{
    PortalSite site(m_accounts, Origin);
    const QByteArray session = openSession(site, QStringLiteral("demo"));
    for (const QByteArray target :
         { "/", "/getpwd", "/services", "/contact_us", "/portal/home?ver=430", "/portal/help",
           "/portal/receipt", "/portal/archive", "/x" }) {
        const QByteArray html =
            site.page({ "GET", target, session,
                        basic(QStringLiteral("demo"), QStringLiteral("demo1234")) },
                      LoginTime + 2)
                .body;
        QVERIFY2(!html.contains("http:") && !html.contains("https:") && !html.contains("src="),
                 target.constData());
        QVERIFY2(!html.contains("rel=\"stylesheet\""), target.constData());
        QVERIFY2(html.contains("<style>\n* { box-sizing"), target.constData());
    }
}

QTEST_GUILESS_MAIN(tst_DemoSite)
#include "tst_demosite.moc"
