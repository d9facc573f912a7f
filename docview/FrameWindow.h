#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class Document;
class View;

// Handed by the template to a frame it creates.
struct CreateContext
{
    std::function<View *(QWidget *parent)> newView; // may be empty: no view
    Document *document = nullptr;
    // The application's share of command routing, last in the frame's route (New, Open,
    // About); may be empty: the route ends at the frame.
    std::function<bool(int id)> applicationCommands;
};

// The platform's frame window on a QMainWindow: creation in the platform's order
// (PreCreateWindow, OnCreate, OnCreateClient) and the caption composed for the document.
class FrameWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrameWindow(QWidget *parent = nullptr);

    // Creates the window: PreCreateWindow, then OnCreate with the context. False when either
    // refuses; the frame is then unusable and the template deletes it.
    bool LoadFrame(const QString &baseTitle, CreateContext *context);

    View *GetActiveView() const;
    Document *GetActiveDocument() const;
    QString baseTitle() const;

    // Caption for the document: its title, " - ", the base title.
    virtual void OnUpdateFrameTitle();

    // Routes a command as the platform does: the active view, then the document, then the
    // frame itself (OnCommand), then the application's commands it was created with. True when
    // one of them handled it.
    bool OnCmdMsg(int id);

protected:
    // Adjusts the window before it exists (flags, hints). False refuses creation.
    virtual bool PreCreateWindow();
    // 0 on success, -1 on failure. The base calls OnCreateClient.
    virtual int OnCreate(CreateContext *context);
    // The base creates the context's view, if any, as the central widget.
    virtual bool OnCreateClient(CreateContext *context);
    // Creates the context's view as the frame's single pane with the given id (the widget's
    // "controlId" property). Null when the context has no view or the view cannot be created.
    View *CreateView(CreateContext *context, int id);
    // The frame's own commands, after the view and the document. The base handles none.
    virtual bool OnCommand(int id);

private:
    QString m_strBaseTitle;
    View *m_pActiveView = nullptr;
    QPointer<QWidget> m_pActiveViewWidget; // the active view's widget: null once it is gone
    QPointer<Document> m_pDocument;
    std::function<bool(int id)> m_applicationCommands;
};
