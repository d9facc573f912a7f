#include "soapH.h"

#include "GbkText.h"

#include <QString>

#include <cstring>
#include <string>

// The login service's xsd:string elements. Reading is the runtime's, but for one point: a
// character above U+00FF becomes its GBK bytes (the system's narrow text; '?' where GBK has
// none) where the runtime would keep only its low byte. Characters up to U+00FF stay one byte
// each, so the Latin-1 form of GBK bytes that services send reads as before. Writing differs from
// the runtime's string writer in two points of the request's wire form: an empty string goes
// out as a start tag directly followed by its end tag (the runtime would write an empty-element
// tag), and a line feed in the text as "&#xA;", like the carriage return. The rest of the text
// goes through the runtime's escaping and its byte-as-Latin-1 to UTF-8 mapping. A null string
// is no element at all; strings are always written in place, never as multi-references.

void soap_default_xsd__string(soap *, char **a)
{
    *a = nullptr;
}

void soap_serialize_xsd__string(soap *, char *const *) { }

const char *soap_xsd__string2s(soap *, char *a)
{
    return a;
}

int soap_s2xsd__string(soap *context, const char *s, char **a)
{
    return soap_s2char(context, s, a, 1, 0, -1, nullptr);
}

int soap_out_xsd__string(soap *context, const char *tag, int, char *const *a, const char *type)
{
    if (!*a)
        return SOAP_OK;
    if (soap_element_begin_out(context, tag, 0, type))
        return context->error;
    const char *text = *a;
    while (const char *lineFeed = std::strchr(text, '\n')) {
        const std::string line(text, lineFeed);
        if (soap_string_out(context, line.c_str(), 0) || soap_send_raw(context, "&#xA;", 5))
            return context->error;
        text = lineFeed + 1;
    }
    if (soap_string_out(context, text, 0))
        return context->error;
    return soap_element_end_out(context, tag);
}

namespace {

// The runtime's wide text as the system's narrow text: runs of characters above U+00FF go
// through GBK together, the others are one byte each.
std::string narrowText(const wchar_t *text)
{
    std::string bytes;
    std::u32string wide;
    for (const wchar_t *c = text;; ++c) {
        const auto code = static_cast<char32_t>(*c);
        if (code > 0xFF) {
            wide += code;
            continue;
        }
        if (!wide.empty()) {
            bytes += GbkText::fromUnicode(
                         QString::fromUcs4(wide.data(), static_cast<qsizetype>(wide.size())))
                         .toStdString();
            wide.clear();
        }
        if (code == 0)
            return bytes;
        bytes += static_cast<char>(code);
    }
}

} // namespace

char **soap_in_xsd__string(soap *context, const char *tag, char **a, const char *type)
{
    wchar_t *text = nullptr;
    if (!soap_inwstring(context, tag, &text, type, SOAP_TYPE_xsd__string, 1, 0, -1, nullptr))
        return nullptr;
    if (!a && !(a = static_cast<char **>(soap_malloc(context, sizeof(char *)))))
        return nullptr;
    *a = text ? soap_strdup(context, narrowText(text).c_str()) : nullptr;
    return a;
}
