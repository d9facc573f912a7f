#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The system's processes as /proc shows them, for finding what a program started: its
// children and their descendants, and the members of its process group.
class ProcessTree
{
public:
    // Every process's parent, group and state at this moment.
    ProcessTree();

    // The group's processes that have not ended (zombies left out).
    QList<qint64> liveGroupMembers(qint64 group) const;
    // The group's processes and root's descendants (root among them), each once.
    QList<qint64> groupAndDescendants(qint64 root) const;

    // The children that the threads of the process started.
    static QList<qint64> children(qint64 pid);
    // root, when it is there, and every process that descends from it, whatever group they
    // moved to.
    static QList<qint64> descendants(qint64 root);

    // What one process runs: its command line (arguments joined by blanks, at most maxBytes
    // read), the program its executable links to, its proportional set size in KiB (0 when
    // it is gone), and the files it maps.
    static QByteArray commandLine(qint64 pid, qint64 maxBytes = 200);
    static QString executable(qint64 pid);
    static qint64 pssKiB(qint64 pid);
    static QStringList mappedFiles(qint64 pid);

private:
    struct Process
    {
        qint64 parent = 0;
        qint64 group = 0;
        char state = 0;
    };

    QHash<qint64, Process> m_processes;
};
