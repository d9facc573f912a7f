#include "CoreDumps.h"

#include <QByteArray>

#include <sys/resource.h>

void limitCoreDumps()
{
    if (qgetenv("QUORVEL_ALLOW_CORE_DUMPS") == "1")
        return;
    const rlimit none { 0, 0 };
    setrlimit(RLIMIT_CORE, &none);
}
