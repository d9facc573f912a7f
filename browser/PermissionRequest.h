#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QtGlobal>

#include <functional>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#include <QWebEnginePermission>
#endif

// A page's request for a permission, in the form of the engine the program is built with: Qt
// 6.8's permission objects, or, before them, the page's feature requests and answers. The one
// place that knows both; the page policy and the profile see only this.
class PermissionRequest
{
public:
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    using Type = QWebEnginePermission::PermissionType;
#else
    using Type = QWebEnginePage::Feature;
#endif

    // Hands every request of the page to the handler, for as long as the context lives.
    static void forward(QWebEnginePage *page, QObject *context,
                        std::function<void(const PermissionRequest &)> handler);

    QUrl origin() const;
    Type type() const;
    // What the question to the user says the site wants to do (a text of Strings), or null for a
    // permission of which nothing can be said, which is refused unasked.
    const char *what() const;
    void answer(bool granted) const;

private:
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    explicit PermissionRequest(const QWebEnginePermission &permission);

    QWebEnginePermission m_permission;
#else
    PermissionRequest(QWebEnginePage *page, const QUrl &origin, QWebEnginePage::Feature feature);

    QPointer<QWebEnginePage> m_page;
    QUrl m_origin;
    QWebEnginePage::Feature m_feature;
#endif
};
