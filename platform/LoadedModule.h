#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// Work that needs a large library only some runs use (exiv2 for the dates pictures carry,
// libzip for project files) lives in a module beside the program, loaded the first time it is
// needed: a start that never needs it neither maps nor relocates the library and those it
// brings (expat; libcrypto, bzip2). The Windows build links the same code into the program.
namespace LoadedModule {

// A module that cannot be loaded or lacks its entry. The message names the file and the reason.
class TMissing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The entry function `symbol` of the module `name` (the file libtarvolin_<name>.so), loaded on
// the first call and kept until the process ends. Safe from several threads. Throws TMissing.
void* Entry(const char* name, const char* symbol);

// Where modules are looked for, in order: the module folder beside the program's own folder (the
// installed layout, /usr/bin and /usr/lib/<multiarch>/tarvolin, and the build tree's programs),
// then the build tree's module folder when the build names one (for tests and benchmarks built in
// other folders).
QStringList Folders();

} // namespace LoadedModule
