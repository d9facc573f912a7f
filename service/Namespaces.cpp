#include "soapH.h"

// The runtime's default namespace table, installed in every context at creation. Its rows are
// written out as the Envelope's xmlns declarations in this order, and the first row makes every
// outgoing message SOAP 1.2. The third column is the pattern an incoming namespace may match
// instead ("*" any run of characters): the envelope row admits SOAP 1.2 alone, so a SOAP 1.1
// reply fails with a version mismatch. The proxy binds the same table, generated from
// CheckUserLogin.gsoap; tst_loginproxy holds the two equal.
SOAP_NMAC struct Namespace namespaces[] = {
    { "SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope",
      "http://www.w3.org/2003/05/soap-envelope", nullptr },
    { "SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding",
      "http://www.w3.org/2003/05/soap-encoding", nullptr },
    { "xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance",
      nullptr },
    { "xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr },
    { "ns2", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap", nullptr, nullptr },
    { "ns1", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}", nullptr, nullptr },
    { "ns3", "{F16595B6-DE49-44d9-94C6-1E63F3AC28E8}/CheckUserLoginSoap12", nullptr, nullptr },
    { nullptr, nullptr, nullptr, nullptr },
};
