#include "CQuorvelApp.h"

#include "AfxMessageBox.h"
#include "BrowserSide.h"
#include "BrowserSideLoader.h"
#include "CAboutDlg.h"
#include "CLogin.h"
#include "CommandLineInfo.h"
#include "FrameWindow.h"
#include "Installation.h"
#include "LoginSession.h"
#include "PellwardDLL.h"
#include "ProgramDirectory.h"
#include "QtTranslations.h"
#include "ResourceIds.h"
#include "Settings.h"
#include "SocketInit.h"
#include "Strings.h"

#include <QFile>

#include <cstring>

CQuorvelApp theApp;

CQuorvelApp::CQuorvelApp()
    : WinApp()
    , m_loginStep([this](char *portalUrl, const std::function<void(QWidget *)> &showing) {
        return runLoginDialog(portalUrl, showing);
    })
    // CQuorvelDoc, CMainFrame and CQuorvelView, from the browser library once it is loaded.
    , m_newDocument([this] { return m_browserSide->newDocument(); })
    , m_newFrame([this] { return m_browserSide->newFrame(); })
    , m_newView([this](QWidget *parent) { return m_browserSide->newView(parent); })
{
    // The login record is built on first use: touching it here builds it before this object,
    // so it is destroyed after this object, whatever the order of static construction.
    LoginSession::instance();
    std::memset(m_szPortalUrl, 0, sizeof m_szPortalUrl);
    std::memset(m_szAppDir, 0, sizeof m_szAppDir);
}

CQuorvelApp::~CQuorvelApp() = default;

bool CQuorvelApp::InitInstance()
{
    // Qt's own texts in Chinese: after the login dialog's first paint, before any of them shows.
    ChineseQtTexts qtTexts;
    ProgramDirectory::GetModuleFileName(m_szAppDir, sizeof m_szAppDir);
    ProgramDirectory::CutAfterLastSeparator(m_szAppDir);
    // Before anything looks a setting up: the configuration files of this user and of the
    // installation (or of /etc, run in place).
    const Installation installation = Installation::of(QFile::decodeName(m_szAppDir));
    m_installed = installation.isInstalled();
    m_settings = Settings::Source::fromFiles(Settings::userFile(),
                                             Settings::systemFileIn(installation.configFolder()));

    // The common controls need no start-up on this platform.

    WinApp::InitInstance();

    if (!AfxSocketInit()) {
        AfxMessageBox(fixedText(Strings::SocketInitFailed));
        return false;
    }

    // The browser side (its library, the engine) comes up in the background once the login
    // dialog is on the screen, so that the portal does not wait for it after the login.
    BrowserSideLoader browserEngine(
        m_szAppDir, [this]() -> const char * { return GetPortalUrl(); }, m_settings);
    const auto startAtFirstPaint = [&browserEngine, &qtTexts](QWidget *dialog) {
        qtTexts.installAfterFirstPaintOf(dialog);
        browserEngine.startAtFirstPaintOf(dialog);
    };

    // Any ending of the login other than success ends the program here, without a message
    // and before anything below is touched; the engine's start-up stops.
    if (!m_loginStep || m_loginStep(m_szPortalUrl, startAtFirstPaint) != IDOK) {
        browserEngine.stop();
        return false;
    }

    PellwardSafe();

    // The browser engine's step: only now does its start-up count, waited for if it is still
    // under way, and begun here if the dialog never showed.
    if (!browserEngine.waitUntilStarted()) {
        AfxMessageBox(fixedText(Strings::OleInitFailed));
        return false;
    }
    m_browserSide = browserEngine.takeBrowserSide();

    // Control hosting needs nothing of its own here: the view hosts the engine directly.

    SetRegistryKey(fixedText(Strings::ProfileOrganization));
    LoadStdProfileSettings(4);

    if (!m_newDocument || !m_newFrame || !m_newView)
        return false;
    AddDocTemplate(new SingleDocTemplate(IDR_MAINFRAME, fixedText(Strings::DocTemplate),
                                         m_newDocument, m_newFrame, m_newView));

    CommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo))
        return false;

    // Maximised whatever show state the program was started with; the centred rectangle of
    // the view's initial update stays the restored placement.
    m_pMainWnd->showMaximized();
    m_pMainWnd->setWindowTitle(fixedText(Strings::ProductName));
    return true;
}

int CQuorvelApp::ExitInstance()
{
    const int code = WinApp::ExitInstance();
    m_browserSide.reset();
    return code;
}

int CQuorvelApp::runLoginDialog(char *portalUrl,
                                const std::function<void(QWidget *dialog)> &showing)
{
    CLogin dlg;
    dlg.m_pszPortalUrl = portalUrl;
    dlg.m_pszAppDir = m_szAppDir;
    dlg.m_installed = m_installed;
    dlg.m_settings = m_settings;
    showing(&dlg);
    return dlg.exec();
}

bool CQuorvelApp::OnCmdMsg(int id)
{
    if (id == ID_APP_ABOUT) {
        OnAppAbout();
        return true;
    }
    return WinApp::OnCmdMsg(id);
}

void CQuorvelApp::OnAppAbout()
{
    CAboutDlg aboutDlg(mainWindow());
    aboutDlg.exec();
}

char *CQuorvelApp::GetPortalUrl()
{
    return m_szPortalUrl;
}

void CQuorvelApp::SetLoginStep(LoginStep step)
{
    m_loginStep = std::move(step);
}

void CQuorvelApp::SetDocTemplateClasses(SingleDocTemplate::DocumentFactory newDocument,
                                        SingleDocTemplate::FrameFactory newFrame,
                                        SingleDocTemplate::ViewFactory newView)
{
    m_newDocument = std::move(newDocument);
    m_newFrame = std::move(newFrame);
    m_newView = std::move(newView);
}
