#pragma once

#include <QUrl>
#include <QWebEngineLoadingInfo>

// What the browser view does about one loading report of its page.
enum class NavigationErrorAction {
    None, // not a failure, a success status, or the error page itself failing
    ShowErrorPage, // send the whole view to the local error page
    ReportMissingErrorPage, // no error-page path could be formed: tell the user and end
};

// errorPage is the local error page's address, empty when no path could be formed. A failure
// of the error page itself is left to the engine's own error display, so that a missing or
// unreadable error page cannot make the view load it again and again.
NavigationErrorAction navigationErrorAction(QWebEngineLoadingInfo::LoadStatus status,
                                            QWebEngineLoadingInfo::ErrorDomain domain,
                                            int errorCode, const QUrl &url, const QUrl &errorPage);
