#pragma once

#include "PortalView.h"
#include "View.h"

#include <functional>

// The browser window's only view: the portal view, filling the frame's client area, on the
// default profile. At each initial update it places the frame and opens the portal.
class CQuorvelView : public PortalView, public View
{
    Q_OBJECT

public:
    // portalUrl: where the view reads the portal address at each initial update (the
    // application's buffer, which the login filled); empty: the empty address.
    explicit CQuorvelView(std::function<const char *()> portalUrl = {}, QWidget *parent = nullptr);

    QWidget *widget() override;
    void OnInitialUpdate() override;

    // The navigation commands 32771-32775 and cut, copy and paste on the page.
    bool OnCmdMsg(int nID) override;

    // address exactly as given: no trimming, no scheme added, the empty one included; one that
    // is no address at all shows the error page.
    void Navigate2(const QString &address);

protected:
    void OnNavBack();
    void OnNavForward();
    void OnNavRefresh();
    void OnNavStop();
    void OnNavAddress();

private:
    const std::function<const char *()> m_portalUrl;
};
