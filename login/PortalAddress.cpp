#include "PortalAddress.h"

#include <cstring>
#include <string>
#include <string_view>

namespace PortalAddress {

bool fromReply(const char *reply, char (&address)[kPortalUrlSize])
{
    std::memset(address, 0, sizeof address);
    std::strncpy(address, reply, sizeof address - 1);
    return setClientVersion(address);
}

bool setClientVersion(char (&address)[kPortalUrlSize])
{
    const std::string_view url(address);
    const std::size_t query = url.find('?');
    const std::size_t fragment = url.find('#');
    if (query == std::string_view::npos || (fragment != std::string_view::npos && fragment < query))
        return false;
    const std::size_t queryEnd = fragment == std::string_view::npos ? url.size() : fragment;

    // '?', '&' and '=' never occur inside a GBK double-byte character, so splitting at them
    // and comparing whole names cannot match in the middle of one.
    for (std::size_t start = query + 1; start <= queryEnd;) {
        std::size_t end = url.find('&', start);
        if (end == std::string_view::npos || end > queryEnd)
            end = queryEnd;
        const std::string_view parameter = url.substr(start, end - start);
        if (parameter.substr(0, parameter.find('=')) == "ver") {
            const std::string rewritten = std::string(url.substr(0, start))
                + "ver=" + std::to_string(kClientVersion) + std::string(url.substr(end));
            if (rewritten.size() > kPortalUrlSize - 1)
                return false;
            std::memset(address, 0, sizeof address);
            std::memcpy(address, rewritten.data(), rewritten.size());
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace PortalAddress
