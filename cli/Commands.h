#pragma once

#include <QStringList>

// The commands of tarvolin-cli. Each takes the arguments after its name and returns the
// process exit code: 0 success, 1 failure, 2 wrong usage.
int RunList(const QStringList& arguments);
int RunPreview(const QStringList& arguments);
int RunRename(const QStringList& arguments);
int RunUndo(const QStringList& arguments);
int RunHistory(const QStringList& arguments);
