#include "WinApp.h"

#include "CommandLineInfo.h"
#include "Document.h"
#include "FileDialogFolder.h"
#include "FrameWindow.h"
#include "ImageFile.h"
#include "RecentFileList.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QPixmap>
#include <QSettings>

WinApp::WinApp()
    : m_strAppTitle(fixedText(Strings::ProductName))
{
}

WinApp::~WinApp() = default;

void WinApp::InitApplication()
{
    // Named by id alone: read as the PNG it is, so that neither the MIME database nor the image
    // plugins are consulted to recognise it.
    QApplication::setWindowIcon(QIcon(
        QPixmap::fromImage(readImageFile(QStringLiteral(":/icons/%1").arg(IDR_MAINFRAME), "PNG"))));
}

bool WinApp::InitInstance()
{
    return true;
}

int WinApp::ExitInstance()
{
    m_pDocTemplate.reset();
    return 0;
}

void WinApp::SetRegistryKey(const QString &key)
{
    m_strRegistryKey = key;
}

void WinApp::LoadStdProfileSettings(int maxMRU)
{
    m_pRecentFileList = std::make_unique<RecentFileList>(
        fixedText(Strings::RecentFileSection), fixedText(Strings::RecentFileEntry), maxMRU);
    QSettings profile(m_strRegistryKey, m_strAppTitle);
    m_pRecentFileList->ReadList(profile);
}

void WinApp::AddDocTemplate(SingleDocTemplate *docTemplate)
{
    m_pDocTemplate.reset(docTemplate);
    QObject::connect(docTemplate, &SingleDocTemplate::documentOpened, docTemplate,
                     [this](const QString &path) { AddToRecentFileList(path); });
    docTemplate->SetApplicationCommands([this](int id) { return OnCmdMsg(id); });
}

void WinApp::ParseCommandLine(CommandLineInfo &info) const
{
    info.ParseCommandLine(QCoreApplication::arguments().mid(1));
}

bool WinApp::ProcessShellCommand(const CommandLineInfo &info)
{
    switch (info.m_nShellCommand) {
    case CommandLineInfo::FileNew:
        OnFileNew();
        return !m_pMainWnd.isNull();
    case CommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) && !m_pMainWnd.isNull();
    }
    return false;
}

Document *WinApp::OpenDocumentFile(const QString &path)
{
    if (!m_pDocTemplate)
        return nullptr;
    Document *document = m_pDocTemplate->OpenDocumentFile(path);
    if (document && !m_pMainWnd)
        m_pMainWnd = m_pDocTemplate->frame();
    return document;
}

void WinApp::AddToRecentFileList(const QString &path)
{
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(path);
    writeRecentFileList();
}

bool WinApp::OnCmdMsg(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    default:
        return false;
    }
}

void WinApp::OnFileNew()
{
    OpenDocumentFile(QString());
}

void WinApp::OnFileOpen()
{
    QFileDialog dialog(m_pMainWnd, fixedText(Strings::OpenDialogTitle));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(fileDialogFolder());
    dialog.setNameFilter(fixedText(Strings::OpenDialogFilter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(dialog.selectedFiles().constFirst());
}

QString WinApp::appTitle() const
{
    return m_strAppTitle;
}

QString WinApp::registryKey() const
{
    return m_strRegistryKey;
}

const RecentFileList *WinApp::recentFileList() const
{
    return m_pRecentFileList.get();
}

SingleDocTemplate *WinApp::docTemplate() const
{
    return m_pDocTemplate.get();
}

FrameWindow *WinApp::mainWindow() const
{
    return m_pMainWnd;
}

void WinApp::writeRecentFileList() const
{
    QSettings profile(m_strRegistryKey, m_strAppTitle);
    m_pRecentFileList->WriteList(profile);
}
