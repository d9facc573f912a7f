#include "DownloadManager.h"

#include "DownloadFileName.h"
#include "DownloadWidget.h"
#include "Strings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
}

void DownloadManager::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    const QString name = sanitizedDownloadName(download->downloadFileName(),
                                               fixedText(Strings::DownloadFallbackName));
    // A dialog opened on a folder that does not exist would show the current directory
    // instead: the program's, with its files.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);

    // The request must be answered before this slot returns, so the dialog runs here.
    QFileDialog dialog(windowOf(download), fixedText(Strings::SaveDownloadTitle),
                       QDir(folder).filePath(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        download->cancel();
        return;
    }
    // The dialog asked before an existing file is replaced; the engine writes beside it and
    // replaces it only when all the bytes are in.
    const QFileInfo target(dialog.selectedFiles().constFirst());
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
    (new DownloadWidget(download, windowOf(download)))->show();
}

QWidget *DownloadManager::windowOf(QWebEngineDownloadRequest *download)
{
    // The program's own window rather than the popup that asked: a page often closes its popup
    // as soon as the download has started, and the download's window must stay.
    QWidget *window = nullptr;
    if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
        window = view->window();
    if (!window)
        return QApplication::activeWindow();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}
