#pragma once

#include "SettingsFile.h"

#include <QByteArray>
#include <QString>

// The system's settings. Each one is looked up in this order, the first that gives it deciding:
// its environment variable (when set and not empty), the user's configuration file, the
// system's configuration file, the build's default. The files are read once, at start, into a
// Source that the program hands to what looks settings up; without files (a default Source)
// only the variables and the defaults count.
//
// A host setting is "host" or "host:port" for plain HTTP, or either with "https://" in front for
// TLS ("http://" in front means plain HTTP as well); the login host may be several of them,
// separated by blanks, tried in order. The CA file is a PEM file of certificate authorities
// trusted besides the system's own.
namespace Settings {

enum class Name {
    LoginHost, // QUORVEL_LOGIN_HOST, login_host
    PortalHost, // QUORVEL_PORTAL_HOST, portal_host
    CaFile, // QUORVEL_CA_FILE, ca_file
};

// A setting as the lookup found it. One that cannot be used (a host of the wrong form, a CA file
// that cannot be read, a file that cannot be read through) has no value and a problem that says
// where and why: "QUORVEL_LOGIN_HOST: ...", "/etc/quorvel/quorvel.conf:3: login_host: ...".
struct Setting
{
    QByteArray value; // the CA file's: empty when none is set
    QByteArray problem;

    bool usable() const { return problem.isEmpty(); }
};

// The lookup itself, with the given files.
Setting lookUp(Name name, const SettingsFile &userFile, const SettingsFile &systemFile);

// Where the settings are looked up: the variables, the two files as read at start, the
// defaults. A value, cheap to copy; any thread may look up through its own copy.
class Source
{
public:
    Source() = default; // no files
    // Reads both files.
    static Source fromFiles(const QString &userFilePath, const QString &systemFilePath);

    Setting loginHost() const;
    Setting portalHost() const;
    Setting caFile() const;

private:
    SettingsFile m_user;
    SettingsFile m_system;
};

// The user's file, $XDG_CONFIG_HOME/quorvel/quorvel.conf (~/.config/... where it is unset), and
// the system's under a system configuration folder (/etc: /etc/quorvel/quorvel.conf).
QString userFile();
QString systemFileIn(const QString &configFolder);

// The keys the files may hold, in the order of Name.
QByteArrayList fileKeys();

// "https://host[:port]" or "http://host[:port]" for one host setting: the scheme it names, or
// plain HTTP for a bare host.
QByteArray originOf(const QByteArray &hostSetting);

} // namespace Settings
