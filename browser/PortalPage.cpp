#include "PortalPage.h"

#include "CaFileTrust.h"
#include "DesktopOpener.h"
#include "ExternalScheme.h"
#include "FormPostTracker.h"
#include "FreedMemoryRelease.h"
#include "HistoryRecovery.h"
#include "OwnedMessageBox.h"
#include "PermissionRequest.h"
#include "PortalPopupWindow.h"
#include "PortalProfile.h"
#include "ScriptDialog.h"
#include "Settings.h"
#include "SiteOrigin.h"
#include "Strings.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

#include <algorithm>
#include <functional>

namespace {

// A page's dialog this soon after its last one ended is taken for a loop.
constexpr qint64 kDialogLoopMs = 5000;

QString certificateProblem(const QWebEngineCertificateError &error)
{
    switch (error.type()) {
    case QWebEngineCertificateError::CertificateCommonNameInvalid:
        return fixedText(Strings::CertificateCommonNameInvalid);
    case QWebEngineCertificateError::CertificateDateInvalid:
        return fixedText(Strings::CertificateDateInvalid);
    case QWebEngineCertificateError::CertificateAuthorityInvalid:
        return fixedText(Strings::CertificateAuthorityInvalid);
    case QWebEngineCertificateError::CertificateRevoked:
        return fixedText(Strings::CertificateRevoked);
    case QWebEngineCertificateError::CertificateWeakSignatureAlgorithm:
    case QWebEngineCertificateError::CertificateWeakKey:
        return fixedText(Strings::CertificateWeak);
    default:
        return fixedText(Strings::CertificateOther).arg(error.description());
    }
}

// Puts a question over the page's window with a button for each answer and returns at once;
// the cautious answer is the default and Escape's. Without a text for yes, no is the only answer.
// answered(true) for yes follows once the user has answered, unless context has gone by then.
void ask(QWidget *window, QMessageBox::Icon icon, const QString &text, const char *yes,
         const char *no, QObject *context, std::function<void(bool yes)> answered)
{
    auto *box = new OwnedMessageBox(icon, fixedText(Strings::ProductName), text,
                                    QMessageBox::NoButton, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton *yesButton =
        yes ? box->addButton(fixedText(yes), QMessageBox::AcceptRole) : nullptr;
    QPushButton *noButton = box->addButton(fixedText(no), QMessageBox::RejectRole);
    box->setDefaultButton(noButton);
    box->setEscapeButton(noButton);
    QObject::connect(box, &QDialog::finished, context,
                     [box, yesButton, answered = std::move(answered)] {
                         answered(yesButton && box->clickedButton() == yesButton);
                     });
    box->open();
}

} // namespace

PortalPage::PortalPage(QWebEngineProfile *profile, const QUrl &errorPage, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_errorPage(errorPage)
    , m_pFormPosts(new FormPostTracker(this))
{
    PortalProfile::of(profile);
    setUrlRequestInterceptor(m_pFormPosts);
    connect(this, &QWebEnginePage::loadingChanged, this, &PortalPage::onLoadingChanged);
    connect(this, &QWebEnginePage::newWindowRequested, this, &PortalPage::onNewWindowRequested);
    connect(this, &QWebEnginePage::certificateError, this, &PortalPage::onCertificateError);
    PermissionRequest::forward(
        this, this, [this](const PermissionRequest &request) { onPermissionRequested(request); });
}

bool PortalPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // What the program ships in its resources is its own: no page's link, script or form
    // reaches it (the engine's own pages, the PDF viewer's, have a scheme of their own).
    if (url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0
        && type != NavigationTypeTyped)
        return false;
    if (!isEngineScheme(url)) {
        // Left to the engine, the address would go to the desktop's handler unasked. The
        // question waits for the event loop: the engine is in the middle of a navigation.
        QTimer::singleShot(0, this,
                           [this, url, isMainFrame] { askAboutExternalLink(url, !isMainFrame); });
        return false;
    }
    if (type == NavigationTypeBackForward && isMainFrame && isErrorPage()
        && m_failed.contains(url.adjusted(QUrl::RemoveFragment))) {
        // Back from the error page would only load the failed address again, and fail again.
        QList<QUrl> entries;
        const QList<QWebEngineHistoryItem> items = history()->items();
        for (const QWebEngineHistoryItem &item : items)
            entries.append(item.url());
        const int good =
            lastGoodHistoryIndex(entries, history()->currentItemIndex(), m_errorPage, m_failed);
        if (good >= 0) {
            const QWebEngineHistoryItem target = items.at(good);
            QTimer::singleShot(0, this, [this, target] { history()->goToItem(target); });
            return false;
        }
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void PortalPage::triggerAction(WebAction action, bool checked)
{
    if ((action == Reload || action == ReloadAndBypassCache) && m_pFormPosts->isPostAnswer(url())) {
        // Left to the engine, such a reload is silently dropped; asked, the page reloads
        // itself, which sends the form again.
        askToResendForm();
        return;
    }
    QWebEnginePage::triggerAction(action, checked);
}

void PortalPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    runScriptDialog(ScriptDialog::Alert, securityOrigin, msg, QString(), nullptr);
}

bool PortalPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    return runScriptDialog(ScriptDialog::Confirm, securityOrigin, msg, QString(), nullptr);
}

bool PortalPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                  const QString &defaultValue, QString *result)
{
    return runScriptDialog(ScriptDialog::Prompt, securityOrigin, msg, defaultValue, result);
}

