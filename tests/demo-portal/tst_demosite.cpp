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

} // namespace

class TestDemoSite : public QObject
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

    void pages_data();
    void pages();
    void requestTextIsEscaped_data();
    void requestTextIsEscaped();
    void pagesNeedNoOtherRequest();

private:
    AccountBook m_accounts;
};

void TestDemoSite::initTestCase()
{
    const QByteArray text = "# fixture\n"
                            "demo active " + AccountBook::hashPassword("demo1234") + "\n"
                            "lapsed lapsed " + AccountBook::hashPassword("lapsed1234") + "\n"
                            "oliver active " + AccountBook::hashPassword("oliver1") + "\n"
                            + QStringLiteral("测试员").toUtf8() + " active " + AccountBook::hashPassword(ChinesePassword) + "\n";
    QString error;
    QVERIFY2(m_accounts.parse(text, &error), qPrintable(error));
    QCOMPARE(m_accounts.size(), 4);
}

void TestDemoSite::rejectsBadAccountFiles_data()
{
    const QByteArray hash = AccountBook::hashPassword("x");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("two fields") << QByteArray("demo active\n") << "1: expected: name state password-hash";
    QTest::newRow("four fields") << QByteArray("\ndemo active " + hash + " extra\n") << "2: expected: name state password-hash";
    QTest::newRow("unknown state") << QByteArray("demo closed " + hash) << "1: state must be active or lapsed";
    QTest::newRow("password in clear") << QByteArray("demo active demo1234")
                                       << "1: not a password hash (make one with --hash-password)";
    for (const int cut : {1, 5, 20})
        QTest::addRow("hash cut by %d", cut) << QByteArray("demo active " + hash.left(hash.size() - cut))
                                             << "1: not a password hash (make one with --hash-password)";
    QTest::newRow("listed twice") << QByteArray("demo active " + hash + "\ndemo lapsed " + hash)
                                  << "2: account demo is listed twice";
}

void TestDemoSite::rejectsBadAccountFiles()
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

void TestDemoSite::acceptsCommentsBlankLinesAndCrLf()
{
    AccountBook book;
    QString error;
    QVERIFY(book.parse("# accounts\r\n\r\n  \t\r\ndemo\tactive\t" + AccountBook::hashPassword("pw") + "  # the demo\r\n", &error));
    QCOMPARE(book.size(), 1);
    QVERIFY(book.admits("demo", "pw"));
}

void TestDemoSite::admits_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("active, right password") << QByteArray("demo") << QByteArray("demo1234") << true;
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("demo1235") << false;
    QTest::newRow("password prefix") << QByteArray("demo") << QByteArray("demo123") << false;
    QTest::newRow("empty password") << QByteArray("demo") << QByteArray() << false;
    QTest::newRow("names are case-sensitive") << QByteArray("Demo") << QByteArray("demo1234") << false;
    QTest::newRow("lapsed, right password") << QByteArray("lapsed") << QByteArray("lapsed1234") << false;
    QTest::newRow("unknown account") << QByteArray("nobody") << QByteArray("demo1234") << false;
    QTest::newRow("GBK account and password") << ChineseAccount << ChinesePassword << true;
    QTest::newRow("UTF-8 instead of GBK") << QStringLiteral("测试员").toUtf8() << ChinesePassword << false;
    QTest::newRow("password as UTF-8") << ChineseAccount << QStringLiteral("密码430").toUtf8() << false;
}

void TestDemoSite::admits()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(bool, admitted);
    QCOMPARE(m_accounts.admits(account, password), admitted);
}

void TestDemoSite::hashesAreSaltedAndHoldNoPassword()
{
    const QByteArray first = AccountBook::hashPassword("demo1234");
    const QByteArray second = AccountBook::hashPassword("demo1234");
    QVERIFY(first.startsWith("$argon2id$"));
    QVERIFY(first != second);
    QVERIFY(!first.contains("demo1234"));
}

void TestDemoSite::shippedAccountsMatchTheReadme()
{
    AccountBook shipped;
    QString error;
    const QString file = QDir(qEnvironmentVariable("QUORVEL_BIN_DIR")).filePath("quorvel-demo-portal.accounts");
    QVERIFY2(shipped.load(file, &error), qPrintable(error));
    QVERIFY(shipped.admits("demo", "demo1234"));
    QVERIFY(!shipped.admits("lapsed", "lapsed1234"));
    QVERIFY(!shipped.isActive(QStringLiteral("lapsed")));
}

void TestDemoSite::loginReply_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("hasAccount");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("good") << QByteArray("demo") << QByteArray("demo1234") << true << true
                          << QByteArray(Origin + "/portal/home?user=demo&ver=1&t=1766380000");
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("x") << true << true << QByteArray("0");
    QTest::newRow("lapsed") << QByteArray("lapsed") << QByteArray("lapsed1234") << true << true << QByteArray("0");
    QTest::newRow("no account element") << QByteArray() << QByteArray("demo1234") << false << true << QByteArray("0");
    QTest::newRow("no password element") << QByteArray("demo") << QByteArray() << true << false << QByteArray("0");
    QTest::newRow("Chinese account") << ChineseAccount << ChinesePassword << true << true
                                     << QByteArray(Origin + "/portal/home?user=%E6%B5%8B%E8%AF%95%E5%91%98&ver=1&t=1766380000");
}

void TestDemoSite::loginReply()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(bool, hasAccount);
    QFETCH(bool, hasPassword);
    QFETCH(QByteArray, reply);
    const PortalSite site(m_accounts, Origin);
    QCOMPARE(::loginReply(m_accounts, site, hasAccount ? account.constData() : nullptr,
                          hasPassword ? password.constData() : nullptr, 1766380000),
             reply);
}

