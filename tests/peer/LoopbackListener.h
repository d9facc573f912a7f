#pragma once

#include <QtGlobal>

// A TCP socket listening on 127.0.0.1, on a port the system picks (written to *port); -1, with
// errno set, when it cannot be had.
int listenOnLoopback(quint16 *port, int backlog);
