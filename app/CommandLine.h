#pragma once

#include <QByteArray>
#include <QStringList>

// The program's own options, as every program on the platform takes them: --help and --version
// print their text and end the program with status 0; an option the program does not know ends
// it with the reason on standard error and status 2. A file name is left for the framework's
// command line (CommandLineInfo), which opens it as the document. Whatever follows
// --webEngineArgs is the browser engine's.
//
// Both steps take the whole command line, the program's own name first.
namespace CommandLine {

struct Outcome
{
    bool ends = false; // the program ends here, with status
    int status = 0;
    QByteArray out; // for standard output
    QByteArray err; // for standard error

    // Writes out and err where they go; the status.
    int finish() const;
};

// Before the toolkit is up (it needs a display): --help and --version, whatever else the line
// holds.
Outcome answerInformation(const QStringList &arguments);
// Once the toolkit has taken its own options off the line: every other option is refused.
Outcome refuseUnknownOptions(const QStringList &arguments);

} // namespace CommandLine
