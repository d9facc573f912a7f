#include "LoginInput.h"

#include "Strings.h"

const char *ValidateLoginInput(const QByteArray &account, const QByteArray &password)
{
    if (account.isEmpty() || account.size() > kMaxAccountBytes)
        return Strings::AccountLengthRejected;
    if (password.isEmpty() || password.size() > kMaxPasswordBytes)
        return Strings::PasswordLengthRejected;
    return nullptr;
}
