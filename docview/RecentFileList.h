#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The platform's recent-file list: the most recent file first, each file once, at most
// maxSize entries, kept in the profile under one section as "File1", "File2", ...
class RecentFileList
{
public:
    RecentFileList(const QString &section, const QString &entryFormat, int maxSize);

    // Puts path first; an entry for the same file moves up rather than repeating.
    void Add(const QString &path);
    QStringList entries() const;

    void ReadList(QSettings &profile);
    // Rewrites the section: the entries in order, nothing left of a longer earlier list.
    void WriteList(QSettings &profile) const;

private:
    QString m_strSection;
    QString m_strEntryFormat; // "%1" for the entry's number, from 1
    int m_nSize;
    QStringList m_arrNames;
};
