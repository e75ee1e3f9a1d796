#pragma once

#include <QString>

// How the commands take the PATH arguments that name the items to preview or rename.
namespace Cli {

// The path made absolute from the working folder and clean, so that "dir/", "./dir" and
// "/abs/dir" name the same item and receive the same name.
QString ItemPath(const QString& argument);

// Why the argument names no item that may be renamed: it is empty, or its last component is
// "." or ".." (an unset shell variable, or the working folder, or its parent). Empty when the
// argument may be renamed.
QString RenameRefusal(const QString& argument);

} // namespace Cli
