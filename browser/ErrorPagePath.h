#pragma once

#include <cstddef>

// Forms the full path of `relative` against `currentDir` the way the platform's full-path call
// does: "." and ".." segments resolved, nothing looked up on disk. The result, with its
// terminating zero, goes into buffer[0..size). Returns false and leaves the buffer empty when it
// does not fit or no path can be formed (no absolute current directory, empty relative path).
bool composeFullPath(const char *currentDir, const char *relative, char *buffer, std::size_t size);
