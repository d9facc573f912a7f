#include "ByteSize.h"

#include <iterator>

QString byteSizeText(qint64 bytes)
{
    static const char *const kUnits[] = { "KB", "MB", "GB" };
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    double value = double(bytes);
    qsizetype unit = -1;
    // 1023.96 KB would read "1024.0 KB": it is the next unit's 1.0.
    while (unit + 1 < qsizetype(std::size(kUnits)) && (unit < 0 || value >= 1023.95)) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}
