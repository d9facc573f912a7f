#include "CLogin.h"

#include "AfxMessageBox.h"
#include "BitmapButton.h"
#include "CredentialsFile.h"
#include "DesktopOpener.h"
#include "DialogUnits.h"
#include "GbkText.h"
#include "ImageFile.h"
#include "KeyStoreJob.h"
#include "LoginAttempt.h"
#include "LoginInput.h"
#include "LoginMessenger.h"
#include "LoginSession.h"
#include "LoginWorker.h"
#include "MyOPCStatic.h"
#include "ResourceIds.h"
#include "SecureWipe.h"
#include "Settings.h"
#include "Strings.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>

#include <chrono>
#include <utility>
#include <iostream>
#include <system_error>

namespace {

// Template 133: 406 x 171 dialog units.
constexpr int kDialogWidthDu = 406;
constexpr int kDialogHeightDu = 171;
// Only the first bytes of the company field go to the service.
constexpr qsizetype kMaxCompanyBytes = 19;
// The remembered password fills its field when the key store answers; the dialog does not wait.
constexpr std::chrono::milliseconds kOpenPasswordLimit { 5000 };
// Sealing may put up the keyring's prompt for a new or locked keyring: time to answer it.
constexpr std::chrono::milliseconds kSealPasswordLimit { 60000 };
// A login still unanswered after this long says that the service is slow.
constexpr int kSlowAnswerMs = 5000;

bool isDialogKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Fills a zeroed path buffer with the path, cut to fit.
void setFilePath(char (&buffer)[256], const QString &path)
{
    qstrncpy(buffer, QFile::encodeName(path).constData(), sizeof buffer);
}

// The same with the program directory followed by `name`.
void setProgramFilePath(char (&buffer)[256], const char *appDir, const char *name)
{
    qstrncpy(buffer, QByteArray(appDir).append(name).constData(), sizeof buffer);
}

QLineEdit *createEdit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

QPushButton *createPageButton(QWidget *parent, const char *name, const char *label,
                              const char *description, const QRect &geometry)
{
    auto *button = new QPushButton(fixedText(label), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setAccessibleDescription(fixedText(description));
    return button;
}

// What a screen reader says of a control: the image buttons and the fields have no text of
// their own that says it.
void describe(QWidget *widget, const char *name, const char *description)
{
    widget->setAccessibleName(fixedText(name));
    widget->setAccessibleDescription(fixedText(description));
}

} // namespace

CLogin::CLogin(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_messenger(new LoginMessenger(this))
{
    setFixedSize(dialogUnitsToPixelsX(kDialogWidthDu), dialogUnitsToPixelsY(kDialogHeightDu));
    describe(this, Strings::LoginDialogName, Strings::LoginDialogDescription);
    // Placed before its window exists, so that the window is made where it shows: moved once
    // it is made, Qt's idea of a frameless window's place could lag behind the window's own,
    // and the screen reader's extents and the input method's candidate list with it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The controls in template order, which is also the tab order.
    m_btnLogin = new BitmapButton(fixedText(Strings::LoginButton), this);
    m_btnLogin->setObjectName(QStringLiteral("IDOK"));
    m_btnLogin->setGeometry(dialogUnitsToPixels(345, 123, 52, 16));
    m_btnLogin->setAutoDefault(false);
    m_btnLogin->setDefault(true);
    describe(m_btnLogin, Strings::LoginButtonName, Strings::LoginButtonDescription);

    m_editAccount = createEdit(this, "account", dialogUnitsToPixels(38, 124, 90, 15));
    m_editPassword = createEdit(this, "password", dialogUnitsToPixels(168, 124, 89, 15));
    m_editPassword->setEchoMode(QLineEdit::Password);
    describe(m_editAccount, Strings::AccountName, Strings::AccountDescription);
    describe(m_editPassword, Strings::PasswordName, Strings::PasswordDescription);

    m_stPrompt = new MyOPCStatic(this);
    m_stPrompt->setObjectName(QStringLiteral("prompt"));
    m_stPrompt->setGeometry(dialogUnitsToPixels(18, 154, 228, 13));
    m_stPrompt->setText(fixedText(Strings::PromptInitial));
    describe(m_stPrompt, Strings::PromptName, Strings::PromptDescription);

    m_btnQuit = new BitmapButton(fixedText(Strings::QuitButton), this);
    m_btnQuit->setObjectName(QStringLiteral("quit"));
    m_btnQuit->setGeometry(dialogUnitsToPixels(386, 6, 10, 10));
    m_btnQuit->setAutoDefault(false);
    describe(m_btnQuit, Strings::QuitButtonName, Strings::QuitButtonDescription);

    m_editCompany = createEdit(this, "company", dialogUnitsToPixels(101, 26, 63, 12));
    m_editCompany->setEnabled(false);
    m_editCompany->hide();

    QPushButton *forgotPassword =
        createPageButton(this, "forgotPassword", Strings::ForgotPasswordButton,
                         Strings::ForgotPasswordDescription, dialogUnitsToPixels(250, 150, 44, 14));
    QPushButton *cannotLogin =
        createPageButton(this, "cannotLogin", Strings::CannotLoginButton,
                         Strings::CannotLoginDescription, dialogUnitsToPixels(300, 150, 43, 14));
    QPushButton *contactService =
        createPageButton(this, "contactService", Strings::ContactServiceButton,
                         Strings::ContactServiceDescription, dialogUnitsToPixels(348, 150, 43, 14));

    m_btnRemember = new QCheckBox(this);
    m_btnRemember->setObjectName(QStringLiteral("remember"));
    m_btnRemember->setGeometry(dialogUnitsToPixels(320, 127, 8, 8));
    describe(m_btnRemember, Strings::RememberName, Strings::RememberDescription);

    m_slowAnswer.setSingleShot(true);
    m_slowAnswer.setInterval(kSlowAnswerMs);
    connect(&m_slowAnswer, &QTimer::timeout, this,
            [this] { m_stPrompt->SetLabelText(fixedText(Strings::PromptLoggingInSlowly)); });
    connect(m_btnLogin, &QPushButton::clicked, this, &CLogin::OnLogin);
    connect(m_btnLogin, &BitmapButton::hotItemChanged, this, &CLogin::OnLoginHotItemChange);
    connect(m_btnQuit, &QPushButton::clicked, this, &CLogin::reject);
    connect(forgotPassword, &QPushButton::clicked, this, &CLogin::OnForgotPassword);
    connect(cannotLogin, &QPushButton::clicked, this, &CLogin::OnCannotLogin);
    connect(contactService, &QPushButton::clicked, this, &CLogin::OnContactService);
    m_editAccount->installEventFilter(this);
    m_editPassword->installEventFilter(this);
}

CLogin::~CLogin()
{
    if (m_passwordJob)
        m_passwordJob->cancel();
    releaseWorker();
    showBusy(false);
}

char *CLogin::portalUrl() const
{
    return m_pszPortalUrl;
}

void CLogin::showLoginMessage(const QString &text, std::function<void()> dismissed)
{
    // The worker's thread; the attempt has its answer.
    const auto idle = [this] { showBusy(false); };
    QMetaObject::invokeMethod(this, idle, Qt::QueuedConnection);
    m_messenger->showLoginMessage(text, std::move(dismissed));
}

void CLogin::postLoginSucceeded()
{
    m_messenger->postLoginSucceeded();
}

void CLogin::releaseWorker()
{
    if (!m_hLoginThread.joinable())
        return;
    // A worker still running is cut off from the dialog and left to end on its own, so that
    // quitting never waits for the service.
    if (m_attempt->finished()) {
        m_hLoginThread.join();
    } else {
        m_attempt->abandon();
        m_hLoginThread.detach();
    }
    m_attempt.reset();
}

bool CLogin::OnInitDialog()
{
    m_btnLogin->LoadBitmaps(IDB_LOGIN_NORMAL, IDB_LOGIN_PRESSED, IDB_LOGIN_PRESSED);
    m_btnQuit->LoadBitmaps(IDB_QUIT_NORMAL, IDB_QUIT_PRESSED, IDB_QUIT_PRESSED);

    setProgramFilePath(m_szBackgroundPath, m_pszAppDir, Strings::LoginBackgroundFile);
    setProgramFilePath(m_szBackground2xPath, m_pszAppDir, Strings::LoginBackgroundFile2x);
    const CredentialsPaths paths = credentialsPaths(m_pszAppDir, m_installed);
    setFilePath(m_szDataPath, paths.own);

    std::optional<RememberedCredentials> remembered =
        ReadCredentialsFile(QFile::decodeName(m_szDataPath));
    if (!remembered && !paths.fallback.isEmpty())
        remembered = ReadCredentialsFile(paths.fallback);
    if (!remembered)
        return false;
    if (!remembered->account.isEmpty()) {
        m_editAccount->setText(GbkText::toUnicode(remembered->account));
        m_editPassword->setText(GbkText::toUnicode(remembered->password));
        m_btnRemember->setChecked(true);
        if (!remembered->sealedPassword.isEmpty()) {
            m_passwordComing = true;
            // The job's thread; cancelled before this dialog goes.
            m_passwordJob = OpenRememberedPassword(
                remembered->sealedPassword, kOpenPasswordLimit, [this](const QByteArray &password) {
                    QMetaObject::invokeMethod(
                        this, [this, password] { fillRememberedPassword(password); },
                        Qt::QueuedConnection);
                });
        }
    }
    return true;
}

void CLogin::fillRememberedPassword(QByteArray password)
{
    m_passwordComing = false;
    // The opened password's bytes, shared by the key-store job's copies, go once it is shown.
    const auto wipeOpened = qScopeGuard([&password] { secureWipe(password); });
    // What the user typed meanwhile stays.
    if (!m_editPassword->text().isEmpty() || m_editPassword->isModified()) {
        m_loginWhenPasswordCame = false;
        return;
    }
    if (password.isEmpty()) {
        // The key store refused, or did not answer in time: the user types it.
        m_loginWhenPasswordCame = false;
        m_stPrompt->SetLabelText(fixedText(Strings::PromptRememberedUnreadable));
        return;
    }
    QString text = GbkText::toUnicode(password);
    m_editPassword->setText(text);
    text.clear();
    if (std::exchange(m_loginWhenPasswordCame, false))
        OnLogin();
}

void CLogin::showBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_stPrompt->SetLabelText(fixedText(Strings::PromptLoggingIn));
        m_slowAnswer.start();
    } else {
        QGuiApplication::restoreOverrideCursor();
        m_slowAnswer.stop();
        m_stPrompt->SetLabelText(fixedText(Strings::PromptWelcome));
    }
}

