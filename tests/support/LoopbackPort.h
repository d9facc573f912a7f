#pragma once

#include <QtGlobal>

// TCP on 127.0.0.1 for the tests' peers and clients. The ports are the system's choice, so
// that any number of tests can run at once.
namespace LoopbackPort {

// A socket listening on a port the system picks (written to *port); -1, with errno set, when
// it cannot be had.
int listen(quint16 *port, int backlog);

// A port where nothing listens: one the system handed out and that was let go at once, so a
// connection to it is refused.
quint16 refused();

// A socket connected to the port; -1 when the connection fails.
int connect(quint16 port);

} // namespace LoopbackPort
