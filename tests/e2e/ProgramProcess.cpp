#include "ProgramProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

ProgramProcess::~ProgramProcess()
{
    killGroup();
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(5000);
}

bool ProgramProcess::start(const QString &program, const QString &workingDirectory,
                           const QProcessEnvironment &environment, QString *error)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.setProcessEnvironment(environment);
    // A group of its own, and gone with the test should the test itself be killed.
    const pid_t test = ::getpid();
    m_process.setChildProcessModifier([test] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != test)
            ::_exit(127);
    });
    m_process.start(program, {});
    if (!m_process.waitForStarted(10000)) {
        *error = program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    m_group = m_process.processId();
    return true;
}

qint64 ProgramProcess::pid() const
{
    return m_group;
}

bool ProgramProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool ProgramProcess::waitForExit(int timeoutMs)
{
    const bool ended =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    output();
    return ended;
}

bool ProgramProcess::waitForGroupEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!liveGroupMembers().isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

int ProgramProcess::exitCode() const
{
    return m_process.exitCode();
}

bool ProgramProcess::crashed() const
{
    return m_process.exitStatus() == QProcess::CrashExit;
}

QList<QByteArray> ProgramProcess::liveGroupMembers() const
{
    QList<QByteArray> members;
    if (m_group <= 0)
        return members;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // pid (comm) state ppid pgrp ...; comm may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype commEnd = line.lastIndexOf(')');
        if (commEnd < 0)
            continue;
        const QList<QByteArray> fields = line.mid(commEnd + 2).split(' ');
        if (fields.size() < 3 || fields[2].toLongLong() != m_group || fields[0] == "Z"
            || fields[0] == "X")
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        commandLine.open(QIODevice::ReadOnly);
        members.append(entry.toLatin1() + ' ' + commandLine.read(200).replace('\0', ' ').trimmed());
    }
    return members;
}

QByteArray ProgramProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}

QByteArray ProgramProcess::sanitizerReport()
{
    const QByteArray text = output();
    for (const char *marker :
         { "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:" }) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0)
            return text.mid(qMax<qsizetype>(0, text.lastIndexOf('\n', at) + 1), 4000);
    }
    return {};
}

void ProgramProcess::killGroup()
{
    if (m_group > 0 && !liveGroupMembers().isEmpty())
        ::kill(static_cast<pid_t>(-m_group), SIGKILL);
}
