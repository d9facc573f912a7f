#include "SettingsFile.h"

#include <QFile>
#include <QStringBuilder>

SettingsFile::SettingsFile(const QString &path, const QByteArrayList &keys)
    : m_path(path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = QFile::encodeName(path) + ": cannot be read: " + file.errorString().toUtf8();
        return;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (line == "[General]")
                continue;
            return;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            m_problem = where(number) + ": not key=value: \"" + line + '"';
            return;
        }
        const QByteArray key = line.left(equals).trimmed();
        if (!keys.contains(key)) {
            m_problem =
                where(number) + ": unknown key \"" + key + "\" (known: " + keys.join(", ") + ')';
            return;
        }
        m_entries.insert(key, Entry { line.mid(equals + 1).trimmed(), number });
    }
    if (file.error() != QFileDevice::NoError)
        m_problem = QFile::encodeName(path) + ": cannot be read: " + file.errorString().toUtf8();
}

std::optional<SettingsFile::Entry> SettingsFile::entry(const QByteArray &key) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return std::nullopt;
    return *found;
}

QByteArray SettingsFile::where(int line) const
{
    return QFile::encodeName(m_path) + ':' + QByteArray::number(line);
}
