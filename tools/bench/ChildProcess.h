#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A program the benchmark starts and ends itself: fork and exec in a process group of its own,
// so that ending it reaches the helper processes it started too. The start time is taken just
// before the fork, the same way for every program measured.
class ChildProcess
{
public:
    using Clock = std::chrono::steady_clock;

    // arguments[0] is the program's path; environment is the whole environment ("NAME=value");
    // it runs in workingDirectory; its standard output and error go to logPath (appended). Throws
    // std::runtime_error when the fork fails; a failed exec shows as an exit with status 127.
    ChildProcess(const std::vector<std::string> &arguments,
                 const std::vector<std::string> &environment, const std::string &workingDirectory,
                 const std::string &logPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point started() const { return m_started; }

    // True while the program (the group's leader) has not ended.
    bool running();
    // Waits up to timeout for the program to end by itself; true when it has.
    bool waitForExit(std::chrono::milliseconds timeout);
    // The exit status as waitpid reported it; meaningful once the program has ended.
    int status() const { return m_status; }

    // Ends the program and everything left in its process group: SIGTERM, then SIGKILL for
    // whatever is still there after grace.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    bool groupAlive();

    pid_t m_pid = -1;
    Clock::time_point m_started;
    bool m_reaped = false;
    int m_status = 0;
};
