#include "DownloadFileName.h"

QString sanitizedDownloadName(const QString &suggested, const QString &fallback)
{
    QString name;
    name.reserve(suggested.size());
    for (const QChar c : suggested) {
        const bool control =
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        name.append(c == QLatin1Char('/') || c == QLatin1Char('\\') || control ? QLatin1Char('_')
                                                                               : c);
    }
    name = name.trimmed();
    qsizetype dots = 0;
    while (dots < name.size() && (name.at(dots) == QLatin1Char('.') || name.at(dots).isSpace()))
        ++dots;
    name.remove(0, dots);
    return name.isEmpty() ? fallback : name;
}

QString partialDownloadPath(const QString &path)
{
    return path + QStringLiteral(".download");
}
