#include "LoginReply.h"

#include "AccountBook.h"
#include "GbkText.h"
#include "PortalSite.h"

QByteArray loginReply(const AccountBook &accounts, PortalSite &site, const char *account,
                      const char *password, qint64 loginTime)
{
    if (!account || !password || !accounts.admits(account, password))
        return "0";
    return site.homeAddress(GbkText::toUnicode(account), loginTime);
}
