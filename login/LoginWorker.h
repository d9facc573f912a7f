#pragma once

#include <memory>

class LoginAttempt;

// The login worker: one login exchange on a thread of its own (the dialog starts it with
// std::thread and its LoginAttempt). It sends the attempt's account, password and company to
// the login service, classifies the reply, shows the failure texts in the dialog's message box
// and waits until each is dismissed, or stores the portal address with its version set and
// posts WM_LOGIN_SUCCEEDED. On every path its last step frees LoginSession's guard (see
// LoginAttempt::finish). Returns 0.
int LoginThreadProc(std::shared_ptr<LoginAttempt> attempt);

// How the worker reads a successful call's reply: "0" first, or an address for the browser.
namespace LoginReply {

enum class Kind {
    Rejected, // begins with "0": wrong account or password
    PortalAddress, // an http:// or https:// address, the scheme in any case
    LoginError, // anything else: another scheme or none, empty, or no result at all (null)
};

Kind classify(const char *result);

} // namespace LoginReply
