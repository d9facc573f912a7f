#include "FormPostTracker.h"

FormPostTracker::FormPostTracker(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void FormPostTracker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    m_lastPost = info.requestMethod() == "POST" ? info.requestUrl() : QUrl();
}