void TestDemoSite::homeAddressSurvivesTheClientRewrite_data()
{
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << QStringLiteral("demo");
    QTest::newRow("name that spells ver") << QStringLiteral("oliver");
    QTest::newRow("Chinese") << QStringLiteral("测试员");
}

void TestDemoSite::homeAddressSurvivesTheClientRewrite()
{
    QFETCH(QString, user);
    const PortalSite site(m_accounts, Origin);
    const QByteArray address = site.homeAddress(user, 1766380000);
    QVERIFY(address.startsWith(Origin + "/portal/home?user="));
    QCOMPARE(address.indexOf("ver"), address.indexOf("&ver=1&") + 1);

    const QByteArray opened = clientRewrite(address);
    const QUrlQuery query(QUrl::fromEncoded(opened));
    QCOMPARE(query.queryItemValue("user", QUrl::FullyDecoded), user);
    QCOMPARE(query.queryItemValue("ver"), QStringLiteral("430"));

    const PortalSite::Page page = site.page(targetOf(opened));
    QCOMPARE(page.status, 200);
    QVERIFY(page.html.contains("<span class=\"version\" id=\"client-version\">430</span>"));
    QVERIFY(page.html.contains("<span id=\"user\">" + user.toUtf8() + "</span>"));
}

void TestDemoSite::pages_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("site home") << QByteArray("/") << 200 << QStringLiteral("请使用 Corvantis 客户端登录门户");
    QTest::newRow("forgot password") << QByteArray("/getpwd") << 200 << QStringLiteral("<h1>找回密码</h1>");
    QTest::newRow("cannot log in") << QByteArray("/services") << 200 << QStringLiteral("<h1>客户服务 · 无法登录</h1>");
    QTest::newRow("customer service") << QByteArray("/contact_us") << 200 << QStringLiteral("<h1>联系客服</h1>");
    QTest::newRow("query on a static page") << QByteArray("/contact_us?from=client") << 200 << QStringLiteral("<h1>联系客服</h1>");
    QTest::newRow("portal home") << QByteArray("/portal/home?user=demo&ver=430") << 200
                                 << QStringLiteral("id=\"client-version\">430<");
    QTest::newRow("portal home, version as asked") << QByteArray("/portal/home?user=demo&ver=1&t=9") << 200
                                                   << QStringLiteral("id=\"client-version\">1<");
    QTest::newRow("portal home, no version") << QByteArray("/portal/home?user=demo") << 200
                                             << QStringLiteral("id=\"client-version\">未知<");
    QTest::newRow("percent-encoded user") << QByteArray("/portal/home?user=oli%76er&ver=430") << 200
                                          << QStringLiteral("<span id=\"user\">oliver</span>");
    QTest::newRow("lapsed account") << QByteArray("/portal/home?user=lapsed&ver=430") << 403 << QStringLiteral("无法进入门户");
    QTest::newRow("unknown account") << QByteArray("/portal/home?user=nobody&ver=430") << 403 << QStringLiteral("无法进入门户");
    QTest::newRow("no account") << QByteArray("/portal/home?ver=430") << 403 << QStringLiteral("无法进入门户");
    QTest::newRow("unknown path") << QByteArray("/nope") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("trailing slash") << QByteArray("/getpwd/") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("service address") << QByteArray("/Services/CheckUserLogin.asmx") << 404 << QStringLiteral("页面不存在");
    QTest::newRow("path climbing") << QByteArray("/../etc/passwd") << 404 << QStringLiteral("页面不存在");
}

void TestDemoSite::pages()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, text);
    const PortalSite::Page page = PortalSite(m_accounts, Origin).page(target);
    QCOMPARE(page.status, status);
    QVERIFY2(page.html.contains(text.toUtf8()), page.html.constData());
    QVERIFY(page.html.startsWith("<!DOCTYPE html>"));
    QVERIFY(page.html.contains("<meta charset=\"utf-8\">"));
    QVERIFY(!page.html.contains("{{"));
}

void TestDemoSite::requestTextIsEscaped_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("markup in the version") << QByteArray("/portal/home?user=demo&ver=%3Cscript%3Ealert(1)%3C/script%3E")
                                           << QByteArray(">&lt;script&gt;alert(1)&lt;/script&gt;<");
    QTest::newRow("quote in the version") << QByteArray("/portal/home?user=demo&ver=%22onmouseover=%22x")
                                          << QByteArray(">&quot;onmouseover=&quot;x<");
    QTest::newRow("template mark in the version") << QByteArray("/portal/home?user=demo&ver={{style}}")
                                                  << QByteArray(">{{style}}<");
}

void TestDemoSite::requestTextIsEscaped()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, shown);
    const PortalSite::Page page = PortalSite(m_accounts, Origin).page(target);
    QCOMPARE(page.status, 200);
    QVERIFY2(page.html.contains(shown), page.html.constData());
    QVERIFY(!page.html.contains("<script"));
    QCOMPARE(page.html.count("<style>"), 1);
}

void TestDemoSite::pagesNeedNoOtherRequest()
{
    const PortalSite site(m_accounts, Origin);
    for (const QByteArray target : {"/", "/getpwd", "/services", "/contact_us", "/portal/home?user=demo&ver=430", "/x"}) {
        const QByteArray html = site.page(target).html;
        QVERIFY2(!html.contains("http:") && !html.contains("https:") && !html.contains("src="), target.constData());
        QVERIFY2(!html.contains("rel=\"stylesheet\""), target.constData());
        QVERIFY2(html.contains("<style>\n* { box-sizing"), target.constData());
    }
}

QTEST_GUILESS_MAIN(TestDemoSite)
#include "tst_demosite.moc"
