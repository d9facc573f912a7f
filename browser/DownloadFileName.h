#pragma once

#include <QString>

// The file name proposed for a download, from the name the server or the address suggests:
// path separators and control characters become "_", leading dots and surrounding blanks go,
// so the name can neither leave the chosen folder nor hide itself. An empty result becomes
// `fallback`.
QString sanitizedDownloadName(const QString &suggested, const QString &fallback);

// Where the engine keeps the bytes of an unfinished download of `path`.
QString partialDownloadPath(const QString &path);
