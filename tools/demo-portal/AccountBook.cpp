#include "AccountBook.h"

#include "GbkText.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isHashString(const QByteArray &hash)
{
    // The library's strings hold a 16-byte salt and a 32-byte hash in unpadded base64; it reads
    // the parameters back (-1: no hash string) but would take a hash cut short.
    static const QRegularExpression form(QStringLiteral(
        "^\\$argon2id?\\$v=19\\$m=\\d+,t=\\d+,p=\\d+\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
    return hash.size() < crypto_pwhash_STRBYTES && form.match(QString::fromLatin1(hash)).hasMatch()
        && crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != -1;
}

} // namespace

bool AccountBook::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_accounts.clear();
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!parse(file.readAll(), error)) {
        *error = QStringLiteral("%1:%2").arg(path, *error);
        return false;
    }
    return true;
}

bool AccountBook::parse(const QByteArray &text, QString *error)
{
    m_accounts.clear();
    if (!sodiumReady()) {
        *error = QStringLiteral("libsodium cannot start");
        return false;
    }
    QHash<QString, Account> accounts;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        const int comment = line.indexOf('#');
        if (comment >= 0)
            line.truncate(comment);
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 1 && fields[0].isEmpty())
            continue;
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("%1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (fields.size() != 3)
            return fail(QStringLiteral("expected: name state password-hash"));
        const QString name = QString::fromUtf8(fields[0]);
        if (accounts.contains(name))
            return fail(QStringLiteral("account %1 is listed twice").arg(name));
        State state;
        if (fields[1] == "active")
            state = State::Active;
        else if (fields[1] == "lapsed")
            state = State::Lapsed;
        else
            return fail(QStringLiteral("state must be active or lapsed"));
        if (!isHashString(fields[2]))
            return fail(QStringLiteral("not a password hash (make one with --hash-password)"));
        accounts.insert(name, Account { state, fields[2] });
    }
    m_accounts = accounts;
    return true;
}

bool AccountBook::isActive(const QString &name) const
{
    const auto it = m_accounts.constFind(name);
    return it != m_accounts.constEnd() && it->state == State::Active;
}

bool AccountBook::admits(const QByteArray &account, const QByteArray &password) const
{
    const auto it = m_accounts.constFind(GbkText::toUnicode(account));
    if (it == m_accounts.constEnd())
        return false;
    const bool matches =
        crypto_pwhash_str_verify(it->passwordHash.constData(), password.constData(),
                                 static_cast<unsigned long long>(password.size()))
        == 0;
    return matches && it->state == State::Active;
}

QByteArray AccountBook::hashPassword(const QByteArray &gbkPassword)
{
    char hash[crypto_pwhash_STRBYTES];
    if (!sodiumReady()
        || crypto_pwhash_str(hash, gbkPassword.constData(),
                             static_cast<unsigned long long>(gbkPassword.size()),
                             crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
            != 0)
        return {};
    return QByteArray(hash);
}
