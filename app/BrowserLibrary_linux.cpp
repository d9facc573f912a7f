#include "BrowserLibrary.h"

#include <dlfcn.h>

BrowserSideEntry loadBrowserLibrary(std::string &error)
{
    // A bare name: the loader searches the program's own run path, its folder, as it does for
    // the companion library (and finds the library already there when a test links it).
    void *library = dlopen("libQuorvelBrowser.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<BrowserSideEntry>(dlsym(library, kBrowserSideEntryName));
    if (!entry)
        error = dlerror();
    return entry;
}
