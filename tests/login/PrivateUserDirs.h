#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A home and XDG folders of the test's own in a temporary folder, and no session bus: the key
// store can then only use the key file under dataHome(). The environment is set while the
// object lives; tests point XDG_DATA_HOME elsewhere to play another user.
class PrivateUserDirs
{
public:
    PrivateUserDirs()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("home"));
        QDir(m_root.path()).mkpath(QStringLiteral("run"));
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path(QStringLiteral("run"))));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    bool isValid() const { return m_root.isValid(); }
    QString path(const QString &name) const { return m_root.filePath(name); }
    QString dataHome() const { return path(QStringLiteral("data")); }
    QString keyFilePath() const { return dataHome() + QStringLiteral("/quorvel/credentials.key"); }

private:
    QTemporaryDir m_root;
};
