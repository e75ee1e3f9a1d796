#pragma once

#include <QByteArray>
#include <QString>

// A private file that only grows, each piece written whole and put on the disk when asked: a
// record that must outlive a killed process (the write) or a power loss (the sync).
class TAppendFile
{
public:
    TAppendFile() = default;
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;
    ~TAppendFile();

    // Creates the file, readable and writable by its owner alone, and holds it as long as it
    // is open; fails when it exists. The reason it failed, or empty.
    QString Create(const QString& path);
    // Opens a file made by Create to write more at its end, and holds it. busy tells that
    // another open file holds it (its batch still runs).
    QString OpenToAppend(const QString& path, bool& busy);
    bool IsOpen() const { return FHandle != Closed; }

    // Writes the bytes at the end with as few system calls as the system allows; a killed
    // process leaves them in the file. The reason it failed, or empty.
    QString Append(const QByteArray& bytes);
    // Cuts the file to its first size bytes (a line cut by a crash).
    QString TruncateTo(qint64 size);
    // Puts what was written on the disk itself.
    QString Sync();
    void Close();

private:
    static constexpr qintptr Closed = -1;
    qintptr FHandle = Closed;
};

namespace StateFolder {

// Where the program keeps what it learns while it runs: $XDG_STATE_HOME/tarvolin (by default
// ~/.local/state/tarvolin); on Windows %LOCALAPPDATA%\Tarvolin.
QString Path();

// Makes the folder and the folders above it; the folder itself is the owner's alone (0700).
// The reason it failed, or empty.
QString MakePrivate(const QString& folder);

} // namespace StateFolder
