#pragma once

#include "Settings.h"
#include "SingleDocTemplate.h"
#include "WinApp.h"

#include <functional>
#include <memory>

class BrowserSide;
class QWidget;

// The application object: start-up in its fixed order, the portal address that the login
// fills and the browser view opens, and the program directory under which the login dialog
// finds its files. Exactly one exists: theApp.
class CQuorvelApp : public WinApp
{
public:
    CQuorvelApp();
    ~CQuorvelApp() override;

    // The whole start-up: true once the main window is up, false when the program is to end.
    bool InitInstance() override;
    // The base's, then the browser side goes.
    int ExitInstance() override;
    // ID_APP_ABOUT, then the base's New and Open.
    bool OnCmdMsg(int id) override;
    void OnAppAbout();

    // m_szPortalUrl: the storage the login worker writes through the dialog's m_pszPortalUrl.
    char *GetPortalUrl();

    // The login step: runs the login dialog modally with its m_pszPortalUrl pointing at
    // portalUrl and returns how the dialog ended (IDOK only after a successful login). The
    // dialog goes to showing just before it is shown: the browser side starts at its first
    // paint. CLogin by default; a test may stand in for the dialog.
    using LoginStep =
        std::function<int(char *portalUrl, const std::function<void(QWidget *dialog)> &showing)>;
    void SetLoginStep(LoginStep step);

    // The classes the document template binds: CQuorvelDoc, CMainFrame and CQuorvelView by
    // default; a test may bind its own. A missing one makes the template fail to be created.
    void SetDocTemplateClasses(SingleDocTemplate::DocumentFactory newDocument,
                               SingleDocTemplate::FrameFactory newFrame,
                               SingleDocTemplate::ViewFactory newView);

    char m_szPortalUrl[500]; // the portal address: terminated, at most 499 bytes
    char m_szAppDir[256]; // the program's directory, ending in '/'
    bool m_installed = false; // the program was installed, not run in place (Installation)
    // The settings with the configuration files of this user and of the installation, read at
    // the start of InitInstance.
    Settings::Source m_settings;

private:
    int runLoginDialog(char *portalUrl, const std::function<void(QWidget *dialog)> &showing);

    LoginStep m_loginStep;
    std::unique_ptr<BrowserSide> m_browserSide; // the loaded browser library's, after the login
    SingleDocTemplate::DocumentFactory m_newDocument;
    SingleDocTemplate::FrameFactory m_newFrame;
    SingleDocTemplate::ViewFactory m_newView;
};

extern CQuorvelApp theApp;
