#pragma once

#include "KeyStoreEntry.h"

// Loads the key store library that ships beside the program, once per process, and looks up
// its entry. Any thread (the key store's work calls it on its own); the first caller loads it
// while later ones wait. Null when the library cannot be loaded or has no entry: then the
// loader's reason has gone to the standard error, once, and no password can be sealed or opened.
// The library stays loaded for the rest of the process.
const KeyStoreEntry *keyStoreLibrary();
