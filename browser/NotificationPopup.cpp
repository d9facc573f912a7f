#include "NotificationPopup.h"

#include "Strings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineNotification>

namespace {

const int kShownMs = 10000;

} // namespace

void NotificationPopup::present(std::unique_ptr<QWebEngineNotification> notification)
{
    auto *popup = new NotificationPopup(std::move(notification));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    popup->adjustSize();
    popup->move(screen.bottomRight() - QPoint(popup->width() + 16, popup->height() + 16));
    popup->show();
    popup->m_pNotification->show();
}

NotificationPopup::NotificationPopup(std::unique_ptr<QWebEngineNotification> notification)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
    , m_pNotification(std::move(notification))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(280);
    setMaximumWidth(420);

    auto *title = new QLabel(m_pNotification->title(), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *message = new QLabel(m_pNotification->message(), this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *origin = new QLabel(m_pNotification->origin().host(), this);
    origin->setTextFormat(Qt::PlainText);
    auto *closeButton = new QToolButton(this);
    closeButton->setText(fixedText(Strings::CloseButton));

    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(message);
    layout->addWidget(origin);
    setStyleSheet(QStringLiteral("NotificationPopup { border: 1px solid palette(mid); }"));
    setAutoFillBackground(true);

    connect(closeButton, &QToolButton::clicked, this, [this] {
        m_pNotification->close();
        close();
    });
    connect(m_pNotification.get(), &QWebEngineNotification::closed, this, &QWidget::close);
    QTimer::singleShot(kShownMs, this, &QWidget::close);
}

void NotificationPopup::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_pNotification->click();
        close();
    }
}
