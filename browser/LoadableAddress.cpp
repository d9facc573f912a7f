#include "LoadableAddress.h"

#include <QStringList>

#include <algorithm>

namespace {

// One part of an IPv4 address as the URL standard reads it; false when it is no number.
bool ipv4Part(const QString &part, quint64 *value)
{
    int base = 10;
    QString digits = part;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        base = 8;
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) {
        *value = 0;
        return true;
    }
    if (digits.size() > 20)
        return false;
    bool ok = false;
    *value = digits.toULongLong(&ok, base);
    return ok && !digits.startsWith(QLatin1Char('+')) && !digits.startsWith(QLatin1Char('-'));
}

bool endsInANumber(QStringList labels)
{
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast();
    const QString &last = labels.last();
    if (last.isEmpty())
        return false;
    // All digits ("09" too, which then fails as an octal part), or a number of another base.
    if (std::all_of(last.cbegin(), last.cend(),
                    [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return true;
    quint64 value = 0;
    return ipv4Part(last, &value);
}

bool isIpv4(QStringList parts)
{
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.size() > 4)
        return false;
    for (int i = 0; i < parts.size(); ++i) {
        quint64 value = 0;
        if (parts[i].isEmpty() || !ipv4Part(parts[i], &value))
            return false;
        const bool last = i == parts.size() - 1;
        const quint64 limit = last ? quint64(1) << (8 * (5 - parts.size())) : 256;
        if (value >= limit)
            return false;
    }
    return true;
}

} // namespace

bool isLoadableAddress(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return true;
    const QString host = url.host();
    if (host.isEmpty())
        return false;
    if (host.contains(QLatin1Char(':'))) // an IPv6 address, which QUrl has checked
        return true;
    const QStringList labels = host.split(QLatin1Char('.'));
    return !endsInANumber(labels) || isIpv4(labels);
}
