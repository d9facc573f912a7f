#include "CommandLineInfo.h"

void CommandLineInfo::ParseCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || !m_strFileName.isEmpty())
            continue;
        m_strFileName = argument;
        m_nShellCommand = FileOpen;
    }
}
