#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Document;
class FrameWindow;
class View;
class QWidget;

// The platform's single-document template: one document, one frame, one view.
class SingleDocTemplate : public QObject
{
    Q_OBJECT

public:
    using DocumentFactory = std::function<Document *()>;
    using FrameFactory = std::function<FrameWindow *()>;
    using ViewFactory = std::function<View *(QWidget *parent)>;
    using CommandHandler = std::function<bool(int id)>;

    // The seven newline-separated fields of the document string.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    SingleDocTemplate(int resourceId, const QString &docString, DocumentFactory newDocument,
                      FrameFactory newFrame, ViewFactory newView, QObject *parent = nullptr);
    ~SingleDocTemplate() override;

    // An empty path creates (or re-creates) the document as a new one, any other path opens
    // that file as the document. The first call also creates the frame and the view. Then the
    // view's initial update runs and the frame refreshes its caption. Null on failure, after
    // the failure has been reported to the user where the platform does so.
    Document *OpenDocumentFile(const QString &path);

    // The application's commands, handed to every frame made from now on as the last step of
    // its command route (WinApp::AddDocTemplate gives its own).
    void SetApplicationCommands(CommandHandler applicationCommands);

    int resourceId() const;
    QString GetDocString(DocStringIndex index) const;
    Document *document() const;
    FrameWindow *frame() const;

signals:
    // A file was opened as the document, or the document was saved under a name (for the
    // recent-file list).
    void documentOpened(const QString &path);

private:
    int m_nResourceId;
    QString m_strDocString;
    DocumentFactory m_newDocument;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    CommandHandler m_applicationCommands;
    // Set the document's default title, as the platform does before a new document.
    void SetDefaultTitle(Document *document) const;
    // Undoes what a failed OpenDocumentFile created.
    void discardCreated(bool documentCreated, bool frameCreated);

    Document *m_pDocument = nullptr; // a child of the template
    QPointer<FrameWindow> m_pFrame; // top level; the template deletes it, unless it went first
};
