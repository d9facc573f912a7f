#include "FirstFrameWarmUp.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEngineView>

FirstFrameWarmUp::FirstFrameWarmUp(QObject *parent)
    : QObject(parent)
{
}

FirstFrameWarmUp::~FirstFrameWarmUp()
{
    end();
}

void FirstFrameWarmUp::begin(QWebEnginePage *page)
{
    // Elsewhere a window cannot be kept off the screen and out of the window manager's hands.
    if (m_window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_window = new QWidget(nullptr,
                           Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                               | Qt::WindowDoesNotAcceptFocus);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QWebEngineView;
    view->setFocusPolicy(Qt::NoFocus);
    view->setPage(page);
    layout->addWidget(view, 1);
    layout->addWidget(new QLabel(QStringLiteral("x")));
    // A few pixels are enough: what is compiled does not depend on the size.
    m_window->setGeometry(-200, -200, 97, 83);
    m_window->show();
}

void FirstFrameWarmUp::end()
{
    delete m_window;
}
