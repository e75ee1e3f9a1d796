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

// Puts bytes in place of the file at path as one step: a temporary file in the same folder,
// written and flushed to disk, then renamed over it, so the path holds either the old content
// or all of the new. A file that was there keeps its permissions; a symbolic link keeps
// pointing where it did, and its target gets the bytes. Any name the system gave works, also
// one that is not UTF-8. The reason it failed, or empty.
QString Replace(const QString& path, const QByteArray& bytes);

} // namespace RegularFile
