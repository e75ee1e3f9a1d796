// Shows one of the value dialogs over an empty main window, or the pattern editor, and
// saves a picture of it, for the screenshots in docs/ (scripts/editor-screenshots.sh).
// Usage: tarvolin_editor_showcase part-date|part-text|variable-new|variable-text|variable-date|pattern|name-steps
//        output.png
#include "ErrorReport.h"
#include "ItemList.h"
#include "PatternCommands.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "Translation.h"
#include "UnitData.h"
#include "UnitNameSteps.h"
#include "UnitPartialEdit.h"
#include "UnitPatternEdit.h"
#include "UnitVariableEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSqlQuery>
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

// A pattern of five parts: a fixed text, a number linked to a counter, a date-time without a
// value of its own (the time of the rename), a fixed date and the source name with two steps,
// the extension in lower case; shown with the linked part selected and the pointer over it,
// and the text template chosen.
void ShowPatternEditor(const QString& output)
{
    for (const char* statement :
         {"INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '42')",
          "INSERT INTO RenamesTable (Name) VALUES ('旅行写真')",
          "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, '京都_', 0)",
          "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 5, NULL, 1)",
          "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 6, NULL, 0)",
          "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 4, 14, '2019/05/01', 0)",
          "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 5, 1, 'tarvolin-steps 1' || char(10) || "
          "'replace' || char(9) || char(9) || 'IMG_' || char(9) || '写真_' || char(10) || 'characters' || char(9) || "
          "'lower', 0)",
          "INSERT INTO ExtensionsTable (rId, Mode, Data) VALUES (1, 1, NULL)"}) {
        QSqlQuery query(DataBase->Connection());
        ExecOrThrow(query, QString::fromUtf8(statement));
    }
    DataBase->SourceFileName = QStringLiteral("/home/user/写真/IMG_0001.JPG");
    DataBase->RefreshTarvolinDB();
    TFormPatternEdit* editor = PatternEdit(1);
    editor->move(40, 40);
    QTimer::singleShot(300, editor, [editor] {
        editor->ControlListTemplate->SetSelectedIndex(1);
        editor->ControlListPartial->setFocus();
        editor->ControlListPartial->SetSelectedIndex(1);
        QWidget* viewport = editor->ControlListPartial->viewport();
        const QPoint over = editor->ControlListPartial->visualRect(editor->PatternTable->index(1)).center();
        QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        editor->UpdateActions();
    });
    QTimer::singleShot(800, editor, [editor, output] {
        editor->grab().save(output);
        editor->ActionCancelExecute();
        QCoreApplication::quit();
    });
}

// The steps of a source-name part: full-width letters made half-width, then a date put in
// shape by a regular expression, shown with the expression's step selected.
void ShowNameSteps(QWidget* owner, const QString& output)
{
    TNameStep halfWidth;
    halfWidth.Kind = TNameStep::TKind::Characters;
    halfWidth.Characters = TNameStep::TCharacters::HalfWidthAscii;
    TNameStep date;
    date.Regex = true;
    date.Find = QStringLiteral("(\\d{4})(\\d{2})(\\d{2})");
    date.Replacement = QStringLiteral("\\1-\\2-\\3");
    TNameStep lower;
    lower.Kind = TNameStep::TKind::Characters;
    lower.Characters = TNameStep::TCharacters::Lower;
    TFormNameSteps form(owner);
    form.SetSteps({halfWidth, date, lower});
    form.SetSampleName(QStringLiteral("ＩＭＧ＿２０２４０７１２＿Ｋｙｏｔｏ"));
    form.ListSteps->setCurrentRow(1);
    SaveWhenShown(form, output);
    form.exec();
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
    if (what == QLatin1String("pattern")) {
        TDataBase dataBase;
        ShowPatternEditor(output);
        return application.exec();
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarvolin"));
    window.setGeometry(40, 40, 720, 480);
    window.show();
    QTimer::singleShot(200, [&] {
        if (what == QLatin1String("name-steps")) {
            ShowNameSteps(&window, output);
        } else if (what.startsWith(QLatin1String("part"))) {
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
            } else if (what == QLatin1String("variable-date")) {
                form.EditName->setText(QStringLiteral("撮影日"));
                form.SetDateTimeEdit(QStringLiteral("2024/07/12 22:59:00"));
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
