#include "CredentialsFile.h"

#include "KeyStoreLibrary.h"
#include "PasswordProtection.h"
#include "SecureWipe.h"
#include "Strings.h"
#include "UserDataFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unistd.h>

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

// Saves of one process reach the file in the order they were requested, whichever sealed first.
// Never destroyed: a save may still be sealing while the program ends.
struct SaveOrder
{
    std::mutex mutex;
    std::uint64_t requested = 0; // user-interface thread only
    std::uint64_t written = 0;
};

SaveOrder &saveOrder()
{
    static SaveOrder *order = new SaveOrder;
    return *order;
}

// A save may write twice (the account at once, then with the sealed password): the second write
// of a save still goes out unless a later save has written meanwhile.
void writeInOrder(std::uint64_t ticket, const QString &path, bool remember,
                  const QByteArray &account, const QByteArray &sealedPassword)
{
    SaveOrder &order = saveOrder();
    std::lock_guard<std::mutex> lock(order.mutex);
    if (ticket < order.written)
        return;
    order.written = ticket;
    WriteCredentialsFile(path, remember, account, sealedPassword);
}

} // namespace

CredentialsPaths credentialsPaths(const QByteArray &programDir, bool installed)
{
    const QString besideProgram =
        QFile::decodeName(QByteArray(programDir + Strings::CredentialsFileName));
    if (!installed)
        return { besideProgram, QString() };
    const QByteArray folder = UserDataFolder::path();
    if (folder.isEmpty())
        return { QString(), besideProgram };
    return { QFile::decodeName(QByteArray(folder + '/' + Strings::CredentialsFileName)),
             besideProgram, true };
}

void prepareCredentialsFolder(const CredentialsPaths &paths)
{
    if (paths.ownIsTheUsers)
        UserDataFolder::makePrivate(QFile::encodeName(QFileInfo(paths.own).absolutePath()));
}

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
    RememberedCredentials read { account, QByteArray(), QByteArray() };
    if (passwordLine.size() <= kClearPasswordMaxLength) {
        read.password = passwordLine;
    } else if (const auto sealed = QByteArray::fromBase64Encoding(
                   passwordLine, QByteArray::AbortOnBase64DecodingErrors)) {
        read.sealedPassword = *sealed;
    }
    return read;
}

std::shared_ptr<KeyStoreJob> OpenRememberedPassword(const QByteArray &sealedPassword,
                                                    std::chrono::milliseconds limit,
                                                    KeyStoreJob::Done done)
{
    return KeyStoreJob::start(
        limit,
        [sealedPassword](const UserKeyStore::Call &call) {
            QByteArray clear;
            if (const KeyStoreEntry *keyStore = keyStoreLibrary())
                keyStore->unprotect(sealedPassword, &clear, call);
            return clear;
        },
        std::move(done));
}

bool WriteCredentialsFile(const QString &path, bool remember, const QByteArray &account,
                          const QByteArray &sealedPassword)
{
    QByteArray content;
    if (remember) {
        content = account + "\r\n";
        if (!sealedPassword.isEmpty())
            content += sealedPassword.toBase64();
    }
    // A new file beside the old one, renamed over it once it is complete and on disk: a crash or a
    // full disk leaves the old file, and another instance saving at the same time one whole file.
    const QFileInfo target(path);
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(content) != content.size() || !file.flush()
        || fdatasync(file.handle()) != 0)
        return false;
    // The old file's permissions carry over; a new file is the user's alone.
    if (target.isFile() && !target.isSymLink())
        file.setPermissions(target.permissions());
    // rename() replaces the name itself: a symbolic link is replaced, its target left alone.
    if (::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(path).constData())
        != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

void RememberCredentials(const QString &path, bool remember, const QByteArray &account,
                         const QByteArray &password, std::chrono::milliseconds sealLimit)
{
    const std::uint64_t ticket = ++saveOrder().requested;
    // The account is known at once and written at once: a quit while the key store still seals
    // (its prompt left open, say) keeps it.
    writeInOrder(ticket, path, remember, account, QByteArray());
    if (!remember)
        return;
    // The job's own copy of the password, shared with nobody, wiped once sealed.
    auto own = std::make_shared<QByteArray>(password.constData(), password.size());
    KeyStoreJob::start(
        sealLimit,
        [own](const UserKeyStore::Call &call) {
            const KeyStoreEntry *keyStore = keyStoreLibrary();
            const QByteArray sealed = keyStore ? keyStore->protect(*own, call) : QByteArray();
            secureWipe(*own);
            return sealed;
        },
        [ticket, path, account](const QByteArray &sealed) {
            writeInOrder(ticket, path, true, account, sealed);
        });
}
