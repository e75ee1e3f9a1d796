#pragma once

#include <QStringList>

// The commands of tarvolin-cli. Each takes the arguments after its name and returns the
// process exit code: 0 success; 1 failure (an item not renamed or restored, standard output
// not written); 2 wrong usage, or a project, log or name that cannot be read or composed;
// ProjectNotSaved when items were renamed but --save could not write the project.
constexpr int ProjectNotSaved = 3;

int RunList(const QStringList& arguments);
int RunPreview(const QStringList& arguments);
int RunRename(const QStringList& arguments);
int RunUndo(const QStringList& arguments);
int RunHistory(const QStringList& arguments);
