#pragma once

#include <QString>
#include <QStringList>

// The platform's reading of the command line. An argument that starts with "-" is a switch;
// none is acted on. The first other argument is the file to open as the document. ("/" starts
// a path here, so it cannot start a switch.)
class CommandLineInfo
{
public:
    enum ShellCommand { FileNew, FileOpen };

    // arguments: without the program's own name.
    void ParseCommandLine(const QStringList &arguments);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
};
