#pragma once

#include <QByteArray>

class AccountBook;
class PortalSite;

// The login service's answer to one login: the portal home address, with a fresh ticket, of an
// active account whose password matches, else "0" (wrong account or password, or a lapsed subscription). Account and
// password are the request's bytes; either may be absent (null).
QByteArray loginReply(const AccountBook &accounts, PortalSite &site, const char *account,
                      const char *password, qint64 loginTime);
