#pragma once

#include "UserKeyStore.h"

#include <QByteArray>

// The key store library's one entry (libQuorvelKeyStore.so, beside the program): sealing and
// opening a password with this user's key (PasswordProtection), the only work of the program
// that needs the keyring's and the cipher's libraries. Kept out of the program so that those
// libraries load only when a password is sealed or opened, on that work's thread, and never
// before the login dialog's first paint (KeyStoreLibrary loads it).
struct KeyStoreEntry
{
    QByteArray (*protect)(const QByteArray &clear, const UserKeyStore::Call &call);
    bool (*unprotect)(const QByteArray &sealed, QByteArray *clear, const UserKeyStore::Call &call);
};

inline constexpr char kKeyStoreEntryName[] = "QuorvelKeyStore";
using KeyStoreEntryFunction = const KeyStoreEntry *(*)();

extern "C" const KeyStoreEntry *QuorvelKeyStore();
