#pragma once

#include <QByteArray>

// The process's current directory in the platform's narrow form.
namespace CurrentDirectory {

// Empty when it cannot be read.
QByteArray get();
bool set(const QByteArray &path);

} // namespace CurrentDirectory
