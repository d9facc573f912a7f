#pragma once

#include "ChildProgram.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// A throwaway user for a test or a benchmark run: a home folder and XDG folders in one
// temporary folder, removed with the object, and on request a private session bus from which
// no service can be started, so that nothing of the real user's session (keyring, settings,
// caches) is read or changed. The data folder is left for the programs to make.
class IsolatedSession
{
public:
    // cacheFolder: where the session keeps its caches (XDG_CACHE_HOME), when they are to outlive
    // it; by default a folder of its own.
    explicit IsolatedSession(const QString &cacheFolder = QString());
    ~IsolatedSession();
    IsolatedSession(const IsolatedSession &) = delete;
    IsolatedSession &operator=(const IsolatedSession &) = delete;

    bool isValid() const { return m_root.isValid(); }
    // A path inside the session's folder.
    QString path(const QString &name) const { return m_root.filePath(name); }
    QString home() const { return path(QStringLiteral("home")); }
    QString dataHome() const { return path(QStringLiteral("data")); }

    // Puts the session's home and XDG folders in place of the user's in this process's
    // environment, with no session bus, for as long as the test runs.
    void enter() const;
    // This process's environment with the session's home, XDG folders and bus (once started)
    // in place of the user's, for the programs it starts.
    QProcessEnvironment environment() const;
    // Starts a program with that environment and the extra variables ("NAME=value"), in
    // workingDirectory, its output appended to the session's file logName; false, with the
    // reason, when it cannot be started.
    bool start(ChildProgram &child, const QString &program, const QStringList &arguments,
               const QString &workingDirectory, const QString &logName, QString *error,
               const QStringList &extraEnvironment = {}) const;

    // Starts the private bus at $XDG_RUNTIME_DIR/bus, where a systemd user session has it, and
    // waits until it takes connections; false, with the reason, when it cannot.
    bool startBus(QString *error);

    // The end of a file in the session's folder (a program's log), for a report on failure.
    QByteArray tail(const QString &name, qint64 bytes = 4000) const;
    // Copies a program folder (program, companion library, Res/, error page) into the session,
    // leaving out remembered credentials, so that the files the program keeps beside itself
    // are this session's. Returns the copy's path.
    QString copyProgramFolder(const QString &folder) const;

private:
    QString busSocket() const { return path(QStringLiteral("run/bus")); }
    // The variables that name the session's folders, and their values.
    QList<std::pair<const char *, QString>> folders() const;

    QTemporaryDir m_root;
    QString m_cache;
    std::unique_ptr<ChildProgram> m_bus;
};
