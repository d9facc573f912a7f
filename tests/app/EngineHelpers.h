#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

// Whether the process with this id runs the browser engine's helper program.
inline bool isEngineHelper(const QString &pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))
        .endsWith(QLatin1String("/QtWebEngineProcess"));
}

// The browser engine's helper processes among this process's children (their process ids).
inline QStringList engineHelperProcesses()
{
    QStringList helpers;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(QCoreApplication::applicationPid());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &field : children.readAll().split(' ')) {
            const QString pid = QString::fromLatin1(field.trimmed());
            if (!pid.isEmpty() && isEngineHelper(pid))
                helpers << pid;
        }
    }
    return helpers;
}
