#pragma once

#include <QString>

namespace SystemError {

// The C library's words for an error number, in the user's language where the system has a
// translation (Debian's libc-l10n): they follow the locale the program runs in, which the
// application sets from the environment at its start. Qt's own error texts stay English for
// the commonest errors (a missing file, a refused permission), which would mix languages.
QString Text(int error);

} // namespace SystemError
