#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "MessageBox.h"
#include "Translation.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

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
    // A store that cannot be built is reported, and the program ends: there is nothing to show.
    std::unique_ptr<TFormMain> formMain;
    std::unique_ptr<TDataBase> dataBase;
    const bool started = RunReportingErrors([&] {
        formMain = std::make_unique<TFormMain>();
        dataBase = std::make_unique<TDataBase>();
        dataBase->InformationHandler
            = [window = formMain.get()](const QString& text) { ShowInformation(window, text); };
        formMain->show();
    });
    if (!started)
        return EXIT_FAILURE;
    // Every handler of the windows reports its own errors; notify stays the last net. The
    // store, declared last, goes before the window that shows it.
    return application.exec();
}
