#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace {

std::vector<char *> pointers(const std::vector<std::string> &strings)
{
    std::vector<char *> result;
    result.reserve(strings.size() + 1);
    for (const std::string &s : strings)
        result.push_back(const_cast<char *>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment,
                           const std::string &workingDirectory, const std::string &logPath)
{
    // Helpers whose parent has gone come to this process rather than to init, so that stop()
    // can wait for the whole group to be gone.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    const std::vector<char *> argv = pointers(arguments);
    const std::vector<char *> envp = pointers(environment);
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    m_started = Clock::now();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::setpgid(0, 0);
        if (::chdir(workingDirectory.c_str()) != 0)
            ::_exit(127);
        ::dup2(null, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (log >= 0)
        ::close(log);
    if (null >= 0)
        ::close(null);
    if (m_pid < 0)
        throw std::runtime_error("fork failed");
    // Also here, so that the group exists whichever of the two runs first.
    ::setpgid(m_pid, m_pid);
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    if (!m_reaped) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_reaped = true;
            m_status = status;
        } else if (r < 0 && errno == ECHILD) {
            m_reaped = true;
        }
    }
    return !m_reaped;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (running()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ChildProcess::groupAlive()
{
    // Reap whatever of the group has ended (the leader, or helpers handed to this process).
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(-m_pid, &status, WNOHANG);
        if (r <= 0)
            break;
        if (r == m_pid) {
            m_reaped = true;
            m_status = status;
        }
    }
    return ::kill(-m_pid, 0) == 0 || errno == EPERM;
}

void ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0 || !groupAlive())
        return;
    ::kill(-m_pid, SIGTERM);
    Clock::time_point deadline = Clock::now() + grace;
    while (groupAlive() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!groupAlive())
        return;
    ::kill(-m_pid, SIGKILL);
    deadline = Clock::now() + std::chrono::seconds(5);
    while (groupAlive() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
