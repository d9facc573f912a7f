#pragma once

#include <QByteArray>

#include <cstdio>
#include <mutex>

// One line per request on the given stream, flushed at once so that a reader of the stream
// (a person, a script, a test) sees each request as it is served:
//     <UTC time> <method> <target> <status>[ <detail>]
// Bytes of the target that could break the line up are written as %XX.
class RequestLog
{
public:
    explicit RequestLog(std::FILE *out);

    void write(const QByteArray &method, const QByteArray &target, int status,
               const QByteArray &detail);

    static QByteArray printable(const QByteArray &bytes);
    static QByteArray quoted(const QByteArray &text); // between double quotes, blanks kept

private:
    std::FILE *m_out;
    std::mutex m_lock;
};
