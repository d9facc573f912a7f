#include "Settings.h"

#include <cstdlib>

namespace {

QByteArray hostSetting(const char *variable, const char *builtIn)
{
    const char *value = std::getenv(variable);
    return QByteArray(value && *value ? value : builtIn);
}

} // namespace

namespace Settings {

QByteArray loginHost()
{
    return hostSetting("QUORVEL_LOGIN_HOST", QUORVEL_DEFAULT_LOGIN_HOST);
}

QByteArray portalHost()
{
    return hostSetting("QUORVEL_PORTAL_HOST", QUORVEL_DEFAULT_PORTAL_HOST);
}

} // namespace Settings
