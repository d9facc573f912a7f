#include "LoginAttempt.h"

#include "LoginDialogLink.h"
#include "LoginServiceProxy.h"
#include "LoginSession.h"
#include "PortalAddress.h"

#include <cstring>

LoginAttempt::LoginAttempt(LoginDialogLink &dialog, LoginSession &session,
                           const Settings::Source &settings)
    : m_account(session.m_strAccount)
    , m_password(session.m_strPassword)
    , m_company(session.m_strCompany)
    , m_settings(settings)
    , m_dialog(&dialog)
    , m_guard(&session.m_inFlight)
{
}

void LoginAttempt::abandon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_abandoned = true;
    m_dialog = nullptr;
    m_guard = nullptr;
    if (m_proxy)
        m_proxy->abortCall();
    m_changed.notify_all();
}

bool LoginAttempt::finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

void LoginAttempt::setProxy(LoginServiceProxy *proxy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_proxy = proxy;
    if (m_proxy && m_abandoned)
        m_proxy->abortCall();
}

bool LoginAttempt::isAbandoned() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_abandoned;
}

bool LoginAttempt::showMessage(const QString &text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_abandoned)
        return false;
    m_messageUp = true;
    m_dialog->showLoginMessage(text,
                               [attempt = shared_from_this()] { attempt->messageDismissed(); });
    m_changed.wait(lock, [this] { return !m_messageUp || m_abandoned; });
    return !m_abandoned;
}

void LoginAttempt::messageDismissed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messageUp = false;
    m_changed.notify_all();
}

LoginAttempt::Delivery LoginAttempt::deliverPortalAddress(const char *address, bool versionSet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_abandoned)
        return Delivery::Dropped;
    if (char *buffer = m_dialog->portalUrl()) {
        std::memcpy(buffer, address, PortalAddress::kPortalUrlSize);
        if (!versionSet)
            return Delivery::VersionError;
    }
    m_dialog->postLoginSucceeded();
    return Delivery::Posted;
}

void LoginAttempt::finish()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_guard)
        m_guard->Unlock();
    m_finished = true;
}
