#pragma once

#include "View.h"

#include <QUrl>
#include <QWebEngineView>

class QWebEngineLoadingInfo;

// The browser window's only view: the embedded browser, filling the frame's client area. At
// each initial update it places the frame and opens the portal; a failed navigation sends the
// whole view to the local error page "./error", resolved against the current directory when the
// view is created, or ends the program with a message when no path for it could be formed.
class CQuorvelView : public QWebEngineView, public View
{
    Q_OBJECT

public:
    explicit CQuorvelView(QWidget *parent = nullptr);

    // Where every view reads the portal address at its initial update: the application's
    // GetPortalUrl, handed over when the program enters the browser library.
    static void SetPortalUrlSource(char *(*portalUrl)());

    QWidget *widget() override;
    void OnInitialUpdate() override;

    // The navigation commands 32771-32775 and cut, copy and paste on the page.
    bool OnCmdMsg(int nID) override;

    // address exactly as given: no trimming, no scheme added, the empty one included.
    void Navigate2(const QString &address);
    // The error page's address; empty when no path could be formed.
    QUrl errorPageUrl() const;

protected:
    virtual void OnNavigateError(const QWebEngineLoadingInfo &loadingInfo);
    // The page's status text (the address of a hovered link) for the frame's status bar.
    void OnStatusTextChange(const QString &text);

    void OnNavBack();
    void OnNavForward();
    void OnNavRefresh();
    void OnNavStop();
    void OnNavAddress();

private:
    void NavigateErrorPage();

    char m_szErrorPage[256];
};
