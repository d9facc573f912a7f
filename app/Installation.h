#pragma once

#include <QString>

// Whether the program in a folder was installed (cmake --install, the Debian package) or runs
// in place (the build's bin/, a folder the user unpacked). The installation leaves a file of
// its own beside the program, which also names the system configuration folder it installed
// for; a program run in place has none.
class Installation
{
public:
    // programDir: the program's folder, with or without a '/' at the end.
    static Installation of(const QString &programDir);

    bool isInstalled() const { return m_installed; }
    // Where the system's configuration file lies: the installation's folder, /etc in place.
    QString configFolder() const { return m_configFolder; }

private:
    bool m_installed = false;
    QString m_configFolder;
};
