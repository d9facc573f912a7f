#include "PermissionRequest.h"

#include "Strings.h"

namespace {

const char *whatOf(PermissionRequest::Type type)
{
    switch (type) {
    case PermissionRequest::Type::Notifications:
        return Strings::PermissionNotifications;
    case PermissionRequest::Type::Geolocation:
        return Strings::PermissionLocation;
    case PermissionRequest::Type::MediaAudioCapture:
        return Strings::PermissionMicrophone;
    case PermissionRequest::Type::MediaVideoCapture:
        return Strings::PermissionCamera;
    case PermissionRequest::Type::MediaAudioVideoCapture:
        return Strings::PermissionCameraMicrophone;
    case PermissionRequest::Type::MouseLock:
        return Strings::PermissionMouseLock;
    case PermissionRequest::Type::DesktopVideoCapture:
        return Strings::PermissionScreen;
    case PermissionRequest::Type::DesktopAudioVideoCapture:
        return Strings::PermissionScreenAudio;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // A browser asks before a site reads what the user copied, or lists the installed fonts
    // (which tell sites apart from one another's users).
    case PermissionRequest::Type::ClipboardReadWrite:
        return Strings::PermissionClipboard;
    case PermissionRequest::Type::LocalFontsAccess:
        return Strings::PermissionLocalFonts;
    case PermissionRequest::Type::Unsupported:
        return nullptr;
#endif
    }
    return nullptr;
}

} // namespace

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

void PermissionRequest::forward(QWebEnginePage *page, QObject *context,
                                std::function<void(const PermissionRequest &)> handler)
{
    QObject::connect(page, &QWebEnginePage::permissionRequested, context,
                     [handler = std::move(handler)](const QWebEnginePermission &permission) {
                         handler(PermissionRequest(permission));
                     });
}

PermissionRequest::PermissionRequest(const QWebEnginePermission &permission)
    : m_permission(permission)
{
}

QUrl PermissionRequest::origin() const
{
    return m_permission.origin();
}

PermissionRequest::Type PermissionRequest::type() const
{
    return m_permission.permissionType();
}

void PermissionRequest::answer(bool granted) const
{
    if (granted)
        m_permission.grant();
    else
        m_permission.deny();
}

#else

void PermissionRequest::forward(QWebEnginePage *page, QObject *context,
                                std::function<void(const PermissionRequest &)> handler)
{
    QObject::connect(
        page, &QWebEnginePage::featurePermissionRequested, context,
        [page, handler = std::move(handler)](const QUrl &origin, QWebEnginePage::Feature feature) {
            handler(PermissionRequest(page, origin, feature));
        });
}

PermissionRequest::PermissionRequest(QWebEnginePage *page, const QUrl &origin,
                                     QWebEnginePage::Feature feature)
    : m_page(page)
    , m_origin(origin)
    , m_feature(feature)
{
}

QUrl PermissionRequest::origin() const
{
    return m_origin;
}

PermissionRequest::Type PermissionRequest::type() const
{
    return m_feature;
}

void PermissionRequest::answer(bool granted) const
{
    if (m_page)
        m_page->setFeaturePermission(m_origin, m_feature,
                                     granted ? QWebEnginePage::PermissionGrantedByUser
                                             : QWebEnginePage::PermissionDeniedByUser);
}

#endif

const char *PermissionRequest::what() const
{
    return whatOf(type());
}
