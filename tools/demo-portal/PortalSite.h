#pragma once

#include "PortalSessions.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class AccountBook;
class QUrlQuery;

// The portal web site: its pages in Chinese, built from the HTML templates compiled into the
// program, with their styles embedded so a page needs no other request. The public pages (the
// site's home, password recovery, help, customer service) are open to anyone; the portal's own
// pages under /portal/ ask for the session that the home page opens from the login's ticket.
class PortalSite
{
public:
    // What the site looks at in a request.
    struct Request
    {
        QByteArray method = "GET"; // only a GET spends a ticket
        QByteArray target; // path and optional query
        QByteArray cookie; // the Cookie header, if any
        QByteArray authorization; // the Authorization header, if any
    };

    struct Page
    {
        int status; // HTTP status
        QByteArray body; // UTF-8 HTML unless contentType says otherwise
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArrayList headers {}; // further header lines, "Name: value"
        QByteArray detail {}; // what the request log adds: the account, a new session
    };

    // origin: scheme, host and port that the site's own addresses start with.
    PortalSite(const AccountBook &accounts, const QByteArray &origin);

    // The portal home address that the login service hands to a user who logged in, with a
    // fresh ticket for the account.
    QByteArray homeAddress(const QString &account, qint64 loginTime);

    // The answer to a GET or HEAD request; now: seconds since the epoch.
    Page page(const Request &request, qint64 now);
    Page notFoundPage() const;

    // The target's path: what comes before its query.
    static QByteArray pathOf(const QByteArray &target);
    // The target as the request log shows it: a ticket's value is left out.
    static QByteArray loggedTarget(const QByteArray &target);

    static constexpr char HomePath[] = "/portal/home";
    static constexpr char SessionCookie[] = "corvantis_session";
    static constexpr char ArchiveRealm[] = "Corvantis archive";

private:
    Page homePage(const Request &request, const QUrlQuery &query, qint64 now);
    Page portalPage(const QByteArray &path, const PortalSessions::Session &session,
                    const Request &request) const;
    Page archivePage(const PortalSessions::Session &session, const Request &request) const;
    Page forbiddenPage() const;
    Page render(int status, const QByteArray &path, const QString &title,
                const QByteArray &content) const;

    const AccountBook &m_accounts;
    QByteArray m_origin;
    PortalSessions m_sessions;
};
