#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringBuilder>

#include <cctype>

namespace {

constexpr char kPlainScheme[] = "http://";
constexpr char kTlsScheme[] = "https://";
constexpr char kFileName[] = "quorvel/quorvel.conf";

enum class Form { Hosts, Host, File };

struct Definition
{
    const char *variable;
    const char *fileKey;
    const char *builtIn;
    Form form;
};

// In the order of Settings::Name.
constexpr Definition kDefinitions[] = {
    { "QUORVEL_LOGIN_HOST", "login_host", QUORVEL_DEFAULT_LOGIN_HOST, Form::Hosts },
    { "QUORVEL_PORTAL_HOST", "portal_host", QUORVEL_DEFAULT_PORTAL_HOST, Form::Host },
    { "QUORVEL_CA_FILE", "ca_file", "", Form::File },
};

const Definition &definitionOf(Settings::Name name)
{
    return kDefinitions[static_cast<int>(name)];
}

bool hasScheme(const QByteArray &setting, const char *scheme)
{
    return setting.toLower().startsWith(scheme);
}

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_';
}

// A name of dot-separated labels (an IPv4 address is one as well), or an IPv6 address in
// brackets.
bool isHostName(const QByteArray &host)
{
    if (host.startsWith('[')) {
        if (!host.endsWith(']') || host.count(':') < 2)
            return false;
        for (const char c : host.mid(1, host.size() - 2)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        }
        return true;
    }
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (const QByteArray &label : host.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const char c : label) {
            if (!isHostCharacter(c))
                return false;
        }
    }
    return true;
}

// "host" or "host:port", with http:// or https:// in front or not.
bool isHostSetting(QByteArray host)
{
    if (hasScheme(host, kTlsScheme))
        host = host.mid(int(sizeof kTlsScheme) - 1);
    else if (hasScheme(host, kPlainScheme))
        host = host.mid(int(sizeof kPlainScheme) - 1);
    const qsizetype colon = host.lastIndexOf(':');
    if (colon > host.lastIndexOf(']')) {
        const QByteArray port = host.mid(colon + 1);
        bool number = false;
        const int value = port.toInt(&number);
        if (!number || port.size() > 5 || value < 1 || value > 65535 || port.startsWith('+'))
            return false;
        host.truncate(colon);
    }
    return isHostName(host);
}

constexpr char kHostForms[] = "host, host:port, or either after https:// or http://";

// Why the value cannot be used as the setting, or empty when it can.
QByteArray valueProblem(const Definition &definition, const QByteArray &value, bool fromFile)
{
    switch (definition.form) {
    case Form::Hosts:
    case Form::Host: {
        const QByteArrayList hosts = value.simplified().split(' ');
        if (value.trimmed().isEmpty())
            return QByteArray("no host (") + kHostForms + ')';
        if (definition.form == Form::Host && hosts.size() > 1)
            return '"' + value + "\" is more than one host";
        for (const QByteArray &host : hosts) {
            if (!isHostSetting(host))
                return '"' + host + "\" is not a host (" + kHostForms + ')';
        }
        return QByteArray();
    }
    case Form::File: {
        if (value.isEmpty())
            return QByteArray();
        const QFileInfo file(QFile::decodeName(value));
        if (fromFile && file.isRelative())
            return '"' + value + "\" is not an absolute path";
        if (!file.exists())
            return '"' + value + "\" does not exist";
        if (!file.isFile())
            return '"' + value + "\" is not a file";
        if (!file.isReadable())
            return '"' + value + "\" cannot be read";
        return QByteArray();
    }
    }
    return QByteArray();
}

// The value, or the problem that says where it came from and why it cannot be used.
Settings::Setting checked(const Definition &definition, const QByteArray &value,
                          const QByteArray &where, bool fromFile)
{
    const QByteArray problem = valueProblem(definition, value, fromFile);
    if (problem.isEmpty())
        return { value, QByteArray() };
    QByteArray said = where + ": ";
    if (fromFile)
        said += QByteArray(definition.fileKey) + ": ";
    return { QByteArray(), said + problem };
}

} // namespace

namespace Settings {

Setting lookUp(Name name, const SettingsFile &userFile, const SettingsFile &systemFile)
{
    const Definition &definition = definitionOf(name);
    const QByteArray variable = qgetenv(definition.variable);
    if (!variable.isEmpty())
        return checked(definition, variable, definition.variable, false);
    for (const SettingsFile *file : { &userFile, &systemFile }) {
        if (!file->problem().isEmpty())
            return { QByteArray(), file->problem() };
        if (const auto entry = file->entry(definition.fileKey))
            return checked(definition, entry->value, file->where(entry->line), true);
    }
    return checked(definition, definition.builtIn, "built-in default", false);
}

Source Source::fromFiles(const QString &userFilePath, const QString &systemFilePath)
{
    Source source;
    source.m_user = SettingsFile(userFilePath, fileKeys());
    source.m_system = SettingsFile(systemFilePath, fileKeys());
    return source;
}

Setting Source::loginHost() const
{
    return lookUp(Name::LoginHost, m_user, m_system);
}

Setting Source::portalHost() const
{
    return lookUp(Name::PortalHost, m_user, m_system);
}

Setting Source::caFile() const
{
    return lookUp(Name::CaFile, m_user, m_system);
}

QString userFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + QLatin1String(kFileName);
}

QString systemFileIn(const QString &configFolder)
{
    return QDir(configFolder).filePath(QLatin1String(kFileName));
}

QByteArrayList fileKeys()
{
    QByteArrayList keys;
    for (const Definition &definition : kDefinitions)
        keys.append(definition.fileKey);
    return keys;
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
