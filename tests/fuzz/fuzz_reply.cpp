// The login call's reply reader: the fuzzer's bytes are the whole reply, status line and
// headers included, read by the proxy as it reads a service's answer (size limit, header
// checks, the runtime's XML reading, the contract's codes), then the fault report.
#include "LoginServiceProxy.h"
#include "PreparedConnection.h"

#include <sstream>

namespace {

int g_connection = -1;

SOAP_SOCKET openPrepared(soap *, const char *, const char *, int)
{
    return g_connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PreparedConnection connection(data, size);
    if (!connection.isValid())
        return 0;
    LoginServiceProxy proxy;
    g_connection = connection.nearEnd;
    proxy.fopen = openPrepared;
    char company[] = "", account[] = "demo", password[] = "demo1234";
    _ns1__CheckUserRegisterCode request;
    request.EntName = company;
    request.strLoginId = account;
    request.strPwd = password;
    _ns1__CheckUserRegisterCodeResponse response;
    if (proxy.CheckUserRegisterCode(&request, response) != SOAP_OK) {
        std::ostringstream report;
        proxy.streamFaultReport(report);
    }
    return 0;
}
