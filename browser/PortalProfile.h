#pragma once

#include "PermissionRequest.h"
#include "Settings.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QWebEngineProfile;

// What the portal's pages share through their profile for the run of the program: the
// engine's settings for them, the downloads, and the user's answers (hosts whose certificate
// problem they chose to accept, permissions they gave or refused). One per profile, a child
// of it; the main view and every popup window find the same one.
class PortalProfile : public QObject
{
    Q_OBJECT

public:
    static PortalProfile *of(QWebEngineProfile *profile);

    bool isCertificateExceptionFor(const QString &host) const
    {
        return m_certificateExceptions.contains(host);
    }
    void addCertificateException(const QString &host) { m_certificateExceptions.insert(host); }

    // The program's own folder, where the views find the error page; the running program's
    // folder until the program names its own.
    const QString &programFolder() const { return m_programFolder; }
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Where the pages look settings up; without files until the program hands its own over.
    const Settings::Source &settings() const { return m_settings; }
    void setSettings(const Settings::Source &settings) { m_settings = settings; }

    std::optional<bool> permission(const QUrl &origin, PermissionRequest::Type type) const;
    void setPermission(const QUrl &origin, PermissionRequest::Type type, bool granted);

private:
    explicit PortalProfile(QWebEngineProfile *profile);

    static QString permissionKey(const QUrl &origin, PermissionRequest::Type type);

    QSet<QString> m_certificateExceptions;
    QHash<QString, bool> m_permissions;
    Settings::Source m_settings;
    QString m_programFolder;
};
