#include "CQuorvelView.h"

#include "FrameRect.h"
#include "GbkText.h"
#include "LoadableAddress.h"
#include "ResourceIds.h"
#include "URLDlg.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineProfile>

CQuorvelView::CQuorvelView(std::function<const char *()> portalUrl, QWidget *parent)
    : PortalView(QWebEngineProfile::defaultProfile(), parent)
    , m_portalUrl(std::move(portalUrl))
{
}

QWidget *CQuorvelView::widget()
{
    return this;
}

void CQuorvelView::OnInitialUpdate()
{
    const QRect rect = centredFrameRect(QGuiApplication::primaryScreen()->availableSize());
    QWidget *frame = window();
    // The rectangle is the frame's outer one, its window-manager decoration included.
    const QSize decoration = frame->frameGeometry().size() - frame->size();
    frame->move(rect.topLeft());
    frame->resize(rect.size() - decoration);

    Navigate2(GbkText::toUnicode(QByteArray(m_portalUrl ? m_portalUrl() : "")));
}

bool CQuorvelView::OnCmdMsg(int nID)
{
    switch (nID) {
    case ID_NAV_BACK:
        OnNavBack();
        return true;
    case ID_NAV_FORWARD:
        OnNavForward();
        return true;
    case ID_NAV_REFRESH:
        OnNavRefresh();
        return true;
    case ID_NAV_STOP:
        OnNavStop();
        return true;
    case ID_NAV_ADDRESS:
        OnNavAddress();
        return true;
    case ID_EDIT_CUT:
        triggerPageAction(QWebEnginePage::Cut);
        return true;
    case ID_EDIT_COPY:
        triggerPageAction(QWebEnginePage::Copy);
        return true;
    case ID_EDIT_PASTE:
        triggerPageAction(QWebEnginePage::Paste);
        return true;
    default:
        return false;
    }
}

void CQuorvelView::Navigate2(const QString &address)
{
    const QUrl url(address);
    // The engine loads nothing at all for an address it cannot parse: the window would stay
    // blank.
    if (!address.isEmpty() && !isLoadableAddress(url)) {
        showErrorPage();
        return;
    }
    load(url);
}

void CQuorvelView::OnNavBack()
{
    back();
}

void CQuorvelView::OnNavForward()
{
    forward();
}

void CQuorvelView::OnNavRefresh()
{
    reloadPage();
}

void CQuorvelView::OnNavStop()
{
    stop();
}

void CQuorvelView::OnNavAddress()
{
    auto *dialog = new URLDlg(this);
    if (dialog->exec() == IDOK)
        Navigate2(dialog->m_strURL);
    delete dialog;
}
