#include "HistoryRecovery.h"

namespace {

QUrl withoutFragment(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

int lastGoodHistoryIndex(const QList<QUrl> &entries, int current, const QUrl &errorPage,
                         const QSet<QUrl> &failed)
{
    for (int i = qMin(current, int(entries.size())) - 1; i >= 0; --i) {
        const QUrl url = withoutFragment(entries.at(i));
        if (url.adjusted(QUrl::RemoveQuery) != errorPage && !failed.contains(url))
            return i;
    }
    return -1;
}
