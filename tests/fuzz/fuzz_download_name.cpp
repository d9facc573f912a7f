// The download-name cleaner: the fuzzer's bytes are the name a server or an address suggests,
// as UTF-8, or (first byte odd) as UTF-16, which can carry lone surrogates. Whatever comes in,
// the name stays in its folder, shows itself, fits the file system beside the engine's
// ".download", and cleaning it again changes nothing.
#include "DownloadFileName.h"

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    const QString suggested = data[0] & 1
        ? QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes), length / 2)
        : QString::fromUtf8(bytes, length);
    const QString fallback = QStringLiteral("下载");
    const QString name = sanitizedDownloadName(suggested, fallback);

    require(!name.isEmpty());
    require(name.at(0) != QLatin1Char('.') && !name.at(0).isSpace());
    for (const QChar c : name) {
        require(c != QLatin1Char('/') && c != QLatin1Char('\\'));
        require(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
    }
    require(name.toUtf8().size() <= kMaxDownloadNameBytes);
    require(sanitizedDownloadName(name, fallback) == name);
    return 0;
}
