#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// Which item a name stands for, beyond its name: a rename keeps it, and another item put at
// the same name has another one. On Linux the device and the inode; on Windows the volume's
// serial number and the file index.
struct TItemIdentity
{
    quint64 Device = 0;
    quint64 Index = 0;

    bool operator==(const TItemIdentity& other) const { return Device == other.Device && Index == other.Index; }
    bool operator!=(const TItemIdentity& other) const { return !(*this == other); }
};

namespace ItemIdentity {

// The identity of the item at path itself (a symbolic link is not followed); none when
// nothing stands there or it cannot be asked.
std::optional<TItemIdentity> Read(const QString& path);
// The same with the bytes the system names the path by (SystemPath::ToNative) made already;
// Windows takes the text.
std::optional<TItemIdentity> Read(const QString& path, const QByteArray& native);

// Whether other, a name in path's own folder, reaches the very entry path names, spelt
// otherwise: a file system that folds case (vfat and exFAT, NTFS) finds "IMG.JPG" as "IMG.jpg"
// too. False for the same spelling, when either names nothing, and for two names of one file
// (hard links are entries of their own: a file with several names is taken for that).
bool IsOtherSpelling(const QString& path, const QString& other);
// The same with the bytes the system names both paths by made already; Windows takes the texts.
bool IsOtherSpelling(const QString& path, const QByteArray& native, const QString& other,
                     const QByteArray& otherNative);

// The path of an item of folder (not below it) with that identity; empty when none has it.
// For an item whose name was not recorded: the folder is read once.
QString FindInFolder(const QString& folder, const TItemIdentity& identity);

// How many names the item at path has (hard links); 0 when nothing stands there.
int NameCount(const QString& path);

// Removes the name path of an item that has another name as well (a move cut between its
// link and its unlink): only when the item there has that identity and more than one name.
// False when it was not removed.
bool RemoveExtraName(const QString& path, const TItemIdentity& identity);

} // namespace ItemIdentity
