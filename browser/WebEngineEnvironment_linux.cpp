#include "WebEngineEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

void prepareWebEngine()
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's start waits, on the user-interface thread, until each of its zygotes has come
    // up: one for the page processes, and one for helpers that run without a sandbox. This
    // engine runs its GPU and network parts in the program's own process, so such a helper is
    // rare, and is started directly when one is needed.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").append(" --no-unsandboxed-zygote"));
}
