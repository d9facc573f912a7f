#include "Settings.h"

#include <cstdlib>

namespace {

constexpr char kPlainScheme[] = "http://";
constexpr char kTlsScheme[] = "https://";

QByteArray hostSetting(const char *variable, const char *builtIn)
{
    const char *value = std::getenv(variable);
    return QByteArray(value && *value ? value : builtIn);
}

bool hasScheme(const QByteArray &setting, const char *scheme)
{
    return setting.toLower().startsWith(scheme);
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

QByteArray caFile()
{
    return qgetenv("QUORVEL_CA_FILE");
}

QByteArray originOf(const QByteArray &hostSetting)
{
    if (hasScheme(hostSetting, kTlsScheme))
        return kTlsScheme + hostSetting.mid(int(sizeof kTlsScheme) - 1);
    if (hasScheme(hostSetting, kPlainScheme))
        return kPlainScheme + hostSetting.mid(int(sizeof kPlainScheme) - 1);
    return kPlainScheme + hostSetting;
}

} // namespace Settings
