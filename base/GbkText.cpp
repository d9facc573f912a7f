#include "GbkText.h"

#include "SecureWipe.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

#include <QList>

namespace {

// Converts all of `in`, replacing each input unit that cannot be converted by `replacement`.
// `unitSize` is the width of one input unit that is skipped on such an error.
QByteArray convert(const char *to, const char *from, const QByteArray &in, size_t unitSize,
                   const QByteArray &replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();

    // Room for the whole result up front: a growing string would leave copies of its earlier
    // bytes behind in freed memory.
    QByteArray out;
    out.reserve(in.size() * 4 + 16);
    char buffer[256];
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    while (srcLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<int>(dst - buffer));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: an unconvertible or truncated unit.
        const size_t skip = std::min(unitSize, srcLeft);
        src += skip;
        srcLeft -= skip;
        out.append(replacement);
    }
    char *dst = buffer;
    size_t dstLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<int>(dst - buffer));
    iconv_close(cd);
    // The text may be a password: no copy stays behind on the stack.
    secureZero(buffer, sizeof buffer);
    return out;
}

} // namespace

namespace GbkText {

QByteArray fromUnicode(const QString &text)
{
    QList<uint> ucs4 = text.toUcs4();
    QByteArray utf32(reinterpret_cast<const char *>(ucs4.constData()),
                     static_cast<int>(ucs4.size() * sizeof(uint)));
    const QByteArray gbk = convert("GBK", Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE",
                                   utf32, sizeof(uint), QByteArray("?"));
    // The text may be a password: its intermediate forms go.
    secureZero(ucs4.data(), std::size_t(ucs4.size()) * sizeof(uint));
    secureWipe(utf32);
    return gbk;
}

QString toUnicode(const QByteArray &bytes)
{
    QByteArray utf8 = convert("UTF-8", "GBK", bytes, 1, QByteArray("\xEF\xBF\xBD"));
    const QString text = QString::fromUtf8(utf8);
    secureWipe(utf8);
    return text;
}

} // namespace GbkText
