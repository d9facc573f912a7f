#pragma once

#include <QRect>

#include <cmath>

// Dialog templates give positions in dialog units; the base units of an 8-point dialog font
// at 96 dpi turn them into pixels: x times 1.5, y times 1.625, each rounded.
inline int dialogUnitsToPixelsX(int x)
{
    return static_cast<int>(std::lround(x * 1.5));
}
inline int dialogUnitsToPixelsY(int y)
{
    return static_cast<int>(std::lround(y * 1.625));
}

inline QRect dialogUnitsToPixels(int x, int y, int width, int height)
{
    return QRect(dialogUnitsToPixelsX(x), dialogUnitsToPixelsY(y), dialogUnitsToPixelsX(width),
                 dialogUnitsToPixelsY(height));
}
