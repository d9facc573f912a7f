#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A program started in a process group of its own, so that everything it starts (the browser
// engine's helper processes) can be found, waited for and, at the end, killed with it.
class ProgramProcess
{
public:
    ~ProgramProcess(); // kills whatever of the group still runs

    bool start(const QString &program, const QString &workingDirectory,
               const QProcessEnvironment &environment, QString *error);
    qint64 pid() const;
    bool isRunning() const;

    // Waits for the program itself to end; then for the rest of its group.
    bool waitForExit(int timeoutMs);
    bool waitForGroupEnd(int timeoutMs);
    int exitCode() const;
    bool crashed() const;

    // Processes of the group that are still alive (not zombies): "pid command" each.
    QList<QByteArray> liveGroupMembers() const;
    QByteArray output(); // standard output and error together, all of it so far
    QByteArray sanitizerReport(); // the first sanitizer report in it, empty if none

private:
    void killGroup();

    QProcess m_process;
    QByteArray m_output;
    qint64 m_group = 0;
};
