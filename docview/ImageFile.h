#pragma once

#include <QImage>

class QString;

// Reads an image of a known format ("BMP", "PNG"): null when the file is missing or is not of
// that format. Qt's own reader would otherwise load every image plugin to ask whether one of
// them reads the format better, which costs the login dialog's first paint for nothing.
QImage readImageFile(const QString &path, const char *format);
