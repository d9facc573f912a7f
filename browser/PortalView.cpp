#include "PortalView.h"

#include "DownloadsWindow.h"
#include "ErrorPagePath.h"
#include "FindBar.h"
#include "NavigationError.h"
#include "OwnedMessageBox.h"
#include "PageNotice.h"
#include "PortalPage.h"
#include "PortalProfile.h"
#include "SignInDlg.h"
#include "SiteOrigin.h"
#include "Strings.h"
#include "ZoomSteps.h"

#include <QAction>
#include <QAuthenticator>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QEventLoop>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {

// How long a notice over the page stays.
constexpr int kNoticeMs = 4000;

bool isSignInRefusal(const QWebEngineLoadingInfo &info)
{
    return info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain
        && (info.errorCode() == 401 || info.errorCode() == 407);
}

} // namespace

PortalView::PortalView(QWebEngineProfile *profile, QWidget *parent)
    : QWebEngineView(parent)
    , m_wndProgress(new QProgressBar(this))
{
    std::memset(m_szErrorPage, 0, sizeof m_szErrorPage);
    // The program's folder, never the one it was started from: any file named "error" there
    // would run as the program's own page.
    composeFullPath(QFile::encodeName(PortalProfile::of(profile)->programFolder()).constData(),
                    Strings::ErrorPageRelative, m_szErrorPage, sizeof m_szErrorPage);
    setPage(new PortalPage(profile, errorPageUrl(), this));
    m_wndFindBar = new FindBar(page(), this);
    m_wndNotice = new PageNotice(this);

    m_wndProgress->setObjectName(QStringLiteral("loadProgress"));
    m_wndProgress->setTextVisible(false);
    m_wndProgress->setFixedHeight(4);
    // A thin line in the highlight colour over the page's top edge, as browsers draw it.
    m_wndProgress->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; background: transparent; } QProgressBar::chunk { background: palette(highlight); }"));
    m_wndProgress->hide();

    // Queued, so that the handler (which may show a message box or end the process) runs from
    // the event loop rather than inside the engine's own notification.
    connect(page(), &QWebEnginePage::loadingChanged, this, &PortalView::OnNavigateError,
            Qt::QueuedConnection);
    connect(page(), &QWebEnginePage::linkHovered, this, &PortalView::OnStatusTextChange);
    connect(static_cast<PortalPage *>(page()), &PortalPage::noticeRequested, this,
            [this](const QString &text) { m_wndNotice->showText(text, kNoticeMs); });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            &PortalView::onRenderProcessTerminated, Qt::QueuedConnection);
    connect(page(), &QWebEnginePage::authenticationRequired, this,
            &PortalView::onAuthenticationRequired);
    connect(page(), &QWebEnginePage::proxyAuthenticationRequired, this,
            &PortalView::onProxyAuthenticationRequired);
    connect(
        page(), &QWebEnginePage::printRequested, this,
        [this] {
            if (static_cast<PortalPage *>(page())->acceptPrintRequest())
                printPage();
        },
        Qt::QueuedConnection);
    connect(page(), &QWebEnginePage::fullScreenRequested, this, &PortalView::onFullScreenRequested);
    connect(this, &QWebEngineView::loadProgress, this, &PortalView::onLoadProgress);
    connect(this, &QWebEngineView::loadStarted, this, [this] { onLoadProgress(0); });
    connect(this, &QWebEngineView::loadFinished, this, [this] { onLoadProgress(100); });
    addKeys();
}

QUrl PortalView::errorPageUrl() const
{
    if (!m_szErrorPage[0])
        return QUrl();
    return QUrl::fromLocalFile(QFile::decodeName(m_szErrorPage));
}

void PortalView::addKeys()
{
    const auto add = [this](QList<QKeySequence> keys, auto slot) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    add({ QKeySequence(Qt::Key_F5) }, &PortalView::reloadPage);
    add({ QKeySequence(Qt::ALT | Qt::Key_Left) }, [this] { back(); });
    add({ QKeySequence(Qt::ALT | Qt::Key_Right) }, [this] { forward(); });
    add({ QKeySequence(Qt::CTRL | Qt::Key_F) }, &PortalView::openFindBar);
    add({ QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus) },
        &PortalView::zoomIn);
    add({ QKeySequence(Qt::CTRL | Qt::Key_Minus) }, &PortalView::zoomOut);
    add({ QKeySequence(Qt::CTRL | Qt::Key_0) }, &PortalView::resetZoom);
    add({ QKeySequence(Qt::CTRL | Qt::Key_P) }, &PortalView::printPage);
    add({ QKeySequence(Qt::CTRL | Qt::Key_J) }, &PortalView::showDownloads);
    m_actExitFullScreen = add({ QKeySequence(Qt::Key_Escape) },
                              [this] { triggerPageAction(QWebEnginePage::ExitFullScreen); });
    m_actExitFullScreen->setEnabled(false);
}

