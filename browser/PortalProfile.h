#pragma once

#include "PermissionRequest.h"
#include "Settings.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class FreedMemoryRelease;
class QWebEngineProfile;

// What the portal's pages share through their profile for the run of the program: the
// engine's settings for them, the downloads, and the user's answers (certificates they chose to
// accept on an origin, permissions they gave or refused). One per profile, a child
// of it; the main view and every popup window find the same one.
class PortalProfile : public QObject
{
    Q_OBJECT

public:
    static PortalProfile *of(QWebEngineProfile *profile);

    // The certificate the user accepted for the origin (scheme, host, port) of url: that one
    // certificate on that one origin, for the run.
    bool isCertificateExceptionFor(const QUrl &url, const QSslCertificate &certificate) const
    {
        return m_certificateExceptions.contains(certificateExceptionKey(url, certificate));
    }
    void addCertificateException(const QUrl &url, const QSslCertificate &certificate)
    {
        m_certificateExceptions.insert(certificateExceptionKey(url, certificate));
    }

    // The program's own folder, where the views find the error page; the running program's
    // folder until the program names its own.
    const QString &programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Where the pages look settings up; without files until the program hands its own over.
    const Settings::Source &settings() const { return m_settings; }
    void setSettings(const Settings::Source &settings) { m_settings = settings; }

    // Told when a popup window has gone, so that what its page freed goes back to the system.
    FreedMemoryRelease *freedMemory() const { return m_freedMemory; }

    std::optional<bool> permission(const QUrl &origin, PermissionRequest::Type type) const;
    void setPermission(const QUrl &origin, PermissionRequest::Type type, bool granted);

private:
    explicit PortalProfile(QWebEngineProfile *profile);

    static QString certificateExceptionKey(const QUrl &url, const QSslCertificate &certificate);
    static QString permissionKey(const QUrl &origin, PermissionRequest::Type type);

    QSet<QString> m_certificateExceptions;
    QHash<QString, bool> m_permissions;
    Settings::Source m_settings;
    QString m_programFolder;
    FreedMemoryRelease *m_freedMemory;
};
