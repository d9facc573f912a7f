// The login reply's result on its way to the portal window: the fuzzer's bytes are the result
// text. What the worker does with it (LoginReply::classify, then PortalAddress::fromReply: cut to
// the 500-byte buffer, the version rewritten) and what the view does with the buffer (GBK to
// Unicode, a QUrl) run as the program runs them, and three things are checked: only an http or
// https address reaches the view; nothing is written past the buffer (it lies at the end of an
// allocation of its own, which AddressSanitizer guards); the rewrite changes exactly the first
// "ver" parameter of the query and nothing else.
#include "GbkText.h"
#include "LoginWorker.h"
#include "PortalAddress.h"

#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The address as it must read after the rewrite, worked out apart from the code under test:
// the first query parameter named exactly "ver" gets the client's version. Empty when there is
// none.
std::string expectedRewrite(const std::string &address)
{
    const std::size_t query = address.find('?');
    if (query == std::string::npos)
        return std::string();
    const std::size_t fragment = address.find('#');
    if (fragment != std::string::npos && fragment < query)
        return std::string();
    const std::size_t end = fragment == std::string::npos ? address.size() : fragment;
    std::size_t start = query + 1;
    while (start <= end) {
        std::size_t next = address.find('&', start);
        if (next == std::string::npos || next > end)
            next = end;
        const std::string parameter = address.substr(start, next - start);
        const std::string name = parameter.substr(0, parameter.find('='));
        if (name == "ver")
            return address.substr(0, start) + "ver=" + std::to_string(PortalAddress::kClientVersion)
                + address.substr(next);
        start = next + 1;
    }
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The result as the SOAP runtime hands it over: a terminated string.
    const std::string result(reinterpret_cast<const char *>(data), size);
    if (LoginReply::classify(result.c_str()) != LoginReply::Kind::PortalAddress)
        return 0;

    // The buffer alone in its allocation: a byte written past it is a heap overflow.
    auto buffer = std::make_unique<char[]>(PortalAddress::kPortalUrlSize);
    auto &address = *reinterpret_cast<char(*)[PortalAddress::kPortalUrlSize]>(buffer.get());
    const bool versionSet = PortalAddress::fromReply(result.c_str(), address);
    if (std::memchr(address, '\0', sizeof address) == nullptr)
        std::abort(); // not terminated within the buffer

    const std::string cut =
        std::string(result.c_str()).substr(0, PortalAddress::kPortalUrlSize - 1);
    const std::string expected = expectedRewrite(cut);
    if (versionSet) {
        if (std::string(address) != expected)
            std::abort(); // the rewrite changed more, less or another parameter than the first ver
    } else if (std::string(address) != cut
               || (!expected.empty() && expected.size() <= PortalAddress::kPortalUrlSize - 1)) {
        std::abort(); // refused although it had a ver that fits, or changed the address anyway
    }
    if (!versionSet)
        return 0; // the window is not opened: the login reports a version error

    // What the view loads.
    const QUrl url(GbkText::toUnicode(QByteArray(address)));
    const QString scheme = url.scheme();
    if (url.isValid() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        std::abort(); // something other than a web address would reach the view
    return 0;
}