void PortalView::OnNavigateError(const QWebEngineLoadingInfo &loadingInfo)
{
    // A sign-in the user cancelled ends with the site's own refusal page, shown as it is.
    if (isSignInRefusal(loadingInfo) && loadingInfo.url() == m_signInRefused)
        return;
    if (navigationErrorAction(loadingInfo.status(), loadingInfo.errorDomain(),
                              loadingInfo.errorCode(), loadingInfo.url(), errorPageUrl())
        != NavigationErrorAction::None)
        showErrorPage();
}

void PortalView::showErrorPage()
{
    if (!m_szErrorPage[0]) {
        endWithMessage();
        return;
    }
    NavigateErrorPage();
}

void PortalView::endWithMessage()
{
    if (m_bEnding)
        return;
    m_bEnding = true;
    auto *box = new OwnedMessageBox(QMessageBox::NoIcon, fixedText(Strings::ProductName),
                                    fixedText(Strings::ErrorPageMissing), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Over the whole program, which ends once it is answered: the event loops return, so that
    // the windows and the engine are taken down in order.
    box->setWindowModality(Qt::ApplicationModal);
    connect(box, &QDialog::finished, qApp, [] { QCoreApplication::exit(0); });
    box->show();
}

void PortalView::NavigateErrorPage()
{
    // The engine types a local file by its extension alone and would show "error", which has
    // none, as plain text: the page's bytes go to it as HTML, under the page's own address.
    QFile file(QFile::decodeName(m_szErrorPage));
    if (file.open(QIODevice::ReadOnly))
        setContent(file.readAll(), QStringLiteral("text/html"), errorPageUrl());
    else
        load(errorPageUrl()); // the engine reports it missing
}

void PortalView::OnStatusTextChange(const QString &text)
{
    // A status tip climbs to the frame, which puts it into its status bar's window text.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(this, &tip);
}

void PortalView::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                           int exitCode)
{
    Q_UNUSED(exitCode);
    // The page is gone; what is left would be a dead grey surface.
    if (status != QWebEnginePage::NormalTerminationStatus)
        showErrorPage();
}

void PortalView::onAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator)
{
    askSignIn(url, fixedText(Strings::SignInSite).arg(siteOrigin(url)), authenticator);
}

void PortalView::onProxyAuthenticationRequired(const QUrl &url, QAuthenticator *authenticator,
                                               const QString &proxyHost)
{
    askSignIn(url, fixedText(Strings::SignInProxy).arg(proxyHost), authenticator);
}

void PortalView::askSignIn(const QUrl &url, const QString &prompt, QAuthenticator *authenticator)
{
    // The engine needs the answer before this returns, so the dialog runs here. Anything but a
    // null authenticator is sent, even with empty fields, and a refusal would be asked again:
    // a cancelled sign-in must leave it null.
    SignInDlg dialog(window(), prompt, authenticator->realm());
    if (dialog.exec() == QDialog::Accepted) {
        authenticator->setUser(dialog.user());
        authenticator->setPassword(dialog.password());
        m_signInRefused.clear();
    } else {
        *authenticator = QAuthenticator();
        m_signInRefused = url;
    }
}

void PortalView::reloadPage()
{
    if (!errorPageUrl().isEmpty()
        && url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == errorPageUrl())
        back();
    else
        reload();
}

void PortalView::printPage()
{
    if (m_pPrinter)
        return; // the page before is still being printed, or its preview is up
    m_pPrinter = new QPrinter(QPrinter::HighResolution);
    // The preview comes first, as in a browser; its own print button asks for the printer or
    // the file and then paints once more, for real.
    auto *preview = new QPrintPreviewDialog(m_pPrinter, window());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(fixedText(Strings::PrintPreviewTitle));
    preview->setAccessibleName(fixedText(Strings::PrintPreviewTitle));
    connect(preview, &QPrintPreviewDialog::paintRequested, this, &PortalView::paintForPrinter);
    connect(preview, &QDialog::finished, this, [this] {
        static_cast<PortalPage *>(page())->printDialogEnded();
        if (!m_bPrinting)
            endPrinting();
    });
    preview->open();
}

