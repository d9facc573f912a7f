#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include <optional>

// One configuration file as Settings reads it: "key=value" lines before any section (or under
// [General], which is the same to an INI reader), blanks around both taken off; lines that start
// with '#' or ';' are comments; what follows any other section is not read. A line that is not
// key=value, or names a key not in the list, is the file's problem; so is a file that exists and
// cannot be read. A missing file is an empty one.
class SettingsFile
{
public:
    struct Entry
    {
        QByteArray value;
        int line = 0;
    };

    SettingsFile() = default; // no file at all
    SettingsFile(const QString &path, const QByteArrayList &keys);

    QString path() const { return m_path; }
    // The last line that gives the key, if one does.
    std::optional<Entry> entry(const QByteArray &key) const;
    // "PATH:LINE: what is wrong", or empty when nothing is.
    QByteArray problem() const { return m_problem; }
    // "PATH:LINE", where a problem or an entry is.
    QByteArray where(int line) const;

private:
    QString m_path;
    QHash<QByteArray, Entry> m_entries;
    QByteArray m_problem;
};
