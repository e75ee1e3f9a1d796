// The yardstick of the program's start-up: an empty main window, started and ended as the
// program is for its timings (TARVOLIN_QUIT_WHEN_SHOWN): it ends as soon as the window is on
// the screen and the events of showing it are handled. Timed from outside as a whole process.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

class TQuitWhenShown : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(665, 450);
    window.show();
    window.windowHandle()->installEventFilter(new TQuitWhenShown(&window));
    // Some platforms show the window before show() returns.
    if (window.windowHandle()->isExposed())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return application.exec();
}
