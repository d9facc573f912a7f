#pragma once

#include <cstddef>

// The directory of the running program, in the fixed buffers the program keeps it in.
namespace ProgramDirectory {

// Writes the running program's full path (QCoreApplication's, so once the application object
// exists) into buffer, cut to size - 1 bytes and terminated, and returns its length.
std::size_t GetModuleFileName(char *buffer, std::size_t size);

// Cuts path just after its last '/', walking from the terminator toward the start; the walk
// stops before the first byte, which is never examined. Without a '/' the path stays whole.
void CutAfterLastSeparator(char *path);

} // namespace ProgramDirectory
