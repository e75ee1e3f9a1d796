#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The dates an item carries itself: when it was last modified, and when it was taken (a
// picture's Exif date, a movie's creation time), read from its content only when asked.
class TItemDates
{
public:
    // Asks the system about the item at path (a path as SystemPath decodes it) at once: one
    // stat, following symbolic links. Nothing else is read until Taken is asked.
    explicit TItemDates(const QString& path);

    const QString& Path() const { return m_path; }
    // Whether the item at Path is still the one asked: same file, size and times. One stat.
    bool IsCurrent() const;

    // Invalid when the item could not be asked (it is gone).
    QDateTime Modified() const { return m_modified; }
    // The date in the content of a regular file, else Modified. Read on the first call only.
    QDateTime Taken();

private:
    struct TIdentity
    {
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = 0;
        qint64 ModifiedSeconds = 0;
        qint64 ModifiedNanoseconds = 0;
        qint64 ChangedSeconds = 0;
        qint64 ChangedNanoseconds = 0;
        bool RegularFile = false;
        bool operator==(const TIdentity& other) const;
    };
    static std::optional<TIdentity> Ask(const QByteArray& nativePath);

    QString m_path;
    QByteArray m_nativePath;
    std::optional<TIdentity> m_identity;
    QDateTime m_modified;
    std::optional<QDateTime> m_taken;
};

// The date in a file's content, without looking at the file system: movies by their movie
// header, pictures by exiv2. Invalid when there is none. The fuzz target feeds this.
namespace MediaTime {

QDateTime TakenFromBytes(const QByteArray& bytes);

} // namespace MediaTime
