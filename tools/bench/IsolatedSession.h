#pragma once

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

// A throwaway user for one run of a measured program: a home folder, XDG folders and a
// private session bus from which no service can be started, so that nothing of the real
// user's session (keyring, settings, browser profiles) is read or changed. Everything lives in
// one temporary folder, removed with the object.
class IsolatedSession
{
public:
    IsolatedSession();
    ~IsolatedSession();
    IsolatedSession(const IsolatedSession &) = delete;
    IsolatedSession &operator=(const IsolatedSession &) = delete;

    // A path inside the session's folder.
    std::string path(const std::string &name) const;

    // This process's environment with the session's HOME, XDG folders and bus in place of the
    // user's, without a forced Qt platform (the programs show on $DISPLAY), plus extra.
    std::vector<std::string> environment(const std::vector<std::string> &extra = {}) const;

    // Copies a program folder (program, companion library, Res/, error page) into the session,
    // leaving out remembered credentials, so that the files the program keeps beside itself
    // are this session's. Returns the copy's path.
    std::string copyProgramFolder(const std::string &folder) const;

private:
    std::string m_root;
    std::unique_ptr<ChildProcess> m_bus;
};
