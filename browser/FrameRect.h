#pragma once

#include <QRect>
#include <QSize>

// The main frame's restored placement: centred in the area a full-screen window would have,
// at most 1000 × 600; a smaller dimension is used whole at offset 0. Odd leftovers lose their
// half pixel.
QRect centredFrameRect(const QSize &available);

// A popup window's outer rectangle on the screen's available area: the asked one where it fits;
// else no larger than the area and moved onto it, the least that keeps it whole there.
QRect fittedPopupRect(const QRect &asked, const QRect &available);
