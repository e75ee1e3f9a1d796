// The program's own drawing in a light, a dark and a high-contrast theme: every text an item
// of the main window's lists and of the pattern editor's lists draws reads on the background
// under it, in every state of the item.
#include "../support/ItemContrast.h"
#include "../support/ThemePalettes.h"
#include "ItemList.h"
#include "PatternCommands.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestThemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void itemTextsReadable_data();
    void itemTextsReadable();
    void focusedSelectionStandsOut_data();
    void focusedSelectionStandsOut();

private:
    TItemList* List(const QString& name) const;

    QTemporaryDir m_dir;
    QPalette m_original;
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    TFormPatternEdit* m_editor = nullptr;
};

void TestThemes::initTestCase()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    m_original = QApplication::palette();
    m_db = std::make_unique<TDataBase>();
    QSqlQuery query(m_db->Connection());
    for (const char* statement : {
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')",
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影日', 3, '2024/07/12 9:05:00')",
             "INSERT INTO RenamesTable (Name) VALUES ('撮影日_連番')",
             "INSERT INTO RenamesTable (Name) VALUES ('other')",
             // A text, a number linked to the counter, a date-time without a value (a stand-in).
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A_', 0)",
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 5, NULL, 1)",
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 6, NULL, 0)",
             "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'other', 0)",
         })
        ExecOrThrow(query, QString::fromUtf8(statement));
    m_db->SourceFileName = m_dir.filePath(QStringLiteral("IMG_0001.JPG"));
    m_db->RefreshTarvolinDB();
    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_editor = PatternEdit(1);
    m_editor->resize(714, 500);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
}

void TestThemes::cleanupTestCase()
{
    QApplication::setPalette(m_original);
    if (m_editor)
        m_editor->ActionCancelExecute();
    m_form.reset();
    m_db.reset();
}

TItemList* TestThemes::List(const QString& name) const
{
    if (auto* list = m_form->findChild<TItemList*>(name))
        return list;
    return m_editor->findChild<TItemList*>(name);
}

void TestThemes::itemTextsReadable_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("state");
    const struct
    {
        const char* what;
        const char* list;
        int row;
    } items[] = {
        {"pattern", "ControlListPatterns", 0},      {"variable", "ControlListVariable", 1},
        {"part", "ControlListPartial", 0},          {"linked part", "ControlListPartial", 1},
        {"stand-in part", "ControlListPartial", 2}, {"template", "ControlListTemplate", 0},
    };
    for (const char* palette : {"light", "dark", "high contrast"}) {
        for (const auto& [what, list, row] : items) {
            for (const char* state : {"normal", "under the pointer", "selected", "selected in the focused list",
                                      "drop mark", "selected under the drop mark"}) {
                // The template list takes no drops: it has no drop mark.
                if (QByteArray(list) == "ControlListTemplate" && QByteArray(state).endsWith("drop mark"))
                    continue;
                QTest::addRow("%s, %s, %s", palette, what, state) << palette << list << row << state;
            }
        }
    }
}

// Every text an item draws, the grey ones (samples, type names, stand-ins) among them, reads at
// 4.5:1 or better on the background under it, whatever the theme's colours.
void TestThemes::itemTextsReadable()
{
    QFETCH(QString, palette);
    QFETCH(QString, list);
    QFETCH(int, row);
    QFETCH(QString, state);
    QApplication::setPalette(ThemePalette(palette));
    TItemList* view = List(list);
    QVERIFY(view);
    QWidget* window = view->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    if (state.contains(QStringLiteral("focused")) || state.endsWith(QStringLiteral("drop mark")))
        view->setFocus();
    else
        view->clearFocus();
    if (state == u"under the pointer")
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    int* dropIndex = window == m_form.get() ? &m_form->DropIndex : &m_editor->DropIndex;
    if (state.endsWith(QStringLiteral("drop mark")))
        *dropIndex = row;
    const std::vector<TPaintedText> texts = PaintItem(view, row, state.startsWith(QStringLiteral("selected")));
    *dropIndex = -1;
    QVERIFY(texts.size() >= 2);
    VerifyReadable(texts);
}

void TestThemes::focusedSelectionStandsOut_data()
{
    QTest::addColumn<QString>("palette");
    for (const char* palette : {"light", "dark", "high contrast"})
        QTest::newRow(palette) << palette;
}

// The list the keys act on shows its selection in another colour than the other list: the
// same grey in both left the user guessing.
void TestThemes::focusedSelectionStandsOut()
{
    QFETCH(QString, palette);
    QApplication::setPalette(ThemePalette(palette));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const auto background = [](TItemList* view) {
        TPaintRecorder recorder(view->viewport()->size(), Qt::transparent);
        QPainter painter(&recorder);
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = view->visualRect(view->model()->index(0, 0));
        option.state |= QStyle::State_Selected;
        view->itemDelegate()->paint(&painter, option, view->model()->index(0, 0));
        painter.end();
        return recorder.BackgroundAt(option.rect.center());
    };
    m_form->ControlListVariable->setFocus();
    const QColor unfocused = background(m_form->ControlListPatterns);
    m_form->ControlListPatterns->setFocus();
    const QColor focused = background(m_form->ControlListPatterns);
    QVERIFY2(focused != unfocused, qPrintable(focused.name()));
    QCOMPARE(focused, m_form->ControlListPatterns->viewport()->palette().color(QPalette::Highlight));
}

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
