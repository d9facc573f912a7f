#include "NavigationError.h"

namespace {

bool isSuccessStatus(QWebEngineLoadingInfo::ErrorDomain domain, int errorCode)
{
    return domain == QWebEngineLoadingInfo::HttpStatusCodeDomain && errorCode >= 200
        && errorCode <= 206;
}

} // namespace

NavigationErrorAction navigationErrorAction(QWebEngineLoadingInfo::LoadStatus status,
                                            QWebEngineLoadingInfo::ErrorDomain domain,
                                            int errorCode, const QUrl &url, const QUrl &errorPage)
{
    if (status != QWebEngineLoadingInfo::LoadFailedStatus || isSuccessStatus(domain, errorCode))
        return NavigationErrorAction::None;
    if (errorPage.isEmpty())
        return NavigationErrorAction::ReportMissingErrorPage;
    if (url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == errorPage)
        return NavigationErrorAction::None;
    return NavigationErrorAction::ShowErrorPage;
}
