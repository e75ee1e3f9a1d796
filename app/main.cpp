#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "MessageBox.h"
#include "Translation.h"
#include "UnitData.h"
#include "UnitMain.h"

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
    TApplication application(argc, argv);
    InstallJapaneseTranslation(application);
    QApplication::setWindowIcon(TImageCatalogue::Instance().ApplicationIcon());
    // Lets Wayland desktops match the window with its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));

    // The window comes first and touches no data; the store follows before the loop starts.
    TFormMain formMain;
    TDataBase dataBase;
    dataBase.InformationHandler = [&formMain](const QString& text) { ShowInformation(&formMain, text); };
    formMain.show();
    return application.exec();
}
