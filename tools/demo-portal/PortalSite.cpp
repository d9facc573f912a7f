#include "PortalSite.h"

#include "AccountBook.h"
#include "GbkText.h"
#include "InvoicePdf.h"
#include "RequestLog.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

struct Destination
{
    const char *path;
    const char *label;
};

// The site's navigation bar; also the list of its static pages.
constexpr Destination Navigation[] = {
    { "/", "首页" },
    { "/services", "客户服务" },
    { "/getpwd", "找回密码" },
    { "/contact_us", "联系客服" },
};

struct StaticPage
{
    const char *path;
    const char *fileName;
    const char *title;
};

constexpr StaticPage StaticPages[] = {
    { "/", "index.html", "首页" },
    { "/getpwd", "getpwd.html", "找回密码" },
    { "/services", "services.html", "客户服务" },
    { "/contact_us", "contact_us.html", "联系客服" },
};

// The portal's own pages besides its home; each asks for a session.
constexpr char HelpPath[] = "/portal/help";
constexpr char ReceiptPath[] = "/portal/receipt";
constexpr char InvoicePath[] = "/portal/invoice";
constexpr char ArchivePath[] = "/portal/archive";

constexpr StaticPage PortalPages[] = {
    { HelpPath, "help.html", "使用帮助" },
    { ReceiptPath, "receipt.html", "订阅回执" },
    { ArchivePath, "archive.html", "行业资料库" },
};

constexpr char InvoicePeriod[] = "2026-12";

QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/portal/%1").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Fields = QList<std::pair<QByteArray, QByteArray>>;

// Puts the fields' values in place of their {{name}} marks in one pass, so that a value that
// itself reads like a mark stays as it is.
QByteArray fill(const QByteArray &text, const Fields &fields)
{
    QByteArray out;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf("{{", from);
        const qsizetype close = open < 0 ? -1 : text.indexOf("}}", open + 2);
        if (close < 0)
            break;
        out += text.mid(from, open - from);
        const QByteArray name = text.mid(open + 2, close - open - 2);
        for (const auto &[key, value] : fields) {
            if (key == name) {
                out += value;
                break;
            }
        }
        from = close + 2;
    }
    return out + text.mid(from);
}

QByteArray html(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray cookieValue(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &part : header.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith(QByteArray(name + '=')))
            return pair.mid(name.size() + 1);
    }
    return {};
}

// The account and password of a Basic Authorization header, as the browser sends them: UTF-8.
bool basicCredentials(const QByteArray &header, QString *account, QString *password)
{
    const qsizetype blank = header.indexOf(' ');
    if (blank < 0 || header.left(blank).compare("Basic", Qt::CaseInsensitive) != 0)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(header.mid(blank + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = decoded ? decoded.decoded.indexOf(':') : -1;
    if (colon < 0)
        return false;
    *account = QString::fromUtf8(decoded.decoded.left(colon));
    *password = QString::fromUtf8(decoded.decoded.mid(colon + 1));
    return true;
}

QByteArray accountDetail(const QString &account)
{
    return "account=" + RequestLog::printable(account.toUtf8());
}

} // namespace

PortalSite::PortalSite(const AccountBook &accounts, const QByteArray &origin)
    : m_accounts(accounts)
    , m_origin(origin)
{
}

QByteArray PortalSite::homeAddress(const QString &account, qint64 loginTime)
{
    // Older clients rewrite the address from the first "ver" they find, wherever it is, and drop
    // what follows; so the ticket, whose hex digits never spell it, comes first.
    return m_origin + HomePath + "?ticket=" + m_sessions.issueTicket(account, loginTime)
        + "&ver=1&t=" + QByteArray::number(loginTime);
}

QByteArray PortalSite::pathOf(const QByteArray &target)
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray PortalSite::loggedTarget(const QByteArray &target)
{
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return target;
    QByteArrayList items = target.mid(mark + 1).split('&');
    for (QByteArray &item : items) {
        if (item.startsWith("ticket="))
            item = "ticket=*";
    }
    return target.left(mark + 1) + items.join('&');
}

PortalSite::Page PortalSite::page(const Request &request, qint64 now)
{
    const QByteArray path = pathOf(request.target);
    const qsizetype mark = request.target.indexOf('?');
    const QUrlQuery query(
        QString::fromUtf8(mark < 0 ? QByteArray() : request.target.mid(mark + 1)));

    if (path == HomePath)
        return homePage(request, query, now);
    for (const StaticPage &page : StaticPages) {
        if (path == page.path)
            return render(200, path, QString::fromUtf8(page.title), resource(page.fileName));
    }
    if (path != InvoicePath
        && std::none_of(std::begin(PortalPages), std::end(PortalPages),
                        [&](const StaticPage &page) { return path == page.path; }))
        return notFoundPage();
    const std::optional<PortalSessions::Session> session =
        m_sessions.find(cookieValue(request.cookie, SessionCookie), now);
    if (!session)
        return forbiddenPage();
    Page page = portalPage(path, *session, request);
    if (page.detail.isEmpty())
        page.detail = accountDetail(session->account);
    return page;
}

PortalSite::Page PortalSite::notFoundPage() const
{
    return render(404, QByteArray(), QStringLiteral("页面不存在"), resource("not_found.html"));
}

PortalSite::Page PortalSite::forbiddenPage() const
{
    return render(403, QByteArray(), QStringLiteral("无法进入门户"), resource("forbidden.html"));
}

PortalSite::Page PortalSite::homePage(const Request &request, const QUrlQuery &query, qint64 now)
{
    const QString version = query.queryItemValue(QStringLiteral("ver"), QUrl::FullyDecoded);
    const QByteArray ticket =
        query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded).toLatin1();

    // A ticket that is good opens a new session, also over an older one: it is the newer login.
    QByteArray newSession;
    if (request.method == "GET" && !ticket.isEmpty())
        newSession = m_sessions.redeem(ticket, version, now);
    const QByteArray id =
        newSession.isEmpty() ? cookieValue(request.cookie, SessionCookie) : newSession;
    const std::optional<PortalSessions::Session> session = m_sessions.find(id, now);
    if (!session || !m_accounts.isActive(session->account)) {
        Page page = forbiddenPage();
        if (!ticket.isEmpty())
            page.detail = "ticket=refused";
        return page;
    }

    const QString shownVersion = version.isEmpty() ? session->clientVersion : version;
    const QByteArray content =
        fill(resource("home.html"),
             {
                 { "user", html(session->account) },
                 { "ver", shownVersion.isEmpty() ? QByteArray("未知") : html(shownVersion) },
             });
    Page page = render(200, HomePath, QStringLiteral("我的门户"), content);
    page.detail = accountDetail(session->account);
    if (!newSession.isEmpty()) {
        // Scoped to the portal's pages, kept from the page's scripts, sent along when another
        // site merely links here, and over TLS only when the site speaks it.
        page.headers.append(QByteArray("Set-Cookie: ") + SessionCookie + '=' + newSession
                            + "; Path=/portal; HttpOnly; SameSite=Lax"
                            + (m_origin.startsWith("https://") ? "; Secure" : ""));
        page.detail += " session=new";
    }
    return page;
}