void CLogin::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        // The first tab stop, the login button, gets the focus; or, when nothing could be
        // read, the dialog keeps it itself and no control has it.
        if (OnInitDialog())
            m_btnLogin->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void CLogin::paintEvent(QPaintEvent *)
{
    // Read afresh for every paint, so a replaced file shows at once; a bitmap, as its name says.
    // A screen scaled by more than 1 gets the one drawn at twice the size, where it is there.
    QImage background;
    if (devicePixelRatioF() > 1)
        background = readImageFile(QFile::decodeName(m_szBackground2xPath), "BMP");
    if (background.isNull())
        background = readImageFile(QFile::decodeName(m_szBackgroundPath), "BMP");
    if (background.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), background);
}

void CLogin::OnLogin()
{
    // The remembered password is still being opened: the login goes out once it is there (or
    // the key store's time is up), not with an empty password.
    if (m_passwordComing && m_editPassword->text().isEmpty() && !m_editPassword->isModified()) {
        m_loginWhenPasswordCame = true;
        return;
    }
    LoginSession &session = LoginSession::instance();
    if (!session.m_inFlight.TryLock())
        return;

    const QByteArray company = GbkText::fromUnicode(m_editCompany->text()).left(kMaxCompanyBytes);
    const QByteArray account = GbkText::fromUnicode(m_editAccount->text());
    QByteArray password = GbkText::fromUnicode(m_editPassword->text());
    const auto wipeTyped = qScopeGuard([&password] { secureWipe(password); });
    if (const char *rejected = ValidateLoginInput(account, password)) {
        m_stPrompt->SetLabelText(fixedText(rejected));
        session.m_inFlight.Unlock();
        return;
    }

    // The earlier worker freed the guard as its last step, so it has ended or is ending.
    releaseWorker();
    // The earlier attempt's password, which nothing uses any longer, goes before the new one.
    secureWipe(session.m_strPassword);
    session.m_strAccount = account;
    // A copy of its own, so that wiping the one read from the field leaves it.
    session.m_strPassword = QByteArray(password.constData(), password.size());
    session.m_strCompany = company;

    auto attempt = std::make_shared<LoginAttempt>(*this, session, m_settings);
    try {
        m_hLoginThread = std::thread(LoginThreadProc, attempt);
        m_attempt = std::move(attempt);
        showBusy(true);
    } catch (const std::system_error &) {
        session.m_inFlight.Unlock();
    }
    // What the box says when the request went out is what a successful login remembers.
    m_rememberAtLogin = m_btnRemember->isChecked();
}

