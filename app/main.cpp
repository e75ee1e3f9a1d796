#include "AccessibleNames.h"
#include "ErrorReport.h"
#include "ExeVersion.h"
#include "ImageCatalogue.h"
#include "MessageBox.h"
#include "SingleWindow.h"
#include "StartArguments.h"
#include "SystemPath.h"
#include "Translation.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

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

// --help and --version print and end the program, as tarvolin-cli does; an option the program
// does not know ends it with the usage. Empty when the window is to start.
std::optional<int> AnswerOptions(const TStartArguments& start)
{
    switch (start.Action) {
    case TStartArguments::TAction::Help:
        std::fputs(StartUsageText().toUtf8().constData(), stdout);
        return EXIT_SUCCESS;
    case TStartArguments::TAction::Version: {
        const TExeVersion version = GetExeVersion();
        std::printf("tarvolin %d.%d.%d\n", version.Major, version.Minor, version.Release);
        return EXIT_SUCCESS;
    }
    case TStartArguments::TAction::Refused:
        std::fprintf(stderr, "tarvolin: unknown option %s\n", start.Error.toLocal8Bit().constData());
        std::fputs(StartUsageText().toUtf8().constData(), stderr);
        return 2;
    case TStartArguments::TAction::Start:
        break;
    }
    return std::nullopt;
}

// --help and --version are answered before anything needs a display. Qt's own options
// (-platform, -style...) are still among the arguments here, so nothing else is judged yet.
std::optional<int> AnswerHelpOrVersion(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TStartArguments start = TStartArguments::Parse(arguments, QString());
    if (start.Action == TStartArguments::TAction::Refused)
        return std::nullopt;
    return AnswerOptions(start);
}

// For timings of the start-up from outside: with TARVOLIN_QUIT_WHEN_SHOWN in the environment
// the program ends as soon as its window is on the screen and the events of showing it are
// handled. Nothing else changes, and without the variable nothing happens.
class TQuitWhenShown : public QObject
{
public:
    static void Watch(QWidget* window)
    {
        QWindow* const handle = window->windowHandle();
        if (!qEnvironmentVariableIsSet("TARVOLIN_QUIT_WHEN_SHOWN") || !handle)
            return;
        handle->installEventFilter(new TQuitWhenShown(window));
        // Some platforms show the window before show() returns.
        if (handle->isExposed())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }

private:
    using QObject::QObject;
};

} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = AnswerHelpOrVersion(argc, argv))
        return *answered;
    if (!HasDisplay()) {
        std::fputs("tarvolin: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                   "Start it from a desktop session.\n",
                   stderr);
        return EXIT_FAILURE;
    }
    TApplication application(argc, argv);
    InstallJapaneseTranslation(application);
    QApplication::setWindowIcon(TImageCatalogue::Instance().ApplicationIcon());
    AccessibleNames::InstallForEveryWindow();
    // Lets Wayland desktops match the window with its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));

    // Items without a project go to the window already running on this display, if there is one.
    const QStringList arguments = SystemPath::Arguments(argc, argv);
    const TStartArguments start = TStartArguments::Parse(arguments.mid(1), SystemPath::CurrentFolder());
    if (const std::optional<int> answered = AnswerOptions(start))
        return *answered;
    const QString channel = SingleWindow::ChannelName();
    if (start.Project.isEmpty() && !start.Items.isEmpty() && SingleWindow::HandOver(channel, start.Items))
        return EXIT_SUCCESS;

    // The window comes first and touches no data; the store follows before the loop starts.
    // A store that cannot be built is reported, and the program ends: there is nothing to show.
    std::unique_ptr<TFormMain> formMain;
    std::unique_ptr<TDataBase> dataBase;
    TSingleWindowServer server;
    const bool started = RunReportingErrors([&] {
        formMain = std::make_unique<TFormMain>();
        formMain->SetCommandLine(arguments);
        dataBase = std::make_unique<TDataBase>();
        dataBase->InformationHandler
            = [window = formMain.get()](const QString& text) { ShowInformation(window, text); };
        formMain->show();
        TQuitWhenShown::Watch(formMain.get());
        // The first window of the display takes the items of later starts.
        if (server.Listen(channel))
            QObject::connect(&server, &TSingleWindowServer::ItemsArrived, formMain.get(),
                             [window = formMain.get()](const QStringList& items) {
                                 RunReportingErrors([&] { window->TakeHandedItems(items); });
                             });
    });
    if (!started)
        return EXIT_FAILURE;
    // Every handler of the windows reports its own errors; notify stays the last net. The
    // store, declared last, goes before the window that shows it.
    return application.exec();
}
