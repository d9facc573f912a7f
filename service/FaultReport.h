#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The login call's fault report carries text the service chose (a fault's reason, an error
// page as its detail), and it goes to standard error, often a terminal.
namespace FaultReport {

// The report as it may be written there: control characters other than tab and line feed
// (C0, DEL, and C1 whether as UTF-8 or as a single byte) become "\xNN"; the other bytes,
// UTF-8 text included, are kept. Longer than maxBytes, it is cut there, at a character's
// boundary, and ends with a line saying how many bytes were left out.
std::string printable(std::string_view report, std::size_t maxBytes);

} // namespace FaultReport
