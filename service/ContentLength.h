#pragma once

#include <stdsoap2.h>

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

// A header, as the toolkit's header callback gets it, that announces a length a message of at most
// maxBytes may not carry. The toolkit knows the header by soap_tag_cmp (case-blind, any character
// where the name has a dash), so this does too.
inline bool announcesTooLong(const char *key, const char *value, unsigned long long maxBytes)
{
    return key && value && soap_tag_cmp(key, "Content-Length") == 0
        && !isContentLengthWithin(value, maxBytes);
}
