#pragma once

#include <QList>
#include <QSet>
#include <QUrl>

// Going back from the error page: the history entries before it are the address that failed
// (the engine keeps one for it) and the pages before that. Returns the index of the latest
// entry before `current` that is neither the error page nor an address whose last load
// failed, or -1 when there is none.
int lastGoodHistoryIndex(const QList<QUrl> &entries, int current, const QUrl &errorPage,
                         const QSet<QUrl> &failed);
