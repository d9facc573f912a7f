#pragma once

#include "LoginDialogLink.h"
#include "Settings.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <thread>

class BitmapButton;
class KeyStoreJob;
class LoginAttempt;
class LoginMessenger;
class MyOPCStatic;
class QCheckBox;
class QLineEdit;

// The borderless login dialog shown at start: account and password, the remember box, a prompt
// line that follows the focus and the mouse, and three buttons that open portal pages in the
// user's browser. A login request hands the input to the login worker; the dialog ends with
// IDOK once the worker has reported success and ended, and with IDCANCEL when the user quits.
class CLogin : public QDialog, public LoginDialogLink
{
    Q_OBJECT

public:
    explicit CLogin(QWidget *parent = nullptr);
    ~CLogin() override;

    // The application's 500-byte portal address buffer; the worker writes the address into it.
    char *m_pszPortalUrl = nullptr;
    // The program's directory, ending in '/', as the application keeps it: the background image
    // is found there, and the credentials file of a program run in place.
    const char *m_pszAppDir = "";
    // Whether the program was installed: then each user's credentials file is their own
    // (credentialsPaths).
    bool m_installed = false;
    // Where the settings are looked up (the login's hosts and CA file, the portal host of the
    // dialog's links), with the configuration files the application read.
    Settings::Source m_settings;

    // What the login worker uses of the dialog; it calls them on its own thread.
    char *portalUrl() const override;
    void showLoginMessage(const QString &text, std::function<void()> dismissed) override;
    void postLoginSucceeded() override;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    // Fills the fields from the credentials file. Returns false when the file could not be
    // opened: then no control gets the initial focus.
    virtual bool OnInitDialog();
    virtual int OnLoginSucceeded(quintptr wParam, qintptr lParam);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private slots:
    void OnLogin();
    void OnLoginHotItemChange(bool entering);
    void OnForgotPassword();
    void OnCannotLogin();
    void OnContactService();

private:
    bool hasFocusItself() const;
    void releaseWorker();
    void fillRememberedPassword(QByteArray password);
    void showBusy(bool busy);
    void openPortalPage(const char *path);

    QLineEdit *m_editCompany;
    QLineEdit *m_editAccount;
    QLineEdit *m_editPassword;
    MyOPCStatic *m_stPrompt;
    std::thread m_hLoginThread;
    std::shared_ptr<LoginAttempt> m_attempt; // the attempt m_hLoginThread carries out
    LoginMessenger *m_messenger;
    std::shared_ptr<KeyStoreJob> m_passwordJob; // opens the remembered password
    bool m_passwordComing = false; // m_passwordJob has not answered yet
    bool m_loginWhenPasswordCame = false; // a login was asked for while it had not
    bool m_busy = false; // the busy cursor is up, from an accepted request to its answer
    QTimer m_slowAnswer; // from an accepted request: the service is slow to answer
    bool m_rememberAtLogin = false; // the remember box as the request went out
    BitmapButton *m_btnLogin;
    BitmapButton *m_btnQuit;
    QCheckBox *m_btnRemember;
    char m_szBackgroundPath[256] = {};
    char m_szBackground2xPath[256] = {};
    char m_szDataPath[256] = {};
    bool m_initialised = false;
    int m_pressedKey = 0; // Enter or Escape pressed while the dialog itself had the focus
};
