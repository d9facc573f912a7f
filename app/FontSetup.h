#pragma once

#include <memory>

// The system's font configuration, loaded at the very start on a thread of its own. The login
// dialog is the first to lay out text, and that first layout would load it on the
// user-interface thread (here some ninety configuration files and the font caches); begun
// early, the loading overlaps with the application object's construction. Nothing of what is
// drawn changes: it is the same configuration, loaded sooner.
class FontSetup
{
public:
    FontSetup();
    // Waits for the loading, if it is still under way.
    ~FontSetup();

    FontSetup(const FontSetup &) = delete;
    FontSetup &operator=(const FontSetup &) = delete;

private:
    struct Loading;
    std::unique_ptr<Loading> m_loading;
};
