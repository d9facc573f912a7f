#pragma once

#include "FrameWindow.h"

class MyStateBar;
class QToolBar;

// The browser window's frame: no menu bar, no maximize button, an empty toolbar strip at the
// top, the status bar along the bottom and the browser view as its only pane (FrameWindow's
// OnCreateClient makes it, as AFX_IDW_PANE_FIRST). The caption is the window manager's: its
// double click never reaches the program, and without a maximize button the manager is told
// that the frame is not to be maximized.
class CMainFrame : public FrameWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget *parent = nullptr);

    MyStateBar *GetStatusBar() const { return m_wndStatusBar; }

protected:
    bool PreCreateWindow() override;
    // While downloads run, closing asks first (不退出 the default); they would be lost.
    void closeEvent(QCloseEvent *event) override;
    int OnCreate(CreateContext *context) override;

private:
    void createKeyTable();

    MyStateBar *m_wndStatusBar = nullptr;
    bool m_bQuitAgreed = false; // the user agreed to quit while downloads ran
    QToolBar *m_wndToolBar = nullptr;
};