bool PortalPage::acceptPrintRequest()
{
    return runScriptDialog(ScriptDialog::Confirm, url(), fixedText(Strings::PrintQuestion),
                           QString(), nullptr, true);
}

bool PortalPage::runScriptDialog(int kind, const QUrl &origin, const QString &text,
                                 const QString &defaultValue, QString *value, bool onlyWhenRepeated)
{
    if (m_bDialogsBlocked)
        return false;
    const bool repeated = m_sinceDialog.isValid() && m_sinceDialog.elapsed() < kDialogLoopMs;
    if (onlyWhenRepeated && !repeated) {
        m_sinceDialog.start();
        return true;
    }
    // On the heap: the window it belongs to may go while it is up.
    QPointer<ScriptDialog> dialog = new ScriptDialog(ScriptDialog::Kind(kind), siteOrigin(origin),
                                                     text, defaultValue, repeated, window());
    const bool accepted = dialog->run();
    if (!dialog)
        return false;
    m_sinceDialog.start();
    // A window that is closing shows no further dialog of a page in a loop.
    m_bDialogsBlocked = dialog->blockingChosen() || dialog->windowClosing();
    if (accepted && value)
        *value = dialog->value();
    delete dialog;
    return accepted;
}

void PortalPage::askToResendForm()
{
    // One question at a time: a reload asked for meanwhile has its answer coming.
    if (m_bAskingToResend)
        return;
    m_bAskingToResend = true;
    ask(window(), QMessageBox::Question, fixedText(Strings::RepostQuestion), Strings::RepostButton,
        Strings::CancelButton, this, [this](bool resend) {
            m_bAskingToResend = false;
            if (resend)
                runJavaScript(QStringLiteral("location.reload()"));
        });
}

void PortalPage::onLoadingChanged(const QWebEngineLoadingInfo &loadingInfo)
{
    if (loadingInfo.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_bDialogsBlocked = false;
        m_sinceDialog.invalidate();
    }
    const QUrl url = loadingInfo.url().adjusted(QUrl::RemoveFragment);
    if (loadingInfo.status() == QWebEngineLoadingInfo::LoadFailedStatus)
        m_failed.insert(url);
    else if (loadingInfo.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        m_failed.remove(url);
}

void PortalPage::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    // The error page opens nothing: a popup whose load fails shows it too, and each would open
    // the next.
    if (isErrorPage())
        return;
    if (openPopups() >= kMaxPopups) {
        if (!m_bPopupsLimitedSaid) {
            m_bPopupsLimitedSaid = true;
            emit noticeRequested(fixedText(Strings::PopupsLimited));
        }
        return;
    }
    auto *popup = new PortalPopupWindow(profile(), window());
    connect(popup, &QObject::destroyed, PortalProfile::of(profile())->freedMemory(),
            &FreedMemoryRelease::onPageClosed);
    popup->openRequest(request);
}

