#include "PortalSite.h"

#include "AccountBook.h"

#include <QFile>
#include <QList>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace {

struct Destination
{
    const char *path;
    const char *label;
};

// The site's navigation bar; also the list of its static pages.
constexpr Destination Navigation[] = {
    {"/", "首页"},
    {"/services", "客户服务"},
    {"/getpwd", "找回密码"},
    {"/contact_us", "联系客服"},
};

struct StaticPage
{
    const char *path;
    const char *fileName;
    const char *title;
};

constexpr StaticPage StaticPages[] = {
    {"/", "index.html", "首页"},
    {"/getpwd", "getpwd.html", "找回密码"},
    {"/services", "services.html", "客户服务"},
    {"/contact_us", "contact_us.html", "联系客服"},
};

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

} // namespace

PortalSite::PortalSite(const AccountBook &accounts, const QByteArray &origin)
    : m_accounts(accounts), m_origin(origin)
{
}

QByteArray PortalSite::homeAddress(const QString &user, qint64 loginTime) const
{
    // Older clients rewrite the address from the first "ver" they find, wherever it is, and drop
    // what follows; so the user name, which comes before the version, never spells "ver": its
    // 'v' goes percent-encoded like any byte outside the unreserved set.
    return m_origin + HomePath + "?user=" + user.toUtf8().toPercentEncoding(QByteArray(), "v")
        + "&ver=1&t=" + QByteArray::number(loginTime);
}

PortalSite::Page PortalSite::page(const QByteArray &target) const
{
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = mark < 0 ? target : target.left(mark);
    const QUrlQuery query(QString::fromUtf8(mark < 0 ? QByteArray() : target.mid(mark + 1)));

    if (path == HomePath)
        return homePage(query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded),
                        query.queryItemValue(QStringLiteral("ver"), QUrl::FullyDecoded));
    for (const StaticPage &page : StaticPages) {
        if (path == page.path)
            return render(200, path, QString::fromUtf8(page.title), resource(page.fileName));
    }
    return notFoundPage();
}

PortalSite::Page PortalSite::notFoundPage() const
{
    return render(404, QByteArray(), QStringLiteral("页面不存在"), resource("not_found.html"));
}

PortalSite::Page PortalSite::homePage(const QString &user, const QString &version) const
{
    if (!m_accounts.isActive(user))
        return render(403, HomePath, QStringLiteral("无法进入门户"), resource("forbidden.html"));
    const QByteArray content = fill(resource("home.html"), {
        {"user", html(user)},
        {"ver", version.isEmpty() ? QByteArray("未知") : html(version)},
    });
    return render(200, HomePath, QStringLiteral("我的门户"), content);
}

PortalSite::Page PortalSite::render(int status, const QByteArray &path, const QString &title,
                                    const QByteArray &content) const
{
    QByteArray nav;
    for (const Destination &destination : Navigation) {
        nav += QByteArray("<a href=\"") + destination.path + '"'
            + (path == destination.path ? " class=\"active\"" : "") + '>' + destination.label + "</a>";
    }
    return {status, fill(resource("layout.html"), {
                            {"title", html(title)},
                            {"style", resource("style.css")},
                            {"nav", nav},
                            {"content", content},
                        })};
}
