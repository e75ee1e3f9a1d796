// Shows one of the value dialogs over an empty main window and saves a picture of it, for
// the screenshots in docs/ (scripts/editor-screenshots.sh).
// Usage: tarvolin_editor_showcase part-date|part-text|variable-new|variable-text output.png
#include "ErrorReport.h"
#include "Translation.h"
#include "UnitPartialEdit.h"
#include "UnitVariableEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

namespace {

// Saves the dialog once it has been drawn, then closes it.
void SaveWhenShown(QDialog& dialog, const QString& output)
{
    QTimer::singleShot(500, &dialog, [&dialog, output] {
        dialog.grab().save(output);
        dialog.reject();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    InstallJapaneseTranslation(application);
    if (argc < 3)
        return 2;
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvolin"));
    window.setGeometry(40, 40, 720, 480);
    window.show();
    QTimer::singleShot(200, [&] {
        if (what.startsWith(QLatin1String("part"))) {
            TFormPartialEdit form(&window);
            if (what == QLatin1String("part-text"))
                form.SetStringEdit(QStringLiteral("旅行/2024"));
            else
                form.SetDateTimeEdit(QStringLiteral("2024/07/12 22:59:00"));
            SaveWhenShown(form, output);
            form.exec();
        } else {
            TFormVariableEdit form(&window);
            SaveWhenShown(form, output);
            if (what == QLatin1String("variable-text")) {
                form.EditName->setText(QStringLiteral("撮影地"));
                form.SetStringEdit(QStringLiteral("京都:嵐山"));
                form.ShowEdit();
            } else {
                // A new variable once the user has picked the counter type.
                QTimer::singleShot(0, &form, [&form] {
                    form.ComboBoxType->setCurrentIndex(3);
                    Q_EMIT form.ComboBoxType->activated(3);
                });
                form.ShowNew();
            }
        }
        application.quit();
    });
    return application.exec();
}
