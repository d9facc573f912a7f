#include "DownloadManager.h"

#include "DownloadFileName.h"
#include "DownloadWidget.h"
#include "DownloadsWindow.h"
#include "Strings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineView>

#include <algorithm>

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
}

void DownloadManager::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    QString target = m_targets.value(download->id());
    if (target.isEmpty()) {
        target = askTarget(download);
        if (target.isEmpty()) {
            download->cancel();
            return;
        }
        m_targets.insert(download->id(), target);
    }
    // The dialog asked before an existing file is replaced; the engine writes beside it and
    // replaces it only when all the bytes are in.
    const QFileInfo file(target);
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    download->accept();
    QPointer<DownloadWidget> &widget = m_widgets[download->id()];
    if (widget) {
        widget->follow(download);
        return;
    }
    QWidget *owner = windowOf(download);
    if (!owner) {
        // No window is left to show it in; it would run unseen.
        download->cancel();
        return;
    }
    DownloadsWindow *window = DownloadsWindow::of(owner);
    widget = new DownloadWidget(download, window);
    window->add(widget);
    window->showAndRaise();
}

QString DownloadManager::askTarget(QWebEngineDownloadRequest *download)
{
    const QString name = sanitizedDownloadName(download->downloadFileName(),
                                               fixedText(Strings::DownloadFallbackName));
    // A dialog opened on a folder that does not exist would show the current directory
    // instead: the program's, with its files.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);

    // The request must be answered before the slot that got it returns, so the dialog runs
    // here.
    QFileDialog dialog(windowOf(download), fixedText(Strings::SaveDownloadTitle),
                       QDir(folder).filePath(name));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

QWidget *DownloadManager::windowOf(QWebEngineDownloadRequest *download)
{
    QWidget *window = nullptr;
    if (QWebEngineView *view = QWebEngineView::forPage(download->page()))
        window = view->window();
    if (window)
        return programWindow(window);
    // The page's window is gone already (a popup that closed itself): any window of the program.
    if (QWidget *active = QApplication::activeWindow())
        return programWindow(active);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto shown = std::find_if(windows.cbegin(), windows.cend(),
                                    [](const QWidget *w) { return w->isVisible(); });
    return shown != windows.cend() ? *shown : nullptr;
}
