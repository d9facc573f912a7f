#pragma once

#include <cstddef>

// A 256-bit secret key. Its bytes are wiped when it goes away, so that no copy of a key
// stays behind in freed memory.
class UserKey
{
public:
    static constexpr std::size_t Size = 32;

    UserKey();
    UserKey(const UserKey &other);
    UserKey &operator=(const UserKey &other);
    ~UserKey();

    // Fills the key from the system's random source; false when that cannot be had.
    bool generate();

    unsigned char *data() { return m_bytes; }
    const unsigned char *data() const { return m_bytes; }

    friend bool operator==(const UserKey &a, const UserKey &b);
    friend bool operator!=(const UserKey &a, const UserKey &b) { return !(a == b); }

private:
    unsigned char m_bytes[Size];
};
