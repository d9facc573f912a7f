#pragma once

#include <QUrl>

// Whether the engine will load the address at all. For one it cannot make sense of, it starts
// no navigation and reports nothing, so the window would stay blank. QUrl already refuses most
// (a port past 65535, a space or a line break in the host, an unclosed "[::1"); the engine
// refuses besides an http(s) address without a host, and one whose host ends in a number and is
// no IPv4 address by the URL standard's reading (decimal, octal "0..." or hex "0x..." parts,
// at most four, the last filling the bytes left), such as "300.1.1.1" or "a.1".
bool isLoadableAddress(const QUrl &url);
