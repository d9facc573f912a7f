#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

// A program that a test or a benchmark starts: in a process group of its own, so that
// everything it starts (the browser engine's helper processes, a bus's services) can be found,
// waited for and ended with it; gone with the caller should the caller be killed; and killed,
// group and all, when the object goes. It must be started from the thread that ends last (the
// main thread): the death signal follows the thread that started it.
class ChildProgram
{
public:
    // A program run to its end by run().
    struct Ended
    {
        bool finished = false; // false: it did not end in time and was killed
        bool crashed = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    // Runs the program to its end, or kills its group when it has not ended after timeoutMs.
    // What a program that ended left running is the caller's to check.
    static Ended
    run(const QString &program, const QStringList &arguments, int timeoutMs,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
        const QString &workingDirectory = QString());

    // Its channels, environment and folder are set here before start(), and its input and
    // output read and written here after it.
    QProcess &process() { return m_process; }
    // Its standard output and error both appended to the file, its input empty.
    void setLogFile(const QString &path);

    // Starts the program and waits until it runs; false, with the reason, when it cannot.
    bool start(const QString &program, const QStringList &arguments = {}, QString *error = nullptr,
               int timeoutMs = 30000);
    qint64 pid() const { return m_group; }
    // Whether the program itself still runs; an end is seen without an event loop.
    bool isRunning();
    // Taken just before the start, the same way for every program.
    std::chrono::steady_clock::time_point started() const { return m_started; }

    // Waits for the program itself to end; then for the rest of its group.
    bool waitForExit(int timeoutMs);
    bool waitForGroupEnd(int timeoutMs);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

    // Asks the whole group to end (SIGTERM), and kills what is left of it after graceMs.
    void stop(int graceMs = 3000);

    // Processes of the group that are still alive (not zombies): "pid command" each.
    QList<QByteArray> liveGroupMembers() const;
    // With merged channels, all the program has printed so far.
    QByteArray output();

private:
    bool groupAlive() const;
    void signalGroup(int signal);

    QProcess m_process;
    QByteArray m_output;
    std::chrono::steady_clock::time_point m_started;
    qint64 m_group = 0;
};
