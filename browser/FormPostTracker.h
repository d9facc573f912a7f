#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Watches a page's requests for the page itself (not its images or scripts) and tells whether
// the page now shown was the answer to a form sent with POST, so that reloading it asks first.
class FormPostTracker : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit FormPostTracker(QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    // pageUrl: the address the page shows now. A POST answered with a redirect ends on a page
    // fetched with GET, which reloads safely.
    bool isPostAnswer(const QUrl &pageUrl) const
    {
        return !m_lastPost.isEmpty() && pageUrl == m_lastPost;
    }

private:
    // The page's last request for itself, when it was a POST.
    QUrl m_lastPost;
};
