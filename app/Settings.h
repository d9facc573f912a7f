#pragma once

#include <QByteArray>

// The system's two settings. Each is "host" or "host:port": the build's default,
// overridden at run time by an environment variable of the same name.
namespace Settings {

QByteArray loginHost();    // QUORVEL_LOGIN_HOST
QByteArray portalHost();   // QUORVEL_PORTAL_HOST

} // namespace Settings
