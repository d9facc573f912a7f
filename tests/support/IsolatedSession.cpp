#include "IsolatedSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Variables of the user's own session that must not reach the session's programs.
constexpr const char *Unset[] = { "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
                                  "SSH_AUTH_SOCK" };

} // namespace

IsolatedSession::IsolatedSession(const QString &cacheFolder)
    : m_root(QDir::temp().filePath(QStringLiteral("quorvel-session.XXXXXX")))
    , m_cache(cacheFolder.isEmpty() ? path(QStringLiteral("cache")) : cacheFolder)
{
    const QDir root(m_root.path());
    for (const QString &folder : { QStringLiteral("home"), QStringLiteral("run") })
        root.mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

IsolatedSession::~IsolatedSession() = default;

QList<std::pair<const char *, QString>> IsolatedSession::folders() const
{
    return { { "HOME", home() },
             { "XDG_CONFIG_HOME", path(QStringLiteral("config")) },
             { "XDG_DATA_HOME", dataHome() },
             { "XDG_CACHE_HOME", m_cache },
             { "XDG_STATE_HOME", path(QStringLiteral("state")) },
             { "XDG_RUNTIME_DIR", path(QStringLiteral("run")) } };
}

QProcessEnvironment IsolatedSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : Unset)
        environment.remove(QLatin1String(name));
    for (const auto &[name, folder] : folders())
        environment.insert(QLatin1String(name), folder);
    if (m_bus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + busSocket());
    return environment;
}

bool IsolatedSession::start(ChildProgram &child, const QString &program,
                            const QStringList &arguments, const QString &workingDirectory,
                            const QString &logName, QString *error,
                            const QStringList &extraEnvironment) const
{
    QProcessEnvironment programEnvironment = environment();
    for (const QString &entry : extraEnvironment)
        programEnvironment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    child.process().setProcessEnvironment(programEnvironment);
    child.process().setWorkingDirectory(workingDirectory);
    child.setLogFile(path(logName));
    return child.start(program, arguments, error);
}

void IsolatedSession::enter() const
{
    for (const char *name : Unset)
        qunsetenv(name);
    for (const auto &[name, folder] : folders())
        qputenv(name, QFile::encodeName(folder));
}

bool IsolatedSession::startBus(QString *error)
{
    const QString config = path(QStringLiteral("bus.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly)) {
        *error = config + QStringLiteral(": ") + configFile.errorString();
        return false;
    }
    // No service directories: a program that asks for the Secret Service finds none instead of
    // having one started.
    configFile.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path="
        + QFile::encodeName(busSocket())
        + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
          "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
          "<allow own=\"*\"/></policy></busconfig>\n");
    configFile.close();

    auto bus = std::make_unique<ChildProgram>();
    if (!start(*bus, QStringLiteral("dbus-daemon"),
               { QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config },
               m_root.path(), QStringLiteral("bus.log"), error))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(busSocket())) {
        if (!bus->isRunning() || deadline.hasExpired()) {
            *error = QStringLiteral("the private session bus did not start (dbus-daemon): ")
                + QString::fromUtf8(tail(QStringLiteral("bus.log")));
            return false;
        }
        QThread::msleep(2);
    }
    m_bus = std::move(bus);
    return true;
}

QByteArray IsolatedSession::tail(const QString &name, qint64 bytes) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().right(bytes);
}

QString IsolatedSession::copyProgramFolder(const QString &folder) const
{
    const QString copy = path(QStringLiteral("program"));
    const QDir source(folder);
    QDirIterator files(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    QDir().mkpath(copy);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        const QString target = copy + u'/' + source.relativeFilePath(file.filePath());
        if (file.isDir()) {
            QDir().mkpath(target);
        } else {
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file.filePath(), target);
        }
    }
    QFile::remove(copy + QStringLiteral("/data.dat"));
    return copy;
}
