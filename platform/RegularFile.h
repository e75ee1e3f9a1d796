#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that outside input names, such as a project file given on the command line
// or dropped onto the window: the name may as well be a FIFO, a device or a folder.
namespace RegularFile {

struct TReadResult
{
    QByteArray Bytes;
    // The reason the file was not read; empty when it was.
    QString Error;
};

// The whole content of the regular file at path. The file is opened without blocking, so a
// FIFO with no writer never stalls the caller, and is refused unless it is a regular file of
// at most maxSize bytes; nothing is allocated for it before that check.
TReadResult Read(const QString& path, qint64 maxSize);

// Puts bytes in place of the file at path as one step: a new file in the same folder,
// written and flushed to disk, then renamed over it, so the path holds either the old content
// or all of the new. The new file has no name until just before the rename where the system
// offers unnamed files, so a save killed midway leaves nothing behind; elsewhere it has a short
// temporary name. A file that is there must be one this user may write (the kernel is asked by
// opening it, also about links in shared folders); it keeps its mode and, where the user is a
// member of it, its group. Where the user is not, the bytes are written into the file in
// place, which keeps owner, group and mode but is not one step. A symbolic link keeps pointing
// where it did and its target gets the bytes; the target of a link that leads nowhere yet is
// made. Any name the system gave works, also one that is not UTF-8 or one 255 bytes long. The
// reason it failed, or empty.
QString Replace(const QString& path, const QByteArray& bytes);

} // namespace RegularFile
