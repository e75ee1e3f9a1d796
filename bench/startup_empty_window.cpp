// The yardstick of the program's start-up: a main window with nothing but one label holding the
// Japanese texts the program's window shows at its first start (its menus, its lists' names and
// empty-list hints), started and ended as the program is for its timings
// (TARVOLIN_QUIT_WHEN_SHOWN): it ends as soon as the window is on the screen and the events of
// showing it are handled. Timed from outside as a whole process.
#include <QApplication>
#include <QLabel>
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
    // The same characters reach fontconfig's fallback and the shaper as in the program's window.
    window.setCentralWidget(new QLabel(QStringLiteral(
        "ファイル(&F) 編集(&E) パターン(&P) 変数(&V) ヘルプ(&H)\nパターン 変数\n"
        "パターンがありません。\n「追加」でパターンを作るか、「ファイル」メニューから\n"
        "変数がありません。\n「追加」で、パターンに使う連番や日時などの変数を作ります。")));
    window.resize(665, 450);
    window.show();
    window.windowHandle()->installEventFilter(new TQuitWhenShown(&window));
    // Some platforms show the window before show() returns.
    if (window.windowHandle()->isExposed())
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return application.exec();
}
