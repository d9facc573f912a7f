#include "DownloadFileName.h"

namespace {

// An extension longer than this is taken as part of the name, to be shortened with it.
constexpr qsizetype kMaxKeptExtension = 32;

// `name` cut before its extension until its UTF-8 form fits kMaxDownloadNameBytes, never inside
// a character.
QString shortened(const QString &name)
{
    if (name.toUtf8().size() <= kMaxDownloadNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension =
        dot > 0 && name.size() - dot <= kMaxKeptExtension ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    qsizetype room = kMaxDownloadNameBytes - extension.toUtf8().size();
    qsizetype end = 0;
    while (end < stem.size()) {
        // A pair is one character; a lone half is one of its own, as the UTF-8 form has it.
        const qsizetype length = end + 1 < stem.size() && stem.at(end).isHighSurrogate()
                && stem.at(end + 1).isLowSurrogate()
            ? 2
            : 1;
        const qsizetype bytes = QStringView(stem).mid(end, length).toUtf8().size();
        if (bytes > room)
            break;
        room -= bytes;
        end += length;
    }
    stem.truncate(end);
    return stem.trimmed() + extension;
}

} // namespace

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
    name = shortened(name);
    return name.isEmpty() ? fallback : name;
}

QString partialDownloadPath(const QString &path)
{
    return path + QStringLiteral(".download");
}
