#include "ProjectFileStamp.h"

#include <QFileInfo>

ProjectFileStamp ProjectFileStamp::of(const QString& path)
{
    ProjectFileStamp stamp;
    if (path.isEmpty())
        return stamp;
    const QFileInfo file(path);
    stamp.m_path = path;
    stamp.m_modified = file.lastModified();
    stamp.m_size = file.exists() ? file.size() : -1;
    return stamp;
}

bool ProjectFileStamp::changedOnDisk() const
{
    if (m_path.isEmpty())
        return false;
    const QFileInfo file(m_path);
    if (!file.exists())
        return false;
    return file.size() != m_size || file.lastModified() != m_modified;
}
