#include "PortalPopupWindow.h"

#include "FrameRect.h"
#include "PortalView.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWindow>

PortalPopupWindow::PortalPopupWindow(QWebEngineProfile *profile, QWidget *opener)
    : QWidget(opener, Qt::Window)
    , m_pView(new PortalView(profile, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pView);

    // A page that asked for no size gets most of the opener's.
    const QSize openerSize =
        opener ? opener->size() : QGuiApplication::primaryScreen()->availableSize();
    resize(openerSize * 0.8);

    connect(m_pView, &QWebEngineView::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_pView->page(), &QWebEnginePage::geometryChangeRequested, this,
            &PortalPopupWindow::onGeometryChangeRequested);
    connect(m_pView->page(), &QWebEnginePage::windowCloseRequested, this,
            &PortalPopupWindow::onWindowCloseRequested);
}

void PortalPopupWindow::openRequest(QWebEngineNewWindowRequest &request)
{
    request.openIn(m_pView->page());
    const QRect asked = request.requestedGeometry();
    if (!asked.isEmpty())
        resize(asked.size());
    // A page that named no place gets one over the middle of its opener.
    if (!asked.isEmpty() && !asked.topLeft().isNull())
        move(asked.topLeft());
    else if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());
    // Whole on the screen it opens on, its window manager's frame included.
    const QScreen *screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QSize decoration = frameGeometry().size() - size();
    const QRect fitted =
        fittedPopupRect(QRect(pos(), size() + decoration), screen->availableGeometry());
    move(fitted.topLeft());
    resize(fitted.size() - decoration);
    show();
    m_pView->setFocus();
}

void PortalPopupWindow::onGeometryChangeRequested(const QRect &geometry)
{
    // window.moveTo / resizeTo ask for the window's outer rectangle.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    setGeometry(geometry.marginsRemoved(frame));
}

void PortalPopupWindow::onWindowCloseRequested()
{
    // A question up (a certificate, a sign-in, printing) is answered first: the window goes
    // once the dialog has gone, when nothing of it is left on the stack.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        connect(dialog, &QObject::destroyed, this, &PortalPopupWindow::onWindowCloseRequested,
                Qt::UniqueConnection);
        return;
    }
    close();
}
