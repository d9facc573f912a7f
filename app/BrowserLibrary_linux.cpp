#include "BrowserLibrary.h"

#include <dlfcn.h>

BrowserSideEntry loadBrowserLibrary(const std::string &folder, std::string &error)
{
    // By its full path: a bare name would be looked up along the run path of whoever calls
    // dlopen in the end, which a sanitizer's interception changes.
    void *library = dlopen((folder + "libQuorvelBrowser.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = dlerror();
        return nullptr;
    }
    auto entry = reinterpret_cast<BrowserSideEntry>(dlsym(library, kBrowserSideEntryName));
    if (!entry)
        error = dlerror();
    return entry;
}
