#include "BitmapButton.h"

#include "ImageFile.h"

#include <QPainter>

namespace {

// A screen scaled by more than 1 gets the image drawn at twice the size.
QPixmap bitmap(int id, qreal ratio)
{
    if (ratio > 1) {
        QPixmap large =
            QPixmap::fromImage(readImageFile(QStringLiteral(":/bitmaps/%1@2x").arg(id), "BMP"));
        if (!large.isNull()) {
            large.setDevicePixelRatio(2);
            return large;
        }
    }
    return QPixmap::fromImage(readImageFile(QStringLiteral(":/bitmaps/%1").arg(id), "BMP"));
}

} // namespace

bool BitmapButton::LoadBitmaps(int normalId, int pressedId, int focusId)
{
    const qreal ratio = devicePixelRatioF();
    m_normal = bitmap(normalId, ratio);
    m_pressed = bitmap(pressedId, ratio);
    m_focus = bitmap(focusId, ratio);
    update();
    return !m_normal.isNull() && !m_pressed.isNull() && !m_focus.isNull();
}

void BitmapButton::paintEvent(QPaintEvent *)
{
    const QPixmap &image = isDown() ? m_pressed : hasFocus() ? m_focus : m_normal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    painter.drawPixmap(0, 0, image);
}

void BitmapButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    emit hotItemChanged(true);
}

void BitmapButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    emit hotItemChanged(false);
}
