#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

class FormPostTracker;
class PermissionRequest;
class QWebEngineNewWindowRequest;

// The page policy of the main view and of every popup window: new windows open as popup
// windows on the same profile; addresses only a desktop program handles go there after the
// user agreed; certificate problems and permission requests are put to the user, whose answer
// holds for the run; going back from the error page skips the addresses that failed;
// reloading the answer to a form sent with POST asks before the form is sent again.
class PortalPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // Popup windows open at once per portal window (the main one with all it opened).
    static constexpr int kMaxPopups = 20;

    // errorPage: the view's local error page, empty when it has none.
    PortalPage(QWebEngineProfile *profile, const QUrl &errorPage, QObject *parent);

    void triggerAction(WebAction action, bool checked = false) override;
    // Whether the page's own request to be printed (window.print) goes on to the print dialog:
    // asked first when it comes again soon, refused once the user stopped the page's dialogs.
    bool acceptPrintRequest();
    // The print dialog has gone: a print request soon after it is taken for a loop.
    void printDialogEnded() { m_sinceDialog.start(); }

signals:
    // A short word for the user over the page (a refusal the page caused).
    void noticeRequested(const QString &text);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;

private slots:
    void onLoadingChanged(const QWebEngineLoadingInfo &loadingInfo);
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void onCertificateError(const QWebEngineCertificateError &error);

private:
    QWidget *window() const;
    bool isErrorPage() const;
    int openPopups() const;
    // The one way a page's dialog is shown (ScriptDialog::Kind); false, unseen, once the user
    // stopped them.
    // onlyWhenRepeated: nothing is shown (true) unless it comes soon after the last one.
    bool runScriptDialog(int kind, const QUrl &origin, const QString &text,
                         const QString &defaultValue, QString *value,
                         bool onlyWhenRepeated = false);
    // The one place where a certificate problem is settled without asking.
    bool isAlreadyTrusted(const QWebEngineCertificateError &error) const;
    void askAboutCertificate(QWebEngineCertificateError error);
    // fromFrame: asked by a frame inside the page, which the engine does not name.
    void askAboutExternalLink(const QUrl &url, bool fromFrame);
    void onPermissionRequested(const PermissionRequest &request);
    void askAboutPermission(const PermissionRequest &request);
    void askToResendForm();

    QUrl m_errorPage;
    QSet<QUrl> m_failed;
    FormPostTracker *m_pFormPosts;
    bool m_bAskingToResend = false;
    bool m_bPopupsLimitedSaid = false;
    // Until the page navigates: the user stopped its dialogs.
    bool m_bDialogsBlocked = false;
    // Since the page's last dialog ended; a dialog soon after it offers to stop them.
    QElapsedTimer m_sinceDialog;
};
