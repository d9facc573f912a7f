#include "KeyStoreEntry.h"

#include "PasswordProtection.h"

const KeyStoreEntry *QuorvelKeyStore()
{
    static const KeyStoreEntry entry { &PasswordProtection::protect,
                                       &PasswordProtection::unprotect };
    return &entry;
}
