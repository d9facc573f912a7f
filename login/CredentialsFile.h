#pragma once

#include "KeyStoreJob.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// "data.dat" remembers the account and password of the last login request made with the
// remember box ticked. Its text is GBK bytes: the account, CR LF, then the
// password sealed for this user as base64 (always longer than 18 bytes), with no line end.
// Files of older versions may hold a password of up to 18 bytes in clear; it is still read.

// Where the file is kept. A program run in place keeps it beside itself. An installed program
// keeps each user's in their own data folder ($XDG_DATA_HOME/quorvel/data.dat), since its own
// folder is the system's; a data.dat beside it (an administrator's, filled in for the users) is
// read while the user has none of their own, and never written.
struct CredentialsPaths
{
    QString own; // read, and written at each login request
    QString fallback; // read only when own cannot be opened; empty when there is none
    bool ownIsTheUsers = false; // own lies in the user's data folder
};
CredentialsPaths credentialsPaths(const QByteArray &programDir, bool installed);
// Makes the user's data folder for own, for this user alone (0700), where own lies there and
// it is missing. A program run in place never makes its own folder.
void prepareCredentialsFolder(const CredentialsPaths &paths);

struct RememberedCredentials
{
    QByteArray account;
    QByteArray password; // a password kept in clear, as older versions wrote it
    QByteArray sealedPassword; // or the sealed one, for OpenRememberedPassword
};

// Nothing when the file cannot be opened. Otherwise the first line is the account and the
// second the password; CR LF or a lone LF ends a line, and a missing line reads as empty. A
// second line of up to 18 bytes is the password in clear; a longer one is the sealed password,
// decoded from base64 (both stay empty when it is not base64). Reads only this file.
std::optional<RememberedCredentials> ReadCredentialsFile(const QString &path);

// Opens a sealed password on a thread of its own (KeyStoreJob) within limit; done gets the
// password, empty when no key of this user's opens it in time.
std::shared_ptr<KeyStoreJob> OpenRememberedPassword(const QByteArray &sealedPassword,
                                                    std::chrono::milliseconds limit,
                                                    KeyStoreJob::Done done);

// Writes the file whole or not at all: when remember is set, the account, CR LF and the sealed
// password (only the account line when sealedPassword is empty: the password never goes to the
// file in clear); else an empty file. The bytes go to a new file in the same folder, which then
// takes the place of the old one; a symbolic link named like the file is replaced, not written
// through. False, with the old file left as it was, when that fails.
bool WriteCredentialsFile(const QString &path, bool remember, const QByteArray &account,
                          const QByteArray &sealedPassword);

// What an accepted login saves: with remember set, the account line is written at once, then the
// password is sealed on a thread of its own within sealLimit and the file written whole a second
// time with it once the key store has answered (it stays the account only, if the store refused
// or was too slow); without, the file is emptied at once. Returns at once; never waits for the
// key store. Of two saves, the one requested later is what the file keeps. Failures are silent.
void RememberCredentials(const QString &path, bool remember, const QByteArray &account,
                         const QByteArray &password, std::chrono::milliseconds sealLimit);
