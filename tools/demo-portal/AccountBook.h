#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The demo portal's subscribers, read from a small text file: one account a line, as
//     name  state  password-hash
// separated by blanks or tabs; '#' starts a comment. The state is "active" (the account may
// enter the portal) or "lapsed" (a known account whose subscription has run out: the login
// service refuses it like a wrong password). The hash is a libsodium password hash string
// (salted Argon2id), made by `quorvel-demo-portal --hash-password`; no password is kept in clear.
//
// Names are UTF-8 in the file. The client sends its account and password as GBK bytes, so
// names are matched after decoding the account from GBK, and the password hashes are made
// from, and checked against, the GBK bytes of the password.
class AccountBook
{
public:
    enum class State { Active, Lapsed };

    // Replaces the accounts with those of the file; on failure keeps none and says why.
    bool load(const QString &path, QString *error);
    bool parse(const QByteArray &text, QString *error);

    int size() const { return m_accounts.size(); }
    bool isActive(const QString &name) const;

    // True only for an active account whose password matches. The account and password are
    // the bytes that came over the wire.
    bool admits(const QByteArray &account, const QByteArray &password) const;

    // A password hash string for the account file, from the password's GBK bytes.
    static QByteArray hashPassword(const QByteArray &gbkPassword);

private:
    struct Account
    {
        State state;
        QByteArray passwordHash;
    };
    QHash<QString, Account> m_accounts;
};
