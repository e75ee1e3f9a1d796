#pragma once

#include <QString>

// The program's installed data, found from where the program itself is: the .deb puts it in
// /usr/share/tarvolin beside /usr/bin, the Windows package beside the program. The build puts a
// copy at the same place in the build tree, so a program run from there finds it too.
namespace DataFolder {

// The folder of the example projects; it need not exist (a build that was not installed).
QString Examples();
// The user guide (a Markdown file, with its pictures beside it); it need not exist either.
QString UserGuide();

// The same for a program in programFolder.
QString ExamplesBeside(const QString& programFolder);
QString UserGuideBeside(const QString& programFolder);

} // namespace DataFolder
