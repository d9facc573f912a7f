#include "BitmapButton.h"

#include "ImageFile.h"

#include <QPainter>

namespace {

QPixmap bitmap(int id)
{
    return QPixmap::fromImage(readImageFile(QStringLiteral(":/bitmaps/%1").arg(id), "BMP"));
}

} // namespace

bool BitmapButton::LoadBitmaps(int normalId, int pressedId, int focusId)
{
    m_normal = bitmap(normalId);
    m_pressed = bitmap(pressedId);
    m_focus = bitmap(focusId);
    update();
    return !m_normal.isNull() && !m_pressed.isNull() && !m_focus.isNull();
}

void BitmapButton::paintEvent(QPaintEvent *)
{
    const QPixmap &image = isDown() ? m_pressed : hasFocus() ? m_focus : m_normal;
    QPainter painter(this);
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
