#pragma once

#include <QByteArray>

// The user's own data folder for Quorvel: the key file lives there, and so does an installed
// program's data.dat.
namespace UserDataFolder {

// $XDG_DATA_HOME/quorvel, or ~/.local/share/quorvel where XDG_DATA_HOME is unset or not an
// absolute path; empty without a home either.
QByteArray path();

// Creates the missing folders of an absolute path, each one for this user only (0700); true
// when the path is a folder at the end.
bool makePrivate(const QByteArray &path);

} // namespace UserDataFolder