void PortalPage::onCertificateError(const QWebEngineCertificateError &error)
{
    QWebEngineCertificateError pending = error;
    if (isAlreadyTrusted(pending)) {
        pending.acceptCertificate();
        return;
    }
    pending.defer();
    QTimer::singleShot(0, this, [this, pending] { askAboutCertificate(pending); });
}

bool PortalPage::isAlreadyTrusted(const QWebEngineCertificateError &error) const
{
    // The operator's own authorities (the CA file setting) count as the system's do.
    if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid
        && chainsToCaFile(
            error.certificateChain(), error.url().host(),
            QFile::decodeName(PortalProfile::of(profile())->settings().caFile().value)))
        return true;
    return error.isOverridable()
        && PortalProfile::of(profile())->isCertificateExceptionFor(
            error.url(), error.certificateChain().value(0));
}

void PortalPage::askAboutCertificate(QWebEngineCertificateError error)
{
    QString text = fixedText(Strings::CertificateWarning)
                       .arg(siteOrigin(error.url()), certificateProblem(error));
    if (error.isOverridable())
        text += fixedText(Strings::CertificateContinueNote);
    ask(window(), QMessageBox::Warning, text,
        error.isOverridable() ? Strings::CertificateContinue : nullptr, Strings::CertificateBack,
        this, [this, error](bool proceed) mutable {
            if (proceed) {
                PortalProfile::of(profile())->addCertificateException(
                    error.url(), error.certificateChain().value(0));
                error.acceptCertificate();
            } else {
                error.rejectCertificate();
            }
        });
}

void PortalPage::askAboutExternalLink(const QUrl &url, bool fromFrame)
{
    const QString text = fromFrame
        ? fixedText(Strings::ExternalLinkQuestionEmbedded).arg(url.scheme(), url.toDisplayString())
        : fixedText(Strings::ExternalLinkQuestion)
              .arg(url.scheme(), siteOrigin(this->url()), url.toDisplayString());
    ask(window(), QMessageBox::Question, text, Strings::OpenButton, Strings::DontOpenButton, this,
        [this, url](bool open) {
            if (open)
                openOnDesktop(url, window());
        });
}

void PortalPage::onPermissionRequested(const PermissionRequest &request)
{
    if (!request.what()) {
        request.answer(false);
        return;
    }
    if (const std::optional<bool> answer =
            PortalProfile::of(profile())->permission(request.origin(), request.type())) {
        request.answer(*answer);
        return;
    }
    QTimer::singleShot(0, this, [this, request] { askAboutPermission(request); });
}

void PortalPage::askAboutPermission(const PermissionRequest &request)
{
    // Asked again meanwhile by another page of the same origin: that answer holds.
    PortalProfile *shared = PortalProfile::of(profile());
    if (const std::optional<bool> answer = shared->permission(request.origin(), request.type())) {
        request.answer(*answer);
        return;
    }
    ask(window(), QMessageBox::Question,
        fixedText(Strings::PermissionQuestion)
            .arg(request.origin().toDisplayString(), fixedText(request.what())),
        Strings::AllowButton, Strings::DenyButton, this, [this, request](bool allow) {
            // Answered meanwhile in another question of the same origin: the first answer holds.
            PortalProfile *shared = PortalProfile::of(profile());
            const std::optional<bool> earlier =
                shared->permission(request.origin(), request.type());
            if (!earlier)
                shared->setPermission(request.origin(), request.type(), allow);
            request.answer(earlier.value_or(allow));
        });
}

int PortalPage::openPopups() const
{
    QWidget *portalWindow = window();
    while (qobject_cast<PortalPopupWindow *>(portalWindow) && portalWindow->parentWidget())
        portalWindow = portalWindow->parentWidget()->window();
    if (!portalWindow)
        return 0;
    const QList<PortalPopupWindow *> popups = portalWindow->findChildren<PortalPopupWindow *>();
    // A closed one is hidden at once and deleted a little later.
    return int(std::count_if(popups.cbegin(), popups.cend(),
                             [](const PortalPopupWindow *popup) { return popup->isVisible(); }));
}

bool PortalPage::isErrorPage() const
{
    return !m_errorPage.isEmpty()
        && url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == m_errorPage;
}

QWidget *PortalPage::window() const
{
    QWebEngineView *view = QWebEngineView::forPage(this);
    return view ? view->window() : nullptr;
}
