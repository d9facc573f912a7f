#pragma once

#include <QString>
#include <QUrl>

// The origin of an address as the user is shown it and as answers are kept for it: scheme,
// host and port, the port left out where it is the scheme's own (80 for http, 443 for https),
// never a path, a query or user information. "https://portal.test", "http://127.0.0.1:8080",
// "https://[::1]:8443".
QString siteOrigin(const QUrl &url);
