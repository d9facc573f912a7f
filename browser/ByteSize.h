#pragma once

#include <QString>

// A size as people read it: bytes below 1 KB ("512 B"), else KB, MB or GB (of 1024) with one
// decimal ("5.6 MB").
QString byteSizeText(qint64 bytes);
