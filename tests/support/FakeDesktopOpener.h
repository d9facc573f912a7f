#pragma once

#include <QStringList>
#include <QTemporaryDir>

// The desktop's opener as the program finds it, for the tests: an `xdg-open` first on PATH
// while the object lives, which records what it was given and ends with the status it is told
// (0, as when a program took it; 3, as xdg-open's "no method available").
class FakeDesktopOpener
{
public:
    FakeDesktopOpener();
    ~FakeDesktopOpener();
    FakeDesktopOpener(const FakeDesktopOpener &) = delete;
    FakeDesktopOpener &operator=(const FakeDesktopOpener &) = delete;

    bool isValid() const { return m_valid; }
    void setStatus(int status);
    // What it was asked to open, in order.
    QStringList opened() const;
    void clear();

private:
    QTemporaryDir m_dir;
    QByteArray m_previousPath;
    bool m_valid = false;
};
