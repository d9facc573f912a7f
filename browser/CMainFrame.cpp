#include "CMainFrame.h"

#include "DownloadsWindow.h"
#include "MyStateBar.h"
#include "OwnedMessageBox.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QToolBar>

#include <iterator>

namespace {

const int kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };

struct KeyBinding
{
    int nID;
    QList<QKeySequence> keys;
};

// The frame's key table (IDR_MAINFRAME), as shortcuts of the window. Each key issues its command
// into the frame's route; the ones that nobody handles do nothing. The view gives way to them
// where the browser would keep a key for itself (PortalView).
const KeyBinding kKeyTable[] = {
    { ID_FILE_NEW, { QKeySequence(Qt::CTRL | Qt::Key_N) } },
    { ID_FILE_OPEN, { QKeySequence(Qt::CTRL | Qt::Key_O) } },
    { ID_FILE_SAVE, { QKeySequence(Qt::CTRL | Qt::Key_S) } },
    { ID_EDIT_UNDO,
      { QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace) } },
    { ID_EDIT_CUT,
      { QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete) } },
    { ID_EDIT_COPY,
      { QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert) } },
    { ID_EDIT_PASTE,
      { QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert) } },
    { ID_NEXT_PANE, { QKeySequence(Qt::Key_F6) } },
    { ID_PREV_PANE, { QKeySequence(Qt::SHIFT | Qt::Key_F6) } },
};

} // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : FrameWindow(parent)
{
}

bool CMainFrame::PreCreateWindow()
{
    if (!FrameWindow::PreCreateWindow())
        return false;
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    return true;
}

int CMainFrame::OnCreate(CreateContext *context)
{
    if (FrameWindow::OnCreate(context) == -1)
        return -1;

    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("AFX_IDW_TOOLBAR"));
    m_wndToolBar->setAccessibleName(fixedText(Strings::AccessibleToolBar));
    m_wndToolBar->setMovable(true);
    // Dragged off its edge, the empty strip would become a small floating square.
    m_wndToolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_wndStatusBar = new MyStateBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("AFX_IDW_STATUS_BAR"));
    if (!m_wndStatusBar->SetIndicators(kIndicators, int(std::size(kIndicators))))
        return -1;
    setStatusBar(m_wndStatusBar);
    m_wndStatusBar->showMessage(fixedText(Strings::IdleMessage));

    setMenuWidget(nullptr);
    createKeyTable();
    return 0;
}

void CMainFrame::createKeyTable()
{
    for (const KeyBinding &binding : kKeyTable) {
        auto *action = new QAction(this);
        action->setShortcuts(binding.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int nID = binding.nID;
        connect(action, &QAction::triggered, this, [this, nID] { OnCmdMsg(nID); });
        addAction(action);
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    const auto *downloads = findChild<DownloadsWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (m_bQuitAgreed || !downloads || !downloads->hasRunning()) {
        FrameWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (findChild<QMessageBox *>(QStringLiteral("quitWhileDownloading")))
        return;
    auto *box = new OwnedMessageBox(QMessageBox::Question, fixedText(Strings::ProductName),
                                    fixedText(Strings::DownloadsRunningQuestion),
                                    QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("quitWhileDownloading"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *quit =
        box->addButton(fixedText(Strings::QuitAnywayButton), QMessageBox::AcceptRole);
    QPushButton *stay = box->addButton(fixedText(Strings::DontQuitButton), QMessageBox::RejectRole);
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    connect(box, &QDialog::finished, this, [this, box, quit] {
        if (box->clickedButton() != quit)
            return;
        m_bQuitAgreed = true;
        close();
    });
    box->open();
}
