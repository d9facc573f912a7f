#pragma once

#include <QWidget>

class PortalView;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

// A window a page opened (a link to a new window, window.open, the context menu, a modified
// click): its own portal view on the opener's profile, so the session carries over. Titled by
// its page, placed where the page asked when it asked, closed by the page's window.close().
class PortalPopupWindow : public QWidget
{
    Q_OBJECT

public:
    // opener: the window whose page asked; the popup is one of its windows and closes with it.
    PortalPopupWindow(QWebEngineProfile *profile, QWidget *opener);

    PortalView *view() const { return m_pView; }
    // Takes the request's page into this window and shows it.
    void openRequest(QWebEngineNewWindowRequest &request);

private slots:
    void onGeometryChangeRequested(const QRect &geometry);
    void onWindowCloseRequested();

private:
    PortalView *m_pView;
};
