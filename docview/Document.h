#pragma once

#include <QObject>
#include <QString>

class QIODevice;

// The document of the single-document template: the platform's document base, reduced to what
// this program's template and document use.
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(QObject *parent = nullptr);

    // Reads (storing == false) or writes the document's content.
    virtual void Serialize(QIODevice &file, bool storing);
    // Stores the title and asks the frame to refresh its caption (titleChanged).
    virtual void SetTitle(const QString &title);
    // Re-initialises the document for a new, empty one.
    virtual bool OnNewDocument();
    // Opens path for reading and lets Serialize load it; false, with the reason in
    // lastError(), when the file cannot be opened.
    virtual bool OnOpenDocument(const QString &path);
    // Opens path for writing and lets Serialize store into it.
    virtual bool OnSaveDocument(const QString &path);

    QString GetTitle() const;
    QString GetPathName() const;
    // Remembers the file and takes the title from its name (SetTitle).
    void SetPathName(const QString &path);
    QString lastError() const;

    // The document's share of command routing (FrameWindow::OnCmdMsg): the save command
    // (ID_FILE_SAVE). True when the command was handled.
    virtual bool OnCmdMsg(int id);
    // Saves to the document's file, asking for one first when it has none. False when the user
    // cancels or the file cannot be written (reported to the user).
    bool DoFileSave();

signals:
    void titleChanged();
    // The document took a file as its own: opened, or saved under a name.
    void pathNameChanged(const QString &path);

private:
    QString m_strTitle;
    QString m_strPathName;
    QString m_strLastError;
};
