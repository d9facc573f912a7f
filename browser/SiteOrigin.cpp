#include "SiteOrigin.h"

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        return 80;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    return -1;
}

} // namespace

QString siteOrigin(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    if (url.port() != defaultPort(url.scheme()))
        origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded);
}