int CLogin::OnLoginSucceeded(quintptr, qintptr)
{
    // The worker posts the message just before it ends. A success that arrives after the user
    // quit during the attempt has no worker left to wait for, and changes nothing.
    if (!m_hLoginThread.joinable())
        return 0;
    m_hLoginThread.join();
    m_attempt.reset();
    // Only an accepted login changes data.dat: a mistyped password never replaces the one that
    // worked, and a refused login leaves the file as it was.
    LoginSession &session = LoginSession::instance();
    const CredentialsPaths paths = credentialsPaths(m_pszAppDir, m_installed);
    prepareCredentialsFolder(paths);
    setFilePath(m_szDataPath, paths.own);
    RememberCredentials(QFile::decodeName(m_szDataPath), m_rememberAtLogin, session.m_strAccount,
                        session.m_strPassword, kSealPasswordLimit);
    // The exchange is over and the sealing has a copy of its own: the session's goes.
    secureWipe(session.m_strPassword);
    done(IDOK);
    return 1;
}

bool CLogin::event(QEvent *event)
{
    if (event->type() == LoginMessenger::LoginSucceededEvent) {
        OnLoginSucceeded(0, 0);
        return true;
    }
    return QDialog::event(event);
}

bool CLogin::eventFilter(QObject *watched, QEvent *event)
{
    // While a login is under way the prompt line says so, wherever the focus goes.
    if (m_busy)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        m_stPrompt->SetLabelText(
            fixedText(watched == m_editAccount ? Strings::PromptAccount : Strings::PromptPassword));
    } else if (event->type() == QEvent::FocusOut) {
        m_stPrompt->SetLabelText(fixedText(Strings::PromptWelcome));
    }
    return QDialog::eventFilter(watched, event);
}

