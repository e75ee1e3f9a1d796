#include "UnitData.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a terse message when it cannot reach a display; say it plainly instead.
bool HasDisplay()
{
#ifdef Q_OS_LINUX
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fputs("tarvolin: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                   "Start it from a desktop session.\n",
                   stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvolin"));
    TDataBase dataBase;
    window.show();
    return application.exec();
}
