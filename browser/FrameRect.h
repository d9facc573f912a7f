#pragma once

#include <QRect>
#include <QSize>

// The main frame's restored placement: centred in the area a full-screen window would have,
// at most 1000 × 600; a smaller dimension is used whole at offset 0. Odd leftovers lose their
// half pixel.
QRect centredFrameRect(const QSize &available);
