#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QSet>

ProcessTree::ProcessTree()
{
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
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
        if (fields.size() < 3 || fields[0].isEmpty())
            continue;
        m_processes.insert(pid, { fields[1].toLongLong(), fields[2].toLongLong(), fields[0][0] });
    }
}

QList<qint64> ProcessTree::liveGroupMembers(qint64 group) const
{
    QList<qint64> found;
    if (group <= 0)
        return found;
    for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
        if (it->group == group && it->state != 'Z' && it->state != 'X')
            found.append(it.key());
    }
    return found;
}

QList<qint64> ProcessTree::groupAndDescendants(qint64 root) const
{
    // From the parents in this table: a sampler calls this often, and reading every thread's
    // children file would cost it far more.
    QSet<qint64> tree;
    QMultiHash<qint64, qint64> childrenOf;
    for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
        if (it->group == root)
            tree.insert(it.key());
        childrenOf.insert(it->parent, it.key());
    }
    QSet<qint64> seen;
    QList<qint64> pending;
    if (m_processes.contains(root))
        pending.append(root);
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        if (seen.contains(pid))
            continue;
        seen.insert(pid);
        tree.insert(pid);
        pending += childrenOf.values(pid);
    }
    return tree.values();
}

QList<qint64> ProcessTree::children(qint64 pid)
{
    QList<qint64> found;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks + u'/' + task + QStringLiteral("/children"));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &field : list.readAll().split(' ')) {
            bool isPid = false;
            const qint64 child = field.trimmed().toLongLong(&isPid);
            if (isPid)
                found.append(child);
        }
    }
    return found;
}

QList<qint64> ProcessTree::descendants(qint64 root)
{
    QList<qint64> found;
    if (!QFile::exists(QStringLiteral("/proc/%1/stat").arg(root)))
        return found;
    QList<qint64> pending { root };
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeLast();
        if (found.contains(pid))
            continue;
        found.append(pid);
        pending += children(pid);
    }
    return found;
}

QByteArray ProcessTree::commandLine(qint64 pid, qint64 maxBytes)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxBytes).replace('\0', ' ').trimmed();
}

QString ProcessTree::executable(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

qint64 ProcessTree::pssKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    // A /proc file reports no size: read to its end rather than up to it.
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QStringList ProcessTree::mappedFiles(qint64 pid)
{
    QStringList files;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0 || line.contains(" (deleted)"))
            continue;
        files.append(QFile::decodeName(line.mid(slash)));
    }
    return files;
}
