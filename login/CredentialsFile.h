#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// "data.dat" beside the program remembers the account and password of the last login request
// made with the remember box ticked. Its text is GBK bytes: the account, CR LF, then the
// password sealed for this user as base64 (always longer than 18 bytes), with no line end.
// Files of older versions may hold a password of up to 18 bytes in clear; it is still read.

struct RememberedCredentials
{
    QByteArray account;
    QByteArray password;
};

// Nothing when the file cannot be opened. Otherwise the first line is the account and the
// second the password; CR LF or a lone LF ends a line, and a missing line reads as empty.
// The password is empty when the second line is a sealed password this user cannot open.
std::optional<RememberedCredentials> ReadCredentialsFile(const QString &path);

// Cuts the file to length 0; when remember is set, then writes the account, CR LF and the
// sealed password. When the password cannot be sealed, only the account line is written: the
// password never goes to the file in clear. Failures are silent.
void WriteCredentialsFile(const QString &path, bool remember, const QByteArray &account,
                          const QByteArray &password);
