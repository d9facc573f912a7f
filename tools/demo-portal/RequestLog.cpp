#include "RequestLog.h"

#include <QDateTime>

RequestLog::RequestLog(std::FILE *out)
    : m_out(out)
{
}

void RequestLog::write(const QByteArray &method, const QByteArray &target, int status,
                       const QByteArray &detail)
{
    QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + ' '
        + (method.isEmpty() ? QByteArray("-") : printable(method)) + ' '
        + (target.isEmpty() ? QByteArray("-") : printable(target)) + ' '
        + QByteArray::number(status);
    if (!detail.isEmpty())
        line += ' ' + detail;
    line += '\n';
    const std::lock_guard<std::mutex> hold(m_lock);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_out);
    std::fflush(m_out);
}

namespace {

QByteArray escaped(const QByteArray &bytes, bool keepBlanks)
{
    QByteArray out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte >= 0x7f || (byte == ' ' && !keepBlanks)
            || (keepBlanks && (c == '"' || c == '%')))
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray RequestLog::printable(const QByteArray &bytes)
{
    return escaped(bytes, false);
}

QByteArray RequestLog::quoted(const QByteArray &text)
{
    return '"' + escaped(text, true) + '"';
}
