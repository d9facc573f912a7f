#include "LoginWorker.h"

#include "LoginAttempt.h"
#include "LoginServiceProxy.h"
#include "PortalAddress.h"
#include "Strings.h"

#include <QString>

#include <cstring>
#include <iostream>
#include <string_view>
#include <strings.h>

namespace LoginReply {

namespace {

    // The address's scheme, up to the first ':', is http or https in any case, and "//" follows.
    bool isWebAddress(const char *result)
    {
        const char *colon = std::strchr(result, ':');
        if (!colon || std::strncmp(colon, "://", 3) != 0)
            return false;
        const std::string_view scheme(result, static_cast<std::size_t>(colon - result));
        return (scheme.size() == 4 || scheme.size() == 5)
            && strncasecmp(result, "https", scheme.size()) == 0;
    }

} // namespace

Kind classify(const char *result)
{
    if (!result)
        return Kind::LoginError;
    if (result[0] == '0')
        return Kind::Rejected;
    return isWebAddress(result) ? Kind::PortalAddress : Kind::LoginError;
}

} // namespace LoginReply

namespace {

void showText(LoginAttempt &attempt, const char *text)
{
    attempt.showMessage(fixedText(text));
}

void deliverPortalAddress(LoginAttempt &attempt, const char *reply)
{
    // The reply belongs to the proxy; a longer one is cut to what the buffer holds.
    char address[PortalAddress::kPortalUrlSize];
    const bool versionSet = PortalAddress::fromReply(reply, address);
    if (attempt.deliverPortalAddress(address, versionSet) == LoginAttempt::Delivery::VersionError)
        showText(attempt, Strings::VersionError);
}

// The operator may hand out a portal address in clear after a login over TLS; it still opens,
// and standard error says so (without the address, which may carry the user's ticket).
void reportPortalOutsideTls(const LoginServiceProxy &proxy, const char *address)
{
    if (proxy.wentOverTls() && strncasecmp(address, "http://", 7) == 0)
        std::cerr
            << "The login went over TLS, but the portal address it returned is plain http://\n";
}

void exchange(LoginAttempt &attempt)
{
    LoginServiceProxy proxy(attempt.settings());
    if (!proxy.settingProblem().isEmpty()) {
        std::cerr << proxy.settingProblem().constData() << '\n';
        attempt.showMessage(settingUnusableText(proxy.settingProblem()));
        return;
    }
    attempt.setProxy(&proxy);

    // The request points at the attempt's strings, which the call only reads.
    _ns1__CheckUserRegisterCode request;
    request.EntName = const_cast<char *>(attempt.company().constData());
    request.strLoginId = const_cast<char *>(attempt.account().constData());
    request.strPwd = const_cast<char *>(attempt.password().constData());
    _ns1__CheckUserRegisterCodeResponse response;

    const int result = proxy.CheckUserRegisterCode(&request, response);
    attempt.setProxy(nullptr);

    if (result != SOAP_OK) {
        // The report names the failure, never the request's content.
        if (!attempt.isAbandoned())
            proxy.streamFaultReport(std::cerr);
        showText(attempt, Strings::LoginCallFailed);
        return;
    }
    switch (LoginReply::classify(response.CheckUserRegisterCodeResult)) {
    case LoginReply::Kind::Rejected:
        showText(attempt, Strings::LoginRejected);
        break;
    case LoginReply::Kind::LoginError:
        showText(attempt, Strings::LoginError);
        break;
    case LoginReply::Kind::PortalAddress:
        reportPortalOutsideTls(proxy, response.CheckUserRegisterCodeResult);
        deliverPortalAddress(attempt, response.CheckUserRegisterCodeResult);
        break;
    }
}

} // namespace

int LoginThreadProc(std::shared_ptr<LoginAttempt> attempt)
{
    // The proxy, the request and the response are gone before the guard is freed.
    exchange(*attempt);
    attempt->finish();
    return 0;
}
