#pragma once

#include <QByteArray>

// The login dialog's input check. Lengths are bytes of the GBK text the fields hand over,
// so a Chinese character counts two.
inline constexpr qsizetype kMaxAccountBytes = 20;
inline constexpr qsizetype kMaxPasswordBytes = 18;

// Returns nullptr when the input is accepted, else the prompt text (UTF-8, from Strings) of
// the first failure: the account is checked before the password.
const char *ValidateLoginInput(const QByteArray &account, const QByteArray &password);
