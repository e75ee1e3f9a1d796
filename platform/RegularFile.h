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

} // namespace RegularFile
