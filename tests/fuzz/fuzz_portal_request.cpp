// The demo portal's request handling: the fuzzer's bytes are the whole request on one
// connection, served as the portal serves it (HTTP request reading, the login service, the
// pages), the answer read back and dropped.
#include "AccountBook.h"
#include "PortalConnection.h"
#include "PortalServer.h"
#include "PreparedConnection.h"
#include "RequestLog.h"

#include <QString>

#include <cstdio>

namespace {

PortalServer *g_server = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // No accounts: every login is refused without a password hash's deliberate cost.
    static AccountBook accounts;
    static RequestLog log(std::fopen("/dev/null", "w"));
    g_server = new PortalServer(accounts, log);
    QString error;
    if (!g_server->listen(0, &error))
        qFatal("%s", qPrintable(error));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PreparedConnection connection(data, size);
    if (!connection.isValid())
        return 0;
    PortalConnection portal(*g_server);
    portal.serve(connection.nearEnd);
    char answer[65536];
    while (::recv(connection.farEnd, answer, sizeof answer, 0) > 0) { }
    return 0;
}
