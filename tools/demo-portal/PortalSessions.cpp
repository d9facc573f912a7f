#include "PortalSessions.h"

#include <QtGlobal>

#include <sodium.h>

namespace {

// 128 bits for a ticket, 256 for a session id: not to be guessed within their lifetimes.
QByteArray randomHex(size_t bytes)
{
    QByteArray random(static_cast<qsizetype>(bytes), Qt::Uninitialized);
    randombytes_buf(random.data(), bytes);
    return random.toHex();
}

} // namespace

PortalSessions::PortalSessions()
{
    // The library's random source; without it no ticket could be trusted.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
}

QByteArray PortalSessions::issueTicket(const QString &account, qint64 now)
{
    const QByteArray ticket = randomHex(16);
    const std::lock_guard<std::mutex> hold(m_lock);
    dropExpired(now);
    m_tickets.insert(ticket, Pending { account, now + TicketLifetime });
    return ticket;
}

QByteArray PortalSessions::redeem(const QByteArray &ticket, const QString &clientVersion,
                                  qint64 now)
{
    const QByteArray id = randomHex(32);
    const std::lock_guard<std::mutex> hold(m_lock);
    const std::optional<Pending> pending =
        m_tickets.contains(ticket) ? std::optional<Pending>(m_tickets.take(ticket)) : std::nullopt;
    if (!pending || pending->expires <= now)
        return {};
    m_sessions.insert(id,
                      Entry { Session { pending->account, clientVersion }, now + SessionLifetime });
    return id;
}

std::optional<PortalSessions::Session> PortalSessions::find(const QByteArray &sessionId,
                                                            qint64 now) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_sessions.constFind(sessionId);
    if (it == m_sessions.constEnd() || it->expires <= now)
        return std::nullopt;
    return it->session;
}

void PortalSessions::dropExpired(qint64 now)
{
    m_tickets.removeIf([now](const auto &ticket) { return ticket.value().expires <= now; });
    m_sessions.removeIf([now](const auto &session) { return session.value().expires <= now; });
}
