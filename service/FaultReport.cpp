#include "FaultReport.h"

#include <cstdio>

namespace FaultReport {

namespace {

    unsigned char byteAt(std::string_view text, std::size_t i)
    {
        return static_cast<unsigned char>(text[i]);
    }

    // The length of the well-formed UTF-8 sequence of two bytes or more at text[at], else 0.
    std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
    {
        const unsigned char lead = byteAt(text, at);
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF                      ? 3
            : lead >= 0xF0 && lead <= 0xF4                      ? 4
                                                                : 0;
        if (length == 0 || at + length > text.size())
            return 0;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byteAt(text, at + i) & 0xC0) != 0x80)
                return 0;
        }
        return length;
    }

    bool isControl(unsigned char byte)
    {
        return (byte < 0x20 && byte != '\t' && byte != '\n') || (byte >= 0x7F && byte <= 0x9F);
    }

    std::string escaped(unsigned char byte)
    {
        char text[5];
        std::snprintf(text, sizeof text, "\\x%02X", byte);
        return text;
    }

} // namespace

std::string printable(std::string_view report, std::size_t maxBytes)
{
    std::string out;
    for (std::size_t at = 0; at < report.size();) {
        std::size_t length = utf8SequenceLength(report, at);
        std::string piece;
        if (length == 0) {
            length = 1;
            piece = isControl(byteAt(report, at)) ? escaped(byteAt(report, at))
                                                  : std::string(1, report[at]);
        } else if (length == 2 && byteAt(report, at) == 0xC2 && byteAt(report, at + 1) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls.
            piece = escaped(0xC2) + escaped(byteAt(report, at + 1));
        } else {
            piece = report.substr(at, length);
        }
        if (out.size() + piece.size() > maxBytes) {
            out += "\n[" + std::to_string(report.size() - at)
                + " more bytes of the report left out]\n";
            break;
        }
        out += piece;
        at += length;
    }
    return out;
}

} // namespace FaultReport
