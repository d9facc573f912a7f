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

// How the worker reads a successful call's reply: by its first byte.
namespace LoginReply {

enum class Kind {
    Rejected,       // begins with "0": wrong account or password
    PortalAddress,  // begins with "h"
    LoginError,     // anything else: empty, another first byte, or no result at all (null)
};

Kind classify(const char *result);

} // namespace LoginReply
