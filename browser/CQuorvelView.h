#pragma once

#include "PortalView.h"
#include "View.h"

// The browser window's only view: the portal view, filling the frame's client area, on the
// default profile. At each initial update it places the frame and opens the portal.
class CQuorvelView : public PortalView, public View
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

protected:
    void OnNavBack();
    void OnNavForward();
    void OnNavRefresh();
    void OnNavStop();
    void OnNavAddress();
};
