#include "RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

RecentFileList::RecentFileList(const QString &section, const QString &entryFormat, int maxSize)
    : m_strSection(section)
    , m_strEntryFormat(entryFormat)
    , m_nSize(maxSize)
{
}

void RecentFileList::Add(const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    m_arrNames.removeAll(full);
    m_arrNames.prepend(full);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
}

QStringList RecentFileList::entries() const
{
    return m_arrNames;
}

void RecentFileList::ReadList(QSettings &profile)
{
    m_arrNames.clear();
    profile.beginGroup(m_strSection);
    for (int i = 1; i <= m_nSize; ++i) {
        const QString name = profile.value(m_strEntryFormat.arg(i)).toString();
        if (!name.isEmpty() && !m_arrNames.contains(name))
            m_arrNames.append(name);
    }
    profile.endGroup();
}

void RecentFileList::WriteList(QSettings &profile) const
{
    profile.remove(m_strSection);
    profile.beginGroup(m_strSection);
    for (int i = 0; i < m_arrNames.size(); ++i)
        profile.setValue(m_strEntryFormat.arg(i + 1), m_arrNames.at(i));
    profile.endGroup();
}
