#pragma once

#include <QByteArray>
#include <QString>

class AccountBook;

// The portal web site: its pages in Chinese, built from the HTML templates compiled into the
// program, with their styles embedded so a page needs no other request.
class PortalSite
{
public:
    struct Page
    {
        int status;      // HTTP status
        QByteArray html; // UTF-8
    };

    // origin: scheme, host and port that the site's own addresses start with.
    PortalSite(const AccountBook &accounts, const QByteArray &origin);

    // The portal home address that the login service hands to a user who logged in.
    QByteArray homeAddress(const QString &user, qint64 loginTime) const;

    // The page for a GET request target (path and optional query).
    Page page(const QByteArray &target) const;
    Page notFoundPage() const;

    static constexpr char HomePath[] = "/portal/home";

private:
    Page homePage(const QString &user, const QString &version) const;
    Page render(int status, const QByteArray &path, const QString &title, const QByteArray &content) const;

    const AccountBook &m_accounts;
    QByteArray m_origin;
};
