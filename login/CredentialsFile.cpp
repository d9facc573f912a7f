#include "CredentialsFile.h"

#include "PasswordProtection.h"

#include <QFile>

namespace {

// A second line up to this long is a password in clear; a sealed one is always longer.
constexpr qsizetype kClearPasswordMaxLength = 18;
static_assert((PasswordProtection::SealOverhead + 2) / 3 * 4 > kClearPasswordMaxLength);

// One line without its end. False when the file could not be read.
bool readLine(QFile &file, QByteArray *line)
{
    *line = file.readLine();
    if (line->endsWith('\n')) {
        line->chop(1);
        if (line->endsWith('\r'))
            line->chop(1);
    }
    return file.error() == QFileDevice::NoError;
}

QByteArray passwordFromLine(const QByteArray &line)
{
    if (line.size() <= kClearPasswordMaxLength)
        return line;
    const auto sealed = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    QByteArray clear;
    if (!sealed || !PasswordProtection::unprotect(*sealed, &clear))
        return QByteArray();
    return clear;
}

} // namespace

std::optional<RememberedCredentials> ReadCredentialsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray account;
    QByteArray passwordLine;
    // A file that breaks off with a read error remembers nothing.
    if (!readLine(file, &account) || !readLine(file, &passwordLine))
        return RememberedCredentials();
    file.close();
    return RememberedCredentials{ account, passwordFromLine(passwordLine) };
}

void WriteCredentialsFile(const QString &path, bool remember, const QByteArray &account,
                          const QByteArray &password)
{
    QByteArray content;
    if (remember) {
        content = account + "\r\n";
        const QByteArray sealed = PasswordProtection::protect(password);
        if (!sealed.isEmpty())
            content += sealed.toBase64();
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}
