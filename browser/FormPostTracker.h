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
    // Called once a page loaded: from then on isPostAnswer() speaks of it.
    void pageLoaded(const QUrl &url);
    bool isPostAnswer() const { return m_postAnswer; }

private:
    QUrl m_lastPost;
    bool m_lastRequestPosted = false;
    bool m_postAnswer = false;
};
