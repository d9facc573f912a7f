#pragma once

#include "InFlightGuard.h"

#include <QByteArray>

// The record through which the login dialog hands one exchange's input to the worker.
// The strings are GBK bytes exactly as read from the dialog's fields; the dialog writes them
// only while it holds m_inFlight and before it starts the worker.
class LoginSession
{
public:
    // Constructed on first use, so that calling it from the application object's constructor
    // builds it before theApp and destroys it after theApp.
    static LoginSession &instance();

    QByteArray m_strAccount;
    QByteArray m_strPassword;
    QByteArray m_strCompany;
    // Declared last: destruction tears down the guard before the strings.
    InFlightGuard m_inFlight;

private:
    LoginSession() = default;
    LoginSession(const LoginSession &) = delete;
    LoginSession &operator=(const LoginSession &) = delete;
};