PortalSite::Page PortalSite::portalPage(const QByteArray &path,
                                        const PortalSessions::Session &session,
                                        const Request &request) const
{
    if (path == InvoicePath) {
        const QString period = QString::fromLatin1(InvoicePeriod);
        Page invoice { 200,
                       invoicePdf(QStringLiteral("Corvantis 信息服务订阅发票"),
                                  {
                                      QStringLiteral("发票号码：CV-%1-0430").arg(period),
                                      QStringLiteral("开票日期：%1-01").arg(period),
                                      QStringLiteral("购买方：%1").arg(session.account),
                                      QString(),
                                      QStringLiteral("行业资讯日报（年度订阅）      1,200.00 元"),
                                      QStringLiteral("市场行情周报（年度订阅）        980.00 元"),
                                      QStringLiteral("政策法规库（年度订阅）        1,500.00 元"),
                                      QStringLiteral("企业信用查询（年度订阅）      1,000.00 元"),
                                      QString(),
                                      QStringLiteral("合计：人民币 4,680.00 元"),
                                  }) };
        invoice.contentType = "application/pdf";
        // The plain name for clients that do not read the UTF-8 one.
        invoice.headers.append(
            "Content-Disposition: attachment; filename=\"Corvantis-invoice-"
            + QByteArray(InvoicePeriod) + ".pdf\"; filename*=UTF-8''"
            + QStringLiteral("Corvantis发票-%1.pdf").arg(period).toUtf8().toPercentEncoding());
        return invoice;
    }
    if (path == ArchivePath)
        return archivePage(session, request);
    for (const StaticPage &page : PortalPages) {
        if (path == page.path) {
            const QByteArray content =
                fill(resource(page.fileName),
                     {
                         { "user", html(session.account) },
                         { "ver",
                           session.clientVersion.isEmpty() ? QByteArray("未知")
                                                           : html(session.clientVersion) },
                     });
            return render(200, path, QString::fromUtf8(page.title), content);
        }
    }
    return notFoundPage();
}

PortalSite::Page PortalSite::archivePage(const PortalSessions::Session &session,
                                         const Request &request) const
{
    // The archive asks the subscriber to sign in again, with the account of the session.
    QString account;
    QString password;
    if (basicCredentials(request.authorization, &account, &password) && account == session.account
        && m_accounts.admits(GbkText::fromUnicode(account), GbkText::fromUnicode(password))) {
        const QByteArray content =
            fill(resource("archive.html"), { { "user", html(session.account) } });
        return render(200, ArchivePath, QStringLiteral("行业资料库"), content);
    }
    Page refused =
        render(401, ArchivePath, QStringLiteral("需要验证身份"), resource("archive_refused.html"));
    refused.headers.append(QByteArray("WWW-Authenticate: Basic realm=\"") + ArchiveRealm
                           + "\", charset=\"UTF-8\"");
    refused.detail = accountDetail(session.account)
        + (request.authorization.isEmpty() ? " sign-in=asked" : " sign-in=refused");
    return refused;
}

PortalSite::Page PortalSite::render(int status, const QByteArray &path, const QString &title,
                                    const QByteArray &content) const
{
    QByteArray nav;
    for (const Destination &destination : Navigation) {
        nav += QByteArray("<a href=\"") + destination.path + '"'
            + (path == destination.path ? " class=\"active\"" : "") + '>' + destination.label
            + "</a>";
    }
    return { status,
             fill(resource("layout.html"),
                  {
                      { "title", html(title) },
                      { "style", resource("style.css") },
                      { "nav", nav },
                      { "content", content },
                  }) };
}
