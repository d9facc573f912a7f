#include "FrameRect.h"

namespace {
constexpr int kMaxWidth = 1000;
constexpr int kMaxHeight = 600;
} // namespace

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
