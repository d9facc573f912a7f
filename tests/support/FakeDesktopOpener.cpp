#include "FakeDesktopOpener.h"

#include <QFile>

FakeDesktopOpener::FakeDesktopOpener()
    : m_previousPath(qgetenv("PATH"))
{
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    m_valid = m_dir.isValid() && script.open(QIODevice::WriteOnly)
        && script.write("#!/bin/sh\n"
                        "here=$(dirname \"$0\")\n"
                        "printf '%s\\n' \"$1\" >>\"$here/opened\"\n"
                        "exit \"$(cat \"$here/status\")\"\n")
            > 0
        && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    script.close();
    setStatus(0);
    qputenv("PATH", QByteArray(QFile::encodeName(m_dir.path()) + ':' + m_previousPath));
}

FakeDesktopOpener::~FakeDesktopOpener()
{
    qputenv("PATH", m_previousPath);
}

void FakeDesktopOpener::setStatus(int status)
{
    QFile file(m_dir.filePath(QStringLiteral("status")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(status) + '\n');
}

QStringList FakeDesktopOpener::opened() const
{
    QFile file(m_dir.filePath(QStringLiteral("opened")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FakeDesktopOpener::clear()
{
    QFile::remove(m_dir.filePath(QStringLiteral("opened")));
}
