#pragma once

#include "FrameWindow.h"

class MyStateBar;
class QToolBar;

// The browser window's frame: no menu bar, no maximize button, an empty toolbar strip at the
// top, the status bar along the bottom and the browser view as its only pane (FrameWindow's
// OnCreateClient makes it, as AFX_IDW_PANE_FIRST). Caption double clicks that reach the program
// do nothing.
class CMainFrame : public FrameWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget *parent = nullptr);

    MyStateBar *GetStatusBar() const { return m_wndStatusBar; }

protected:
    bool PreCreateWindow() override;
    int OnCreate(CreateContext *context) override;
    // OnLButtonDblClk: consumed.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void createKeyTable();

    MyStateBar *m_wndStatusBar = nullptr;
    QToolBar *m_wndToolBar = nullptr;
};
