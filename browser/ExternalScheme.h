#pragma once

#include <QUrl>

// True when the engine opens addresses of url's scheme itself; false for schemes that only a
// program of the desktop handles (mailto:, tel:, ssh: ...), which the page hands over to the
// desktop only after asking the user.
bool isEngineScheme(const QUrl &url);
