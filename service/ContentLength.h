#pragma once

#include <charconv>
#include <string_view>

// A Content-Length value that a message of at most maxBytes may carry: decimal digits only.
// The toolkit's own reading takes "-1" for the largest length there is and would set aside a
// buffer of the announced size for some bodies; a value refused here is never read that way.
inline bool isContentLengthWithin(std::string_view value, unsigned long long maxBytes)
{
    unsigned long long length = 0;
    const char *end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, length);
    return !value.empty() && error == std::errc() && stop == end && length <= maxBytes;
}
