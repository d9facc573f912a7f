#include "FontSetup.h"

#include <fontconfig/fontconfig.h>

#include <thread>

struct FontSetup::Loading
{
    std::thread thread;
};

FontSetup::FontSetup()
    : m_loading(std::make_unique<Loading>())
{
    // The toolkit's font database asks for the same current configuration later and finds it
    // loaded (fontconfig sets it once, whichever thread gets there first).
    m_loading->thread = std::thread([] { FcInit(); });
}

FontSetup::~FontSetup()
{
    m_loading->thread.join();
}
