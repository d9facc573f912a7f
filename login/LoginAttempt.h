#pragma once

#include "Settings.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class InFlightGuard;
class LoginDialogLink;
class LoginServiceProxy;
class LoginSession;

// One login exchange, shared by the dialog that accepted the request and the worker that
// carries it out (LoginThreadProc). Everything the worker reaches of the dialog and of
// LoginSession goes through here, so the dialog can cut it off at any moment: abandon().
//
// The dialog makes it on the user-interface thread while it holds LoginSession's guard, after
// writing the three strings, and hands it to the worker thread:
//
//     auto attempt = std::make_shared<LoginAttempt>(*this, LoginSession::instance(), settings);
//     m_hLoginThread = std::thread(LoginThreadProc, attempt);
//
// On quitting while the attempt runs: attempt->abandon(), then m_hLoginThread.detach().
class LoginAttempt : public std::enable_shared_from_this<LoginAttempt>
{
public:
    // settings: where the worker looks the login's settings up (by default, in the variables and
    // the built-in defaults alone).
    LoginAttempt(LoginDialogLink &dialog, LoginSession &session,
                 const Settings::Source &settings = Settings::Source());
    LoginAttempt(const LoginAttempt &) = delete;
    LoginAttempt &operator=(const LoginAttempt &) = delete;

    // User-interface thread, when the dialog goes away before the worker has ended. The call
    // in progress is stopped at once (its connection is shut down; a connect under way ends by
    // its own time-out), a message box the worker waits on no longer holds it, and from the
    // return on the worker touches neither the dialog, its portal buffer nor LoginSession: it
    // drops its outcome. The guard stays taken, as the program is ending. Harmless when repeated
    // or after the worker has ended.
    void abandon();

    // True once the worker has run its last step.
    bool finished() const;

    // --- The worker's side (LoginThreadProc) ---

    // The strings as the dialog wrote them to LoginSession. They share LoginSession's bytes,
    // and keep them alive for the call even if LoginSession goes first.
    const QByteArray &account() const { return m_account; }
    const QByteArray &password() const { return m_password; }
    const QByteArray &company() const { return m_company; }
    const Settings::Source &settings() const { return m_settings; }

    // The proxy of the call in progress, for abandon() to stop; null when the call is over.
    void setProxy(LoginServiceProxy *proxy);

    bool isAbandoned() const;

    // Shows the text in the dialog's message box and waits until the user dismissed it;
    // false, at once, when the attempt is abandoned.
    bool showMessage(const QString &text);

    enum class Delivery { Posted, VersionError, Dropped };
    // A reply that is the portal address. With the dialog's buffer null, posts the success
    // message only. Otherwise stores address (kPortalUrlSize bytes, terminated) in the buffer,
    // and posts the success message when the version was set.
    Delivery deliverPortalAddress(const char *address, bool versionSet);

    // The worker's last step: frees the guard (unless abandoned) and marks the attempt finished.
    void finish();

private:
    void messageDismissed();

    const QByteArray m_account;
    const QByteArray m_password;
    const QByteArray m_company;
    const Settings::Source m_settings;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    LoginDialogLink *m_dialog;
    InFlightGuard *m_guard;
    LoginServiceProxy *m_proxy = nullptr;
    bool m_abandoned = false;
    bool m_messageUp = false;
    bool m_finished = false;
};
