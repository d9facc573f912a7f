#include "ChildProgram.h"

#include "ProcessTree.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

ChildProgram::~ChildProgram()
{
    signalGroup(SIGKILL);
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(5000);
}

ChildProgram::Ended ChildProgram::run(const QString &program, const QStringList &arguments,
                                      int timeoutMs, const QProcessEnvironment &environment,
                                      const QString &workingDirectory)
{
    ChildProgram child;
    child.process().setProcessEnvironment(environment);
    child.process().setWorkingDirectory(workingDirectory);
    Ended ended;
    if (!child.start(program, arguments, nullptr, timeoutMs))
        return ended;
    ended.finished = child.waitForExit(timeoutMs);
    if (!ended.finished)
        return ended; // killed, group and all, as the child goes
    child.m_group = 0;
    ended.crashed = child.crashed();
    ended.exitCode = child.exitCode();
    ended.out = child.process().readAllStandardOutput();
    ended.err = child.process().readAllStandardError();
    return ended;
}

void ChildProgram::setLogFile(const QString &path)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(path, QIODevice::Append);
    m_process.setStandardInputFile(QProcess::nullDevice());
}

bool ChildProgram::start(const QString &program, const QStringList &arguments, QString *error,
                         int timeoutMs)
{
    // A group of its own, and gone with the caller should the caller itself be killed.
    const pid_t caller = ::getpid();
    m_process.setChildProcessModifier([caller] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != caller)
            ::_exit(127);
    });
    m_started = std::chrono::steady_clock::now();
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        if (error)
            *error = program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    m_group = m_process.processId();
    return true;
}

bool ChildProgram::isRunning()
{
    return m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(0);
}

bool ChildProgram::waitForExit(int timeoutMs)
{
    const bool ended =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    if (m_process.processChannelMode() == QProcess::MergedChannels && m_process.isReadable())
        output();
    return ended;
}

bool ChildProgram::waitForGroupEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (groupAlive()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void ChildProgram::stop(int graceMs)
{
    if (!groupAlive())
        return;
    signalGroup(SIGTERM);
    if (waitForGroupEnd(graceMs))
        return;
    signalGroup(SIGKILL);
    waitForGroupEnd(5000);
}

QList<QByteArray> ChildProgram::liveGroupMembers() const
{
    QList<QByteArray> members;
    for (const qint64 pid : ProcessTree().liveGroupMembers(m_group))
        members.append(QByteArray::number(pid) + ' ' + ProcessTree::commandLine(pid));
    return members;
}

// Without reading the members' command lines, which only a report needs.
bool ChildProgram::groupAlive() const
{
    return !ProcessTree().liveGroupMembers(m_group).isEmpty();
}

QByteArray ChildProgram::output()
{
    m_output += m_process.readAll();
    return m_output;
}

void ChildProgram::signalGroup(int signal)
{
    if (groupAlive())
        ::kill(static_cast<pid_t>(-m_group), signal);
}
