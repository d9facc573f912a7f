#include "FrameRect.h"

namespace {
constexpr int kMaxWidth = 1000;
constexpr int kMaxHeight = 600;
} // namespace

QRect fittedPopupRect(const QRect &asked, const QRect &available)
{
    QRect fitted(asked.topLeft(), asked.size().boundedTo(available.size()));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

QRect centredFrameRect(const QSize &available)
{
    int x = 0;
    int y = 0;
    int w = available.width();
    int h = available.height();
    if (w > kMaxWidth) {
        x = (w - kMaxWidth) / 2;
        w = kMaxWidth;
    }
    if (h > kMaxHeight) {
        y = (h - kMaxHeight) / 2;
        h = kMaxHeight;
    }
    return QRect(x, y, w, h);
}
