#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// A private file that only grows, each piece written whole and put on the disk when asked: a
// record that must outlive a killed process (the write) or a power loss (the sync).
class TAppendFile
{
public:
    TAppendFile() = default;
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;
    ~TAppendFile();

    // Makes a new file in folder, readable and writable by its owner alone, and holds it as long
    // as it is open (OpenToAppend elsewhere finds it busy). It has no name a reader looks for
    // until GiveName: what is written before is seen whole, and never by another process before
    // the file is held. The reason it failed, or empty.
    QString CreateUnnamed(const QString& folder);
    // Gives the file made by CreateUnnamed the name path, never in place of another, and puts the
    // name on the disk. taken: path exists; the file stays as it was, to be written anew and
    // named again. The reason it failed, or empty.
    QString GiveName(const QString& path, bool& taken);
    // Opens a file made by CreateUnnamed to write more at its end, and holds it. busy tells that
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
    // A file never named goes with it.
    void Close();

    // Called by GiveName right before the name is given: what a reader sees of the file then.
    static void SetBeforeNamedForTesting(std::function<void()> before);

private:
    static constexpr qintptr Closed = -1;
    qintptr FHandle = Closed;
    // Until GiveName, the passing name the file was made under, which no reader looks for; empty
    // where the system made it without any name.
    QString FPassingPath;
    bool FNamed = true;
};

namespace StateFolder {

// Where the program keeps what it learns while it runs: $XDG_STATE_HOME/tarvolin (by default
// ~/.local/state/tarvolin); on Windows %LOCALAPPDATA%\Tarvolin.
QString Path();

// Makes the folder and the folders above it; the folder itself is the owner's alone (0700).
// The reason it failed, or empty.
QString MakePrivate(const QString& folder);

} // namespace StateFolder
