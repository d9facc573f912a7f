#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class CommandLineInfo;
class Document;
class FrameWindow;
class RecentFileList;
class SingleDocTemplate;

// The platform's application object: its title, its profile with the recent-file list, its
// single document template and main window, and the commands New and Open. The program
// derives its application object from it and overrides InitInstance.
class WinApp
{
public:
    // The application title is the product name (string 57344).
    WinApp();
    virtual ~WinApp();

    WinApp(const WinApp &) = delete;
    WinApp &operator=(const WinApp &) = delete;

    // The platform's own initialisation, before InitInstance: the icon of IDR_MAINFRAME becomes
    // the window icon of every window. (The title is not made Qt's display name: the window
    // system would append it to every caption, " - Quorvel" and "信息提示" included.)
    void InitApplication();
    // The base does nothing and succeeds.
    virtual bool InitInstance();
    // Ends the run: the document template goes, with its document, frame and view (widgets
    // must go before the QApplication). Returns the process's exit code.
    virtual int ExitInstance();

    // Keeps the profile under this organisation, in an application named after the title.
    void SetRegistryKey(const QString &key);
    // Loads the recent-file list of maxMRU entries from the profile.
    void LoadStdProfileSettings(int maxMRU);
    // Takes the template over; its opened files go to the recent-file list, and its frames'
    // commands end here (OnCmdMsg).
    void AddDocTemplate(SingleDocTemplate *docTemplate);
    // From the process's arguments (QCoreApplication::arguments()).
    void ParseCommandLine(CommandLineInfo &info) const;
    // A new document, or the file named on the command line. False when that fails or no
    // main window results.
    bool ProcessShellCommand(const CommandLineInfo &info);
    Document *OpenDocumentFile(const QString &path);
    // Added first and written to the profile at once; nothing without a recent-file list.
    void AddToRecentFileList(const QString &path);

    // The application's share of command routing (last in every frame's route).
    virtual bool OnCmdMsg(int id);
    void OnFileNew();
    // Asks for a file (dialog "Open", filter "All Files (*.*)"), then opens it as the document.
    void OnFileOpen();

    QString appTitle() const;
    QString registryKey() const;
    // Null until LoadStdProfileSettings.
    const RecentFileList *recentFileList() const;
    SingleDocTemplate *docTemplate() const;
    FrameWindow *mainWindow() const;

protected:
    // The template's first frame; null until then, and again once it is gone.
    QPointer<FrameWindow> m_pMainWnd;

private:
    void writeRecentFileList() const;

    QString m_strAppTitle;
    QString m_strRegistryKey;
    std::unique_ptr<RecentFileList> m_pRecentFileList;
    std::unique_ptr<SingleDocTemplate> m_pDocTemplate;
};
