#include "Document.h"

#include "AfxMessageBox.h"
#include "FileDialogFolder.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

Document::Document(QObject *parent)
    : QObject(parent)
{
}

void Document::Serialize(QIODevice &file, bool storing)
{
    Q_UNUSED(file);
    Q_UNUSED(storing);
}

void Document::SetTitle(const QString &title)
{
    m_strTitle = title;
    emit titleChanged();
}

bool Document::OnNewDocument()
{
    m_strPathName.clear();
    m_strLastError.clear();
    return true;
}

bool Document::OnOpenDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_strLastError = file.errorString();
        return false;
    }
    m_strLastError.clear();
    Serialize(file, false);
    return true;
}

bool Document::OnSaveDocument(const QString &path)
{
    // Written beside the target and renamed over it, so a failed save leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_strLastError = file.errorString();
        return false;
    }
    Serialize(file, true);
    if (!file.commit()) {
        m_strLastError = file.errorString();
        return false;
    }
    m_strLastError.clear();
    return true;
}

QString Document::GetTitle() const
{
    return m_strTitle;
}

QString Document::GetPathName() const
{
    return m_strPathName;
}

void Document::SetPathName(const QString &path)
{
    const QFileInfo info(path);
    m_strPathName = info.absoluteFilePath();
    SetTitle(info.fileName());
    emit pathNameChanged(m_strPathName);
}

QString Document::lastError() const
{
    return m_strLastError;
}

bool Document::OnCmdMsg(int id)
{
    if (id == ID_FILE_SAVE) {
        DoFileSave();
        return true;
    }
    return false;
}

bool Document::DoFileSave()
{
    QString path = m_strPathName;
    if (path.isEmpty()) {
        QFileDialog dialog(QApplication::activeWindow(),
                           QString::fromUtf8(Strings::SaveAsDialogTitle));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(fileDialogFolder());
        dialog.setNameFilter(QString::fromUtf8(Strings::OpenDialogFilter));
        dialog.selectFile(m_strTitle);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().constFirst();
    }
    if (!OnSaveDocument(path)) {
        AfxMessageBox(QString::fromUtf8(Strings::SaveDocumentFailed).arg(path, m_strLastError));
        return false;
    }
    SetPathName(path);
    return true;
}
