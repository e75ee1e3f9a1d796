#pragma once

#include <QString>

// The name an item is parked under between two moves, when every name it could go to first is
// held by another item of the same batch (a swap, a shift in a circle), or when a file system
// that folds case refuses a move to a name only the case changes on: hidden, in the item's own
// folder, with the program's name, the process's id and a random part, so that no user's file
// meets it and recovery knows it for what it is.

// A new temporary name, without its folder.
QString TemporaryName();
QString TemporaryPathBeside(const QString& path);
bool IsTemporaryPath(const QString& path);

struct TParkOutcome
{
    bool Moved = false;
    // The temporary path the item went to.
    QString Path;
    QString Reason;
};

// Moves the item at path to a new temporary name in its own folder, never replacing.
TParkOutcome MoveToTemporaryName(const QString& path);
