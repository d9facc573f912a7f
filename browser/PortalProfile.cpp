#include "PortalProfile.h"

#include "DownloadManager.h"
#include "FreedMemoryRelease.h"
#include "NotificationPopup.h"
#include "SiteOrigin.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

PortalProfile *PortalProfile::of(QWebEngineProfile *profile)
{
    if (auto *existing = profile->findChild<PortalProfile *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new PortalProfile(profile);
}

PortalProfile::PortalProfile(QWebEngineProfile *profile)
    : QObject(profile)
    , m_programFolder(QCoreApplication::applicationDirPath())
    , m_freedMemory(new FreedMemoryRelease(this))
{
    QWebEngineSettings *settings = profile->settings();
    // The only local page is the error page, which needs no other file and nothing remote.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // New windows come from the user's clicks only (the engine's own popup blocking).
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // PDF documents open in the engine's own viewer, which is a plug-in.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    connect(profile, &QWebEngineProfile::downloadRequested, new DownloadManager(this),
            &DownloadManager::onDownloadRequested);
    profile->setNotificationPresenter(&NotificationPopup::present);
}

std::optional<bool> PortalProfile::permission(const QUrl &origin,
                                              PermissionRequest::Type type) const
{
    const auto it = m_permissions.constFind(permissionKey(origin, type));
    if (it == m_permissions.cend())
        return std::nullopt;
    return *it;
}

void PortalProfile::setPermission(const QUrl &origin, PermissionRequest::Type type, bool granted)
{
    m_permissions.insert(permissionKey(origin, type), granted);
}

QString PortalProfile::certificateExceptionKey(const QUrl &url, const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex())
        + QLatin1Char(' ') + siteOrigin(url);
}

QString PortalProfile::permissionKey(const QUrl &origin, PermissionRequest::Type type)
{
    return QString::number(int(type)) + QLatin1Char(' ') + origin.toString(QUrl::FullyEncoded);
}
