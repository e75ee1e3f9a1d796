// Shows the main window with a project in a light or a dark theme, an item held, the first
// pattern selected in the focused pattern list, and saves a picture of it, for the screenshots
// in docs/ (scripts/theme-screenshots.sh).
// Usage: tarvolin_theme_showcase light|dark project.tvx output.png
#include "../support/ThemePalettes.h"
#include "ErrorReport.h"
#include "ItemList.h"
#include "Translation.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QDir>
#include <QFile>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[])
{
    QTemporaryDir scratch;
    // The history and the recent files of the picture are its own, not the user's.
    qputenv("XDG_STATE_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("state"))));
    TApplication application(argc, argv);
    InstallJapaneseTranslation(application);
    if (argc != 4)
        return 2;
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString project = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(ThemePalette(theme));

    // As the program starts: the window first, then the store.
    TFormMain form;
    TDataBase dataBase;
    form.SetCommandLine({QStringLiteral("tarvolin"), project});
    form.SetRecentListPath(scratch.filePath(QStringLiteral("recent.xbel")));
    const QString photo = scratch.filePath(QStringLiteral("IMG_0001.JPG"));
    QFile(photo).open(QIODevice::WriteOnly);
    form.move(40, 40);
    form.show();
    QTimer::singleShot(300, &form, [&form, photo] {
        form.HoldItems({photo});
        form.ControlListVariable->SetSelectedIndex(1);
        form.ControlListPatterns->SetSelectedIndex(0);
        // Without a window manager the window becomes active only when asked.
        form.activateWindow();
        form.ControlListPatterns->setFocus(Qt::TabFocusReason);
    });
    QTimer::singleShot(900, &form, [&form, &dataBase, output] {
        form.grab().save(output);
        // Leave without the close question.
        dataBase.Modified = false;
        QCoreApplication::quit();
    });
    return application.exec();
}
