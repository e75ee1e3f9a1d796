#pragma once

#include <QString>

// The program's installed data, found from where the program itself is: the .deb puts it in
// /usr/share/tarvolin beside /usr/bin, the Windows package beside the program.
namespace DataFolder {

// The folder of the example projects; it need not exist (a build that was not installed).
QString Examples();

} // namespace DataFolder
