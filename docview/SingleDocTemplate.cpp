#include "SingleDocTemplate.h"

#include "AfxMessageBox.h"
#include "Document.h"
#include "FrameWindow.h"
#include "Strings.h"
#include "View.h"

SingleDocTemplate::SingleDocTemplate(int resourceId, const QString &docString,
                                     DocumentFactory newDocument, FrameFactory newFrame,
                                     ViewFactory newView, QObject *parent)
    : QObject(parent)
    , m_nResourceId(resourceId)
    , m_strDocString(docString)
    , m_newDocument(std::move(newDocument))
    , m_newFrame(std::move(newFrame))
    , m_newView(std::move(newView))
{
}

SingleDocTemplate::~SingleDocTemplate()
{
    // The frame and its view go before the document they show.
    delete m_pFrame;
}

Document *SingleDocTemplate::OpenDocumentFile(const QString &path)
{
    bool documentCreated = false;
    if (!m_pDocument) {
        m_pDocument = m_newDocument ? m_newDocument() : nullptr;
        if (!m_pDocument) {
            AfxMessageBox(fixedText(Strings::CreateDocumentFailed));
            return nullptr;
        }
        m_pDocument->setParent(this);
        connect(m_pDocument, &Document::pathNameChanged, this, &SingleDocTemplate::documentOpened);
        documentCreated = true;
    }

    bool frameCreated = false;
    if (!m_pFrame) {
        FrameWindow *frame = m_newFrame ? m_newFrame() : nullptr;
        CreateContext context { m_newView, m_pDocument, m_applicationCommands };
        if (!frame || !frame->LoadFrame(GetDocString(windowTitle), &context)) {
            delete frame;
            discardCreated(documentCreated, false);
            AfxMessageBox(fixedText(Strings::CreateDocumentFailed));
            return nullptr;
        }
        m_pFrame = frame;
        frameCreated = true;
    }

    if (path.isEmpty()) {
        SetDefaultTitle(m_pDocument);
        if (!m_pDocument->OnNewDocument()) {
            discardCreated(documentCreated, frameCreated);
            return nullptr;
        }
    } else {
        if (!m_pDocument->OnOpenDocument(path)) {
            const QString reason = m_pDocument->lastError();
            discardCreated(documentCreated, frameCreated);
            AfxMessageBox(fixedText(Strings::OpenDocumentFailed).arg(path, reason));
            return nullptr;
        }
        m_pDocument->SetPathName(path);
    }

    if (View *view = m_pFrame->GetActiveView())
        view->OnInitialUpdate();
    m_pFrame->OnUpdateFrameTitle();
    return m_pDocument;
}

void SingleDocTemplate::SetApplicationCommands(CommandHandler applicationCommands)
{
    m_applicationCommands = std::move(applicationCommands);
}

int SingleDocTemplate::resourceId() const
{
    return m_nResourceId;
}

QString SingleDocTemplate::GetDocString(DocStringIndex index) const
{
    return m_strDocString.section(QLatin1Char('\n'), index, index);
}

Document *SingleDocTemplate::document() const
{
    return m_pDocument;
}

FrameWindow *SingleDocTemplate::frame() const
{
    return m_pFrame;
}

void SingleDocTemplate::SetDefaultTitle(Document *document) const
{
    QString title = GetDocString(docName);
    if (title.isEmpty())
        title = fixedText(Strings::UntitledDocument);
    document->SetTitle(title);
}

void SingleDocTemplate::discardCreated(bool documentCreated, bool frameCreated)
{
    if (frameCreated)
        delete m_pFrame;
    if (documentCreated) {
        delete m_pDocument;
        m_pDocument = nullptr;
    }
}
