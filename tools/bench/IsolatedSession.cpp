#include "IsolatedSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

// Variables of the user's own session that the measured programs must not see.
const char *const kReplaced[] = { "HOME",
                                  "XDG_CONFIG_HOME",
                                  "XDG_DATA_HOME",
                                  "XDG_CACHE_HOME",
                                  "XDG_STATE_HOME",
                                  "XDG_RUNTIME_DIR",
                                  "DBUS_SESSION_BUS_ADDRESS",
                                  "GNOME_KEYRING_CONTROL",
                                  "SSH_AUTH_SOCK",
                                  "QT_QPA_PLATFORM" };

bool replaced(const char *entry)
{
    for (const char *name : kReplaced) {
        const size_t length = std::strlen(name);
        if (std::strncmp(entry, name, length) == 0 && entry[length] == '=')
            return true;
    }
    return false;
}

} // namespace

IsolatedSession::IsolatedSession(const std::string &cacheFolder)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-bench.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_root = pattern;
    for (const char *folder : { "home", "config", "data", "cache", "state", "run" })
        ::mkdir(path(folder).c_str(), 0700);
    m_cache = cacheFolder.empty() ? path("cache") : cacheFolder;

    // A session bus with no service directories: a program that asks for the Secret Service
    // finds none instead of having the user's keyring started.
    const std::string config = path("bus.conf");
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << path("run/bus")
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    m_bus = std::make_unique<ChildProcess>(
        std::vector<std::string> { "/usr/bin/dbus-daemon", "--nofork", "--config-file=" + config },
        environment(), m_root, path("bus.log"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(path("run/bus"))) {
        if (!m_bus->running() || std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the private session bus did not start (dbus-daemon)");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

IsolatedSession::~IsolatedSession()
{
    m_bus.reset();
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

std::string IsolatedSession::path(const std::string &name) const
{
    return m_root + '/' + name;
}

std::string IsolatedSession::tail(const std::string &name, size_t bytes) const
{
    std::ifstream file(path(name), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

std::vector<std::string> IsolatedSession::environment(const std::vector<std::string> &extra) const
{
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        if (!replaced(*entry))
            result.emplace_back(*entry);
    }
    result.push_back("HOME=" + path("home"));
    result.push_back("XDG_CONFIG_HOME=" + path("config"));
    result.push_back("XDG_DATA_HOME=" + path("data"));
    result.push_back("XDG_CACHE_HOME=" + m_cache);
    result.push_back("XDG_STATE_HOME=" + path("state"));
    result.push_back("XDG_RUNTIME_DIR=" + path("run"));
    result.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + path("run/bus"));
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

std::string IsolatedSession::copyProgramFolder(const std::string &folder) const
{
    const std::string copy = path("program");
    fs::copy(folder, copy, fs::copy_options::recursive);
    fs::remove(copy + "/data.dat");
    return copy;
}
