#pragma once

#include "BrowserSide.h"

#include <string>

// Loads the browser library that ships beside the program, in folder (ending in '/'), and looks
// up its entry. Any thread. Null, with the loader's reason in error, when the library cannot be
// loaded or has no entry. The library stays loaded for the rest of the process.
BrowserSideEntry loadBrowserLibrary(const std::string &folder, std::string &error);
