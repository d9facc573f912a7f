#include "KeyStoreLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The folder of the running program, ending in '/'; empty when the system does not say.
std::string programFolder()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    const std::string program(path, size_t(length));
    return program.substr(0, program.rfind('/') + 1);
}

const KeyStoreEntry *load()
{
    // By its full path: a bare name would be looked up along the run path of whoever calls
    // dlopen in the end, which a sanitizer's interception changes.
    void *library =
        dlopen((programFolder() + "libQuorvelKeyStore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = library
        ? reinterpret_cast<KeyStoreEntryFunction>(dlsym(library, kKeyStoreEntryName))
        : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Quorvel: %s\n", dlerror());
        return nullptr;
    }
    return entry();
}

} // namespace

const KeyStoreEntry *keyStoreLibrary()
{
    static const KeyStoreEntry *const entry = load();
    return entry;
}
