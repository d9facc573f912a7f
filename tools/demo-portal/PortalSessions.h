#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The portal's sign-ins. A login hands out a one-time ticket that travels in the portal address
// the client opens; the home page redeems it for a session, kept in a cookie, which every other
// portal page asks for. Tickets are random, last a couple of minutes and are good once; sessions
// last a working day. Times are seconds since the epoch, given by the caller. Safe to use from
// several threads.
class PortalSessions
{
public:
    static constexpr qint64 TicketLifetime = 120;
    static constexpr qint64 SessionLifetime = 12 * 60 * 60;

    PortalSessions();

    struct Session
    {
        QString account;
        QString clientVersion; // the "ver" of the address the ticket came in
    };

    // A ticket for the account: lower-case hex, so that it never spells the "ver" that older
    // clients look for anywhere in the address.
    QByteArray issueTicket(const QString &account, qint64 now);

    // The new session's id for a ticket that is known, unused and not expired; else empty. The
    // ticket is spent either way.
    QByteArray redeem(const QByteArray &ticket, const QString &clientVersion, qint64 now);

    std::optional<Session> find(const QByteArray &sessionId, qint64 now) const;

private:
    struct Pending
    {
        QString account;
        qint64 expires;
    };
    struct Entry
    {
        Session session;
        qint64 expires;
    };

    void dropExpired(qint64 now);

    mutable std::mutex m_lock;
    QHash<QByteArray, Pending> m_tickets;
    QHash<QByteArray, Entry> m_sessions;
};
