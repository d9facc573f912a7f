#pragma once

#include <set>
#include <string>

// Brings the browser engine into this process's memory ahead of its start, once its library is
// loaded: the engine's start must run on the user-interface thread, and without this it would
// stop there at every first touch of its code (or, with a cold disk cache, wait for the disk).
// Any thread; does nothing where the system offers no way to.
namespace EnginePrefetch {

// The files the process maps now.
std::set<std::string> mappedFiles();
// Reads in, and enters into the page tables, every mapping of a file that was not mapped in
// before; and reads ahead the engine's resource files, which its start maps.
void prefetchSince(const std::set<std::string> &before);

} // namespace EnginePrefetch
