#pragma once

#include <QByteArray>
#include <QString>

// The system's narrow text is GBK whatever the locale: the login service and "data.dat"
// expect its bytes, and every length limit counts them.
namespace GbkText {

// Characters GBK cannot hold become '?', as a narrow edit control would hand them over.
QByteArray fromUnicode(const QString &text);

// Bytes that are not valid GBK become U+FFFD.
QString toUnicode(const QByteArray &bytes);

} // namespace GbkText
