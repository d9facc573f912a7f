#include "ErrorPagePath.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void appendSegments(std::vector<std::string> &segments, const char *path)
{
    std::string segment;
    for (const char *p = path;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (segment == "..") {
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != ".") {
                segments.push_back(segment);
            }
            segment.clear();
            if (*p == '\0')
                return;
        } else {
            segment += *p;
        }
    }
}

} // namespace

bool composeFullPath(const char *currentDir, const char *relative, char *buffer, std::size_t size)
{
    if (size == 0)
        return false;
    buffer[0] = '\0';
    if (!relative || !*relative)
        return false;

    std::vector<std::string> segments;
    if (relative[0] != '/') {
        if (!currentDir || currentDir[0] != '/')
            return false;
        appendSegments(segments, currentDir);
    }
    appendSegments(segments, relative);

    std::string full;
    for (const std::string &segment : segments)
        full += '/' + segment;
    if (full.empty())
        full = "/";
    if (full.size() + 1 > size)
        return false;
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return true;
}
