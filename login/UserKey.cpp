#include "UserKey.h"

#include <sodium.h>

#include <cstring>

UserKey::UserKey()
{
    sodium_memzero(m_bytes, Size);
}

UserKey::UserKey(const UserKey &other)
{
    std::memcpy(m_bytes, other.m_bytes, Size);
}

UserKey &UserKey::operator=(const UserKey &other)
{
    std::memcpy(m_bytes, other.m_bytes, Size);
    return *this;
}

UserKey::~UserKey()
{
    sodium_memzero(m_bytes, Size);
}

bool UserKey::generate()
{
    // sodium_init() is idempotent and picks the system's random source.
    if (sodium_init() < 0)
        return false;
    randombytes_buf(m_bytes, Size);
    return true;
}

bool operator==(const UserKey &a, const UserKey &b)
{
    return sodium_memcmp(a.m_bytes, b.m_bytes, UserKey::Size) == 0;
}
