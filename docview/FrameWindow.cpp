#include "FrameWindow.h"

#include "Document.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "View.h"

FrameWindow::FrameWindow(QWidget *parent)
    : QMainWindow(parent)
{
}

bool FrameWindow::LoadFrame(const QString &baseTitle, CreateContext *context)
{
    m_strBaseTitle = baseTitle;
    setWindowTitle(baseTitle);
    if (!PreCreateWindow())
        return false;
    if (context && context->document) {
        m_pDocument = context->document;
        connect(m_pDocument, &Document::titleChanged, this, &FrameWindow::OnUpdateFrameTitle);
    }
    if (context)
        m_applicationCommands = context->applicationCommands;
    return OnCreate(context) != -1;
}

View *FrameWindow::GetActiveView() const
{
    return m_pActiveViewWidget ? m_pActiveView : nullptr;
}

Document *FrameWindow::GetActiveDocument() const
{
    return m_pDocument;
}

QString FrameWindow::baseTitle() const
{
    return m_strBaseTitle;
}

void FrameWindow::OnUpdateFrameTitle()
{
    if (m_pDocument)
        setWindowTitle(m_pDocument->GetTitle() + fixedText(Strings::TitleSeparator)
                       + m_strBaseTitle);
    else
        setWindowTitle(m_strBaseTitle);
}

bool FrameWindow::OnCmdMsg(int id)
{
    if (View *view = GetActiveView(); view && view->OnCmdMsg(id))
        return true;
    if (m_pDocument && m_pDocument->OnCmdMsg(id))
        return true;
    if (OnCommand(id))
        return true;
    return m_applicationCommands && m_applicationCommands(id);
}

bool FrameWindow::PreCreateWindow()
{
    return true;
}

int FrameWindow::OnCreate(CreateContext *context)
{
    return OnCreateClient(context) ? 0 : -1;
}

bool FrameWindow::OnCreateClient(CreateContext *context)
{
    if (context && context->newView)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return true;
}

View *FrameWindow::CreateView(CreateContext *context, int id)
{
    if (!context || !context->newView)
        return nullptr;
    View *view = context->newView(this);
    if (!view)
        return nullptr;
    QWidget *widget = view->widget();
    widget->setProperty("controlId", id);
    view->SetDocument(context->document);
    setCentralWidget(widget);
    if (!GetActiveView()) {
        m_pActiveView = view;
        m_pActiveViewWidget = widget;
    }
    return view;
}

bool FrameWindow::OnCommand(int id)
{
    Q_UNUSED(id);
    return false;
}