void CLogin::OnLoginHotItemChange(bool entering)
{
    if (m_busy)
        return;
    m_stPrompt->SetLabelText(
        fixedText(entering ? Strings::PromptLoginHover : Strings::PromptWelcome));
}

bool CLogin::hasFocusItself() const
{
    const QWidget *focus = focusWidget();
    return !focus || focus == this;
}

void CLogin::keyPressEvent(QKeyEvent *event)
{
    // With no control focused, Enter and Escape belong to the dialog and act when released;
    // a control with the focus gets the usual dialog keys on the press.
    if (hasFocusItself() && isDialogKey(event->key())) {
        if (!event->isAutoRepeat())
            m_pressedKey = event->key();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLogin::keyReleaseEvent(QKeyEvent *event)
{
    // One keystroke acts once, and only when its press came here too: Enter or Escape pressed
    // to close a message box and released over the dialog changes nothing.
    const int key = event->key();
    if (!event->isAutoRepeat() && isDialogKey(key) && key == m_pressedKey && hasFocusItself()) {
        m_pressedKey = 0;
        if (key == Qt::Key_Escape)
            reject();
        else
            OnLogin();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void CLogin::done(int result)
{
    // However the dialog ends: the remembered password is no longer wanted, the cursor goes back.
    if (m_passwordJob)
        m_passwordJob->cancel();
    showBusy(false);
    // The password field's text, which the field shares with this copy, is overwritten where it
    // lies; emptying the field also drops its undo history.
    QString typed = m_editPassword->text();
    secureWipe(typed);
    m_editPassword->setText(QString());
    QDialog::done(result);
}

void CLogin::reject()
{
    // Quit at once, also while an attempt is in flight: its outcome is dropped.
    releaseWorker();
    done(IDCANCEL);
}

void CLogin::openPortalPage(const char *path)
{
    const Settings::Setting portalHost = m_settings.portalHost();
    if (!portalHost.usable()) {
        std::cerr << portalHost.problem.constData() << '\n';
        AfxMessageBox(settingUnusableText(portalHost.problem));
        return;
    }
    const QByteArray address = Settings::originOf(portalHost.value) + path;
    openOnDesktop(QUrl(QString::fromLatin1(address)), this);
}

void CLogin::OnForgotPassword()
{
    openPortalPage(Strings::ForgotPasswordPath);
}

void CLogin::OnCannotLogin()
{
    openPortalPage(Strings::CannotLoginPath);
}

void CLogin::OnContactService()
{
    openPortalPage(Strings::ContactServicePath);
}