void PortalView::paintForPrinter(QPrinter *printer)
{
    // The preview's pages are pictures drawn while this returns: the engine's printing is
    // asynchronous, so it is waited for here, without the user's input, which would reach a
    // preview half made.
    if (printer->paintEngine()->type() == QPaintEngine::Picture) {
        QEventLoop loop;
        connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit,
                Qt::SingleShotConnection);
        print(printer);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    // For real the printer outlives this: the engine's printing ends later.
    m_bPrinting = true;
    // Printed to a PDF file, the engine's own document keeps the page's text; through the
    // printer the pages would become pictures.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        connect(this, &QWebEngineView::pdfPrintingFinished, this, &PortalView::endPrinting,
                Qt::SingleShotConnection);
        printToPdf(printer->outputFileName(), printer->pageLayout(), printer->pageRanges());
        return;
    }
    connect(this, &QWebEngineView::printFinished, this, &PortalView::endPrinting,
            Qt::SingleShotConnection);
    print(printer);
}

void PortalView::endPrinting()
{
    delete m_pPrinter;
    m_pPrinter = nullptr;
    m_bPrinting = false;
}

void PortalView::showDownloads()
{
    DownloadsWindow::of(this)->showAndRaise();
}

void PortalView::openFindBar()
{
    m_wndFindBar->open();
    placeOverlays();
}

void PortalView::zoomIn()
{
    setZoomFactor(::zoomIn(zoomFactor()));
}

void PortalView::zoomOut()
{
    setZoomFactor(::zoomOut(zoomFactor()));
}

void PortalView::resetZoom()
{
    setZoomFactor(1.0);
}

void PortalView::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    QWidget *frame = window();
    request.accept();
    m_actExitFullScreen->setEnabled(request.toggleOn());
    if (request.toggleOn()) {
        m_stateBeforeFullScreen = frame->windowState();
        m_barsHiddenForFullScreen.clear();
        for (QWidget *bar : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if ((qobject_cast<QToolBar *>(bar) || qobject_cast<QStatusBar *>(bar))
                && bar->isVisible()) {
                bar->hide();
                m_barsHiddenForFullScreen.append(bar);
            }
        }
        frame->showFullScreen();
        // Each time: a page that paints the whole screen could pass for the desktop. The engine
        // does not always say who asked; then it is the page shown.
        const QUrl origin = request.origin().host().isEmpty() ? url() : request.origin();
        m_wndNotice->showText(fixedText(Strings::FullScreenNotice).arg(siteOrigin(origin)),
                              kNoticeMs);
    } else {
        frame->setWindowState(m_stateBeforeFullScreen);
        for (QWidget *bar : std::as_const(m_barsHiddenForFullScreen))
            bar->show();
        m_barsHiddenForFullScreen.clear();
    }
}

void PortalView::onLoadProgress(int progress)
{
    // The engine says 0 until the first answer comes: a short line says that a load started.
    m_wndProgress->setValue(qMax(progress, 10));
    m_wndProgress->setVisible(progress < 100);
    placeOverlays();
}

bool PortalView::event(QEvent *event)
{
    // The page's surface is a child the engine makes and may make anew; the wheel reaches it,
    // not the view.
    if (event->type() == QEvent::ChildPolished) {
        auto *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && child != m_wndProgress && child != m_wndFindBar
            && child != m_wndNotice) {
            child->installEventFilter(this);
            QTimer::singleShot(0, this, &PortalView::placeOverlays);
        }
    }
    return QWebEngineView::event(event);
}

bool PortalView::isWindowShortcut(const QKeyEvent *event) const
{
    const QKeySequence key(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    const QList<QAction *> actions = window()->actions();
    return std::any_of(actions.cbegin(), actions.cend(), [&key](const QAction *action) {
        return action->isEnabled() && action->shortcutContext() == Qt::WindowShortcut
            && action->shortcuts().contains(key);
    });
}

bool PortalView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Before a key reaches the page's surface, the shortcut system asks it whether it wants
        // the key itself. The browser says yes to its editing keys (undo, cut, copy, paste),
        // which would take them from the window's key table: the question is kept from it for
        // those keys, and the window's command runs.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isWindowShortcut(key)) {
            key->ignore();
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else if (wheel->angleDelta().y() < 0)
                zoomOut();
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void PortalView::resizeEvent(QResizeEvent *event)
{
    QWebEngineView::resizeEvent(event);
    placeOverlays();
}

void PortalView::placeOverlays()
{
    m_wndNotice->place();
    if (m_wndNotice->isVisible())
        m_wndNotice->raise();
    m_wndProgress->setGeometry(0, 0, width(), m_wndProgress->height());
    m_wndProgress->raise();
    if (m_wndFindBar->isVisible()) {
        const QSize size = m_wndFindBar->sizeHint();
        m_wndFindBar->setGeometry(qMax(0, width() - size.width() - 16), 8, size.width(),
                                  size.height());
        m_wndFindBar->raise();
    }
}
