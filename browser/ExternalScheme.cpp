#include "ExternalScheme.h"

#include <QWebEngineUrlScheme>

#include <algorithm>
#include <iterator>

namespace {

const char *const kEngineSchemes[] = {
    "http", "https",       "file",   "data",         "about",    "blob", "filesystem", "javascript",
    "qrc",  "view-source", "chrome", "chrome-error", "devtools", "ws",   "wss",
};

} // namespace

bool isEngineScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (std::any_of(std::begin(kEngineSchemes), std::end(kEngineSchemes),
                    [&scheme](const char *known) { return scheme == QLatin1String(known); }))
        return true;
    // Schemes the program registers with the engine are the engine's too.
    return !QWebEngineUrlScheme::schemeByName(scheme.toLatin1()).name().isEmpty();
}
