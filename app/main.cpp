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
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

// Runs work once the window is on the screen and the events of showing it are handled: what the
// first sight of the window does not need waits until then.
class TWhenShown : public QObject
{
public:
    static void Run(QWidget* window, std::function<void()> work)
    {
        QWindow* const handle = window->windowHandle();
        if (!handle) {
            QTimer::singleShot(0, qApp, std::move(work));
            return;
        }
        auto* const watcher = new TWhenShown(window, std::move(work));
        handle->installEventFilter(watcher);
        // Some platforms show the window before show() returns.
        if (handle->isExposed())
            watcher->Fire();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            Fire();
        return false;
    }

private:
    TWhenShown(QObject* parent, std::function<void()> work)
        : QObject(parent)
        , m_work(std::move(work))
    { }

    void Fire()
    {
        if (m_work)
            QTimer::singleShot(0, qApp, std::exchange(m_work, nullptr));
    }

    std::function<void()> m_work;
};

// What the first sight of the window does not need: drawing the icon at every size the window
// system asks for takes a tenth of the start, and every later window gets it all the same. For
// timings of the start-up from outside, with TARVOLIN_QUIT_WHEN_SHOWN in the environment the
// program ends at this moment instead: its window is on the screen and the events of showing it
// are handled. Without the variable nothing else changes.
void AfterShown()
{
    if (qEnvironmentVariableIsSet("TARVOLIN_QUIT_WHEN_SHOWN")) {
        QCoreApplication::quit();
        return;
    }
    QApplication::setWindowIcon(TImageCatalogue::Instance().ApplicationIcon());
}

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
        TWhenShown::Run(formMain.get(), AfterShown);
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
