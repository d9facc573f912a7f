#pragma once

#include <set>
#include <string>

// Brings the browser engine into this process's memory ahead of its start, once its library is
// loaded: the engine's start must run on the user-interface thread, and without this it would
// wait there for the disk at the first touch of its code when the disk cache is cold.
// Any thread; does nothing where the system offers no way to.
namespace EnginePrefetch {

// The files the process maps now.
std::set<std::string> mappedFiles();
// Has the system read in every mapping of a file that was not mapped in before (into the page
// cache, in the background), and the engine's resource files, which its start maps.
void prefetchSince(const std::set<std::string> &before);

} // namespace EnginePrefetch
