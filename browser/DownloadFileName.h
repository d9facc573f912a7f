#pragma once

#include <QString>

// The longest file name, in bytes of its UTF-8 form, the download's file may have: file systems
// take 255, and the engine writes the bytes under the name with ".download" after it until
// they are all in.
inline constexpr qsizetype kMaxDownloadNameBytes = 255 - qsizetype(sizeof ".download") + 1;

// The file name proposed for a download, from the name the server or the address suggests:
// path separators and control characters become "_", leading dots and surrounding blanks go,
// so the name can neither leave the chosen folder nor hide itself; a name longer than
// kMaxDownloadNameBytes is shortened before its extension, which it keeps. An empty result
// becomes `fallback`.
QString sanitizedDownloadName(const QString &suggested, const QString &fallback);

// Where the engine keeps the bytes of an unfinished download of `path`.
QString partialDownloadPath(const QString &path);
