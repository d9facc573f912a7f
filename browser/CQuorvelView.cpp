#include "CQuorvelView.h"

#include "CurrentDirectory.h"
#include "ErrorPagePath.h"
#include "FrameRect.h"
#include "GbkText.h"
#include "NavigationError.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "URLDlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStatusTipEvent>
#include <QWebEngineLoadingInfo>

#include <cstdlib>
#include <cstring>

namespace {

char *(*g_portalUrl)() = nullptr;

} // namespace

void CQuorvelView::SetPortalUrlSource(char *(*portalUrl)())
{
    g_portalUrl = portalUrl;
}

CQuorvelView::CQuorvelView(QWidget *parent)
    : QWebEngineView(parent)
{
    std::memset(m_szErrorPage, 0, sizeof m_szErrorPage);
    composeFullPath(CurrentDirectory::get().constData(), Strings::ErrorPageRelative, m_szErrorPage,
                    sizeof m_szErrorPage);

    // Queued, so that the handler (which may show a message box or end the process) runs from
    // the event loop rather than inside the engine's own notification.
    connect(page(), &QWebEnginePage::loadingChanged, this, &CQuorvelView::OnNavigateError,
            Qt::QueuedConnection);
    connect(page(), &QWebEnginePage::linkHovered, this, &CQuorvelView::OnStatusTextChange);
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

    Navigate2(GbkText::toUnicode(QByteArray(g_portalUrl ? g_portalUrl() : "")));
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
    load(QUrl(address));
}

QUrl CQuorvelView::errorPageUrl() const
{
    if (!m_szErrorPage[0])
        return QUrl();
    return QUrl::fromLocalFile(QFile::decodeName(m_szErrorPage));
}

void CQuorvelView::OnNavigateError(const QWebEngineLoadingInfo &loadingInfo)
{
    const NavigationErrorAction action =
        navigationErrorAction(loadingInfo.status(), loadingInfo.errorDomain(), loadingInfo.errorCode(),
                              loadingInfo.url(), errorPageUrl());
    if (action == NavigationErrorAction::None)
        return;

    const QByteArray savedDirectory = CurrentDirectory::get();
    if (action == NavigationErrorAction::ReportMissingErrorPage) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(Strings::ProductName),
                        QString::fromUtf8(Strings::ErrorPageMissing), QMessageBox::Ok, this);
        box.exec();
        std::exit(0);
    }
    NavigateErrorPage();
    CurrentDirectory::set(savedDirectory);
}

void CQuorvelView::NavigateErrorPage()
{
    // The engine types a local file by its extension alone and would show "error", which has
    // none, as plain text: the page's bytes go to it as HTML, under the page's own address.
    QFile page(QFile::decodeName(m_szErrorPage));
    if (page.open(QIODevice::ReadOnly))
        setContent(page.readAll(), QByteArrayLiteral("text/html"), errorPageUrl());
    else
        Navigate2(errorPageUrl().toString(QUrl::FullyEncoded));   // the engine reports it missing
}

void CQuorvelView::OnStatusTextChange(const QString &text)
{
    // A status tip climbs to the frame, which puts it into its status bar's window text.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(this, &tip);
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
    reload();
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
