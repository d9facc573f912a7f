#include "FirstFrameWarmUp.h"

#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

constexpr int kWidth = 97;
constexpr int kViewHeight = 81;
constexpr int kLabelHeight = 9;
constexpr int kTakeDownAfterMs = 1000;

} // namespace

FirstFrameWarmUp::FirstFrameWarmUp(QObject *parent)
    : QObject(parent)
{
}

FirstFrameWarmUp::~FirstFrameWarmUp()
{
    delete m_window;
    delete m_leaving;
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
    // Widgets drawn beside the engine's, as in the portal's window: the window's contents then
    // blend over the engine's frame there too.
    auto *label = new QLabel(QStringLiteral("x"));
    label->setFixedHeight(kLabelHeight);
    layout->addWidget(label);
    // A few pixels do. The driver compiles other code for textures whose sides are powers of
    // two, which a maximized window's are not: neither are these.
    m_window->setGeometry(-200, -200, kWidth, kViewHeight + kLabelHeight);
    m_window->show();
}

void FirstFrameWarmUp::end(QWebEnginePage *page)
{
    if (!m_window) {
        delete page;
        return;
    }
    // Taking the window's graphics and the page down costs the user-interface thread some
    // milliseconds, which the portal's first frame, made just now, is not to wait for: they go
    // together a while later.
    m_window->hide();
    page->setParent(m_window);
    QTimer::singleShot(kTakeDownAfterMs, m_window.data(), &QObject::deleteLater);
    m_leaving = m_window;
    m_window = nullptr;
}
