#pragma once

#include <QString>
#include <iosfwd>

namespace Cli {

// Writes text and the question, followed by " [y/N] ", to standard error, so that standard
// output carries nothing but results, and reads one line of answer. Only y, Y and yes go on.
bool AskYesNo(const QString& text, const QString& question, std::istream& answers);

// Opens the terminal itself, for a command whose standard input carries data: /dev/tty, on
// Windows the console. False when the process has none.
bool OpenTerminal(std::ifstream& terminal);

} // namespace Cli
