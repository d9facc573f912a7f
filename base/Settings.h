#pragma once

#include <QByteArray>

// The system's settings: the build's default, overridden at run time by an environment
// variable of the same name. A host setting is "host" or "host:port" for plain HTTP, or either
// with "https://" in front for TLS ("http://" in front means plain HTTP as well).
namespace Settings {

QByteArray loginHost(); // QUORVEL_LOGIN_HOST
QByteArray portalHost(); // QUORVEL_PORTAL_HOST
// QUORVEL_CA_FILE: a PEM file of certificate authorities trusted besides the system's own;
// empty when unset.
QByteArray caFile();

// "https://host[:port]" or "http://host[:port]" for one host setting: the scheme it names, or
// plain HTTP for a bare host.
QByteArray originOf(const QByteArray &hostSetting);

} // namespace Settings
