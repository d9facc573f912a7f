#include "Installation.h"

#include "Strings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

Installation Installation::of(const QString &programDir)
{
    Installation installation;
    installation.m_configFolder = QStringLiteral("/etc");
    const QString marker = QDir(programDir).filePath(QLatin1String(Strings::InstallationFile));
    if (!QFileInfo(marker).isFile())
        return installation;
    installation.m_installed = true;
    const QString folder =
        QSettings(marker, QSettings::IniFormat).value(QStringLiteral("sysconfdir")).toString();
    if (QDir::isAbsolutePath(folder))
        installation.m_configFolder = folder;
    return installation;
}
