#include "CMainFrame.h"

#include "MyStateBar.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QToolBar>

#include <algorithm>
#include <iterator>

namespace {

const int kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };

struct KeyBinding
{
    int nID;
    QList<QKeySequence> keys;
};

// The frame's key table (IDR_MAINFRAME). Each key issues its command into the frame's route;
// the ones that nobody handles do nothing.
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

bool isInKeyTable(const QKeyEvent *event)
{
    const QKeySequence key(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    return std::any_of(std::begin(kKeyTable), std::end(kKeyTable),
                       [&key](const KeyBinding &binding) { return binding.keys.contains(key); });
}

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

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Before the key reaches the focused widget, the shortcut system asks it whether it wants
    // the key itself. The browser says yes to its editing keys (undo, cut, copy, paste), which
    // would take them from the key table; the question is therefore kept from the focused
    // widget of this frame for the keys of the table, and the table's command runs. Only the
    // focus widget is compared, by address: the browser passes the question on to objects of
    // its own that are not widgets.
    // The filter sees every event of the application: the type is looked at first.
    if (event->type() == QEvent::ShortcutOverride) {
        QWidget *focus = QApplication::focusWidget();
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (focus && watched == focus && focus->window() == this && isInKeyTable(keyEvent)) {
            keyEvent->ignore();
            return true;
        }
    }
    return FrameWindow::eventFilter(watched, event);
}

void CMainFrame::createKeyTable()
{
    qApp->installEventFilter(this);
    for (const KeyBinding &binding : kKeyTable) {
        auto *action = new QAction(this);
        action->setShortcuts(binding.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        const int nID = binding.nID;
        connect(action, &QAction::triggered, this, [this, nID] { OnCmdMsg(nID); });
        addAction(action);
    }
}
