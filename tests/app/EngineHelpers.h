#pragma once

#include "ProcessTree.h"

#include <QCoreApplication>
#include <QStringList>

// Whether the process with this id runs the browser engine's helper program.
inline bool isEngineHelper(const QString &pid)
{
    return ProcessTree::executable(pid.toLongLong()).endsWith(QLatin1String("/QtWebEngineProcess"));
}

// The browser engine's helper processes among this process's children (their process ids).
inline QStringList engineHelperProcesses()
{
    QStringList helpers;
    for (const qint64 child : ProcessTree::children(QCoreApplication::applicationPid())) {
        const QString pid = QString::number(child);
        if (isEngineHelper(pid))
            helpers << pid;
    }
    return helpers;
}
