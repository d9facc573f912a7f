#include "FormPostTracker.h"

FormPostTracker::FormPostTracker(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void FormPostTracker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    m_lastRequestPosted = info.requestMethod() == "POST";
    m_lastPost = m_lastRequestPosted ? info.requestUrl() : QUrl();
}

void FormPostTracker::pageLoaded(const QUrl &url)
{
    // A POST answered with a redirect ends on a page fetched with GET, which reloads safely.
    m_postAnswer = m_lastRequestPosted && url == m_lastPost;
}
