#pragma once

#include <QDateTime>
#include <QString>

// What a project file looked like when this window last opened or saved it. Another window or
// another program may write the same file meanwhile: a save over it then asks first, so that
// neither silently overwrites the other's work.
class ProjectFileStamp
{
public:
    // The file at path as it stands now; none for an empty path.
    static ProjectFileStamp of(const QString& path);

    const QString& path() const { return m_path; }
    // The file at the stamped path is no longer as stamped. A file that is gone has nothing to
    // lose, and counts as unchanged.
    bool changedOnDisk() const;

private:
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
};
