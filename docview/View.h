#pragma once

class Document;
class QWidget;

// What the template and the frame need of a view. A mix-in rather than a widget base, so that
// a view can derive from the widget it is (CQuorvelView is a QWebEngineView). widget() is the
// view itself as a widget: the frame makes it its central widget and owns it from then on.
class View
{
public:
    View() = default;
    virtual ~View() = default;
    View(const View &) = delete;
    View &operator=(const View &) = delete;

    virtual QWidget *widget() = 0;
    // Runs once the frame and the view exist, and again whenever the document is re-created
    // or opened.
    virtual void OnInitialUpdate() = 0;
    // The view's share of command routing, first in the frame's route (FrameWindow::OnCmdMsg).
    // True when the command was handled.
    virtual bool OnCmdMsg(int id)
    {
        (void)id;
        return false;
    }

    Document *GetDocument() const { return m_pDocument; }
    void SetDocument(Document *document) { m_pDocument = document; }

private:
    Document *m_pDocument = nullptr;
};
