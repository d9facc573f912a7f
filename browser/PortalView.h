#pragma once

#include <QUrl>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineView>

class FindBar;
class PageNotice;
class QAction;
class QAuthenticator;
class QKeyEvent;
class QPrinter;
class QProgressBar;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

// The browser view of the main frame and of every popup window, on a PortalPage. A failed
// navigation, or a page process that ended abnormally, sends the whole view to the local error
// page "./error", resolved against the program's folder when the view is created; when no path
// for it could be formed, the program ends after a message (the application's event loop is
// asked to end). Besides: sign-in prompts, printing, full screen, load progress along the top
// edge, find in page and zoom, and the keys a browser has for them (F5, Alt+Left / Alt+Right,
// Ctrl+F, Ctrl+= / Ctrl+- / Ctrl+0 and Ctrl+wheel, Ctrl+P, Ctrl+J for the downloads; the mouse's back and forward buttons
// are the engine's own). A window's own key table,
// if it has one, comes first.
class PortalView : public QWebEngineView
{
    Q_OBJECT

public:
    PortalView(QWebEngineProfile *profile, QWidget *parent);

    // The error page's address; empty when no path could be formed.
    QUrl errorPageUrl() const;

public slots:
    // Reloads the page; on the error page, goes where its 重新尝试 button goes instead
    // (reloaded, the error page would only show itself again).
    void reloadPage();
    void printPage();
    // The downloads window of the program window this view is in.
    void showDownloads();
    void openFindBar();
    void zoomIn();
    void zoomOut();
    void resetZoom();

protected:
    // The engine reports the main frame's loads only: an inner frame that fails leaves its page
    // as it is.
    virtual void OnNavigateError(const QWebEngineLoadingInfo &loadingInfo);
    // The page's status text (the address of a hovered link) for the frame's status bar.
    void OnStatusTextChange(const QString &text);
    void NavigateErrorPage();
    // The error page, or the message and the end when there is no path for it.
    void showErrorPage();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                   int exitCode);
    void onAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator);
    void onProxyAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator,
                                       const QString &proxyHost);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);
    void onLoadProgress(int progress);
    // What the preview shows, or, from its print button, the printing itself.
    void paintForPrinter(QPrinter *printer);
    void endPrinting();

private:
    void addKeys();
    void askSignIn(const QUrl &url, const QString &prompt, QAuthenticator *authenticator);
    // The message that the program cannot go on without its error page; the program ends once
    // it is answered.
    void endWithMessage();
    // Whether the key is one of the window's own shortcuts (its key table).
    bool isWindowShortcut(const QKeyEvent *event) const;
    void placeOverlays();

    // 256 bytes, as every path buffer here (the program folder's too), and deliberately not
    // 128: a program folder whose path is longer than that still has its error page.
    char m_szErrorPage[256];
    // The address whose sign-in the user cancelled: its refusal is the site's page to show.
    QUrl m_signInRefused;
    QProgressBar *m_wndProgress;
    FindBar *m_wndFindBar;
    PageNotice *m_wndNotice;
    QAction *m_actExitFullScreen = nullptr;
    QPrinter *m_pPrinter = nullptr; // while the preview is up or the page is being printed
    bool m_bPrinting = false; // the engine prints the page for real
    bool m_bEnding = false; // the message before the end is up
    Qt::WindowStates m_stateBeforeFullScreen;
    QList<QWidget *> m_barsHiddenForFullScreen;
};
