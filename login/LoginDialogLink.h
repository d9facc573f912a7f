#pragma once

#include <QString>

#include <functional>

// What the login worker uses of the dialog that started it, and nothing more: the dialog's
// portal address buffer, message boxes owned by the dialog, and the success message. The worker
// calls these on its own thread, through its LoginAttempt, and never once the dialog has
// abandoned the attempt. LoginMessenger does the message box and the posting for a Qt dialog.
class LoginDialogLink
{
public:
    LoginDialogLink() = default;
    virtual ~LoginDialogLink() = default;
    LoginDialogLink(const LoginDialogLink &) = delete;
    LoginDialogLink &operator=(const LoginDialogLink &) = delete;

    // The dialog's m_pszPortalUrl: the application's PortalAddress::kPortalUrlSize-byte portal
    // address buffer, or null.
    virtual char *portalUrl() const = 0;

    // Puts up a message box owned by the dialog with the text, the caption "信息提示", the warning
    // icon and an OK button, and returns at once. Calls dismissed on the user-interface thread
    // once the user has closed the box; never from within this call.
    virtual void showLoginMessage(const QString &text, std::function<void()> dismissed) = 0;

    // Posts WM_LOGIN_SUCCEEDED (wParam 0, lParam 0) to the dialog; never waits for it.
    virtual void postLoginSucceeded() = 0;
};
