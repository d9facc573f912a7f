#pragma once

#include <QUrl>

#include <functional>

class QObject;
class QWidget;

// Opens what the user asked to open (a file, a folder, a link) with the desktop's own program
// and returns at once. When the desktop cannot open it (no program for it, or the program
// failed), a message box over `owner` says so, naming it, and for a link offers to copy the
// address.
void openOnDesktop(const QUrl &url, QWidget *owner);

// The platform's part (DesktopOpener_linux.cpp): hands `url` to the desktop; `done` gets, later
// and on this thread, whether the desktop opened it.
void launchOnDesktop(const QUrl &url, std::function<void(bool opened)> done);
