// The program's own drawing in a light, a dark and a high-contrast theme, and in the fonts and
// sizes a desktop may choose: every text an item of the main window's lists and of the pattern
// editor's lists draws reads on the background under it, in every state of the item, and the
// items of the main window are as high and their type names as wide as their texts need.
#include "../support/ItemContrast.h"
#include "../support/ThemePalettes.h"
#include "About.h"
#include "EmptyListHint.h"
#include "ItemList.h"
#include "ListQuery.h"
#include "PatternCommands.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"

#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Whether inner lies inside outer, edges included; also for the ink of a space, which has no width.
bool Within(const QRectF& inner, const QRectF& outer)
{
    return inner.left() >= outer.left() && inner.right() <= outer.right() && inner.top() >= outer.top()
        && inner.bottom() <= outer.bottom();
}

} // namespace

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
    void rowTextsWhole_data();
    void rowTextsWhole();
    void aboutVersionReadable_data();
    void aboutVersionReadable();
    void emptyListHintReadable_data();
    void emptyListHintReadable();

private:
    TItemList* List(const QString& name) const;

    QTemporaryDir m_dir;
    QPalette m_original;
    QFont m_originalFont;
    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    TFormPatternEdit* m_editor = nullptr;
};

void TestThemes::initTestCase()
{
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    m_original = QApplication::palette();
    m_originalFont = QApplication::font();
    m_db = std::make_unique<TDataBase>();
    QSqlQuery query(m_db->Connection());
    for (const char* statement : {
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '7')",
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影日', 3, '2024/07/12 9:05:00')",
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影者', 2, 'gy_jp')",
             "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('版', 4, '3')",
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
    QApplication::setFont(m_originalFont);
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

void TestThemes::rowTextsWhole_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("points");
    QTest::addColumn<qreal>("ratio");
    // A font without Japanese (its fallback draws it, taller than the font's own lines) and
    // the Japanese one.
    for (const char* family : {"DejaVu Sans", "Noto Sans CJK JP"}) {
        for (const int points : {8, 12, 16, 20}) {
            for (const qreal ratio : {1.0, 1.5, 2.0})
                QTest::addRow("%s %d pt, ratio %.1f", family, points, ratio) << family << points << ratio;
        }
    }
}

// Every pattern's name and sample, and every variable's type name, name and value, are drawn
// whole: not elided, and no glyph (the underscore below the base line among them) outside its
// item or the clip it was drawn under.
void TestThemes::rowTextsWhole()
{
    QFETCH(QString, family);
    QFETCH(int, points);
    QFETCH(qreal, ratio);
    QApplication::setPalette(ThemePalette(QStringLiteral("light")));
    QFont font(family);
    font.setPointSize(points);
    QApplication::setFont(font);
    // Wide enough for the texts: the test is about what the font needs, not about the width.
    m_form->resize(1600, 900);
    m_form->findChild<QSplitter*>(QStringLiteral("Splitter1"))->setSizes({800, 800});
    QCoreApplication::processEvents();
    for (TItemList* view : {m_form->ControlListPatterns, m_form->ControlListVariable}) {
        view->doItemsLayout();
        const auto* query = qobject_cast<const TListQuery*>(view->model());
        QVERIFY(query);
        for (int row = 0; row < query->rowCount(); ++row) {
            const auto field
                = [&](const char* column) { return query->FieldValue(row, QString::fromLatin1(column)).toString(); };
            const QStringList expected = view == m_form->ControlListPatterns
                ? QStringList {field("Name"), m_form->PatternSampleForDrawing(field("rId").toInt())}
                : QStringList {field("TypeName"), field("Name"), field("Data")};
            const QModelIndex index = view->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.widget = view;
            option.rect = view->visualRect(index);
            TPaintRecorder recorder(view->viewport()->size(), Qt::white, ratio);
            QPainter painter(&recorder);
            painter.setFont(view->font());
            view->itemDelegate()->paint(&painter, option, index);
            painter.end();
            QString drawn;
            for (const TPaintRecorder::TText& text : recorder.Texts()) {
                drawn += text.Text;
                const QRectF item(option.rect);
                QVERIFY2(Within(text.Ink, item),
                         qPrintable(QStringLiteral("「%1」 beyond its item: %2,%3 %4x%5 in %6 high")
                                        .arg(text.Text)
                                        .arg(text.Ink.x())
                                        .arg(text.Ink.y())
                                        .arg(text.Ink.width())
                                        .arg(text.Ink.height())
                                        .arg(item.height())));
                QVERIFY2(text.Clip.isEmpty() || Within(text.Ink, text.Clip),
                         qPrintable(QStringLiteral("「%1」 clipped").arg(text.Text)));
            }
            for (const QString& whole : expected)
                QVERIFY2(drawn.contains(whole), qPrintable(QStringLiteral("「%1」 in 「%2」").arg(whole, drawn)));
        }
    }
}

void TestThemes::aboutVersionReadable_data()
{
    focusedSelectionStandsOut_data();
}

// The About box's grey version line reads on the box in every theme (a fixed grey did not on
// a light one).
void TestThemes::aboutVersionReadable()
{
    QFETCH(QString, palette);
    QApplication::setPalette(ThemePalette(palette));
    TAboutBox box;
    const QPalette& shown = box.Version->palette();
    const double contrast
        = ItemColours::ContrastRatio(shown.color(QPalette::WindowText), shown.color(QPalette::Window));
    QVERIFY2(contrast >= ItemColours::MinimumContrast, qPrintable(QString::number(contrast)));
}

void TestThemes::emptyListHintReadable_data()
{
    focusedSelectionStandsOut_data();
}

// The hint an empty list shows reads on the list: its strongest pixel against the list's base
// reaches the contrast a text needs (the theme's disabled grey alone did not on a dark one).
void TestThemes::emptyListHintReadable()
{
    QFETCH(QString, palette);
    QApplication::setPalette(ThemePalette(palette));
    TItemList list;
    QStringListModel empty;
    list.setModel(&empty);
    new TEmptyListHint(&list, QStringLiteral("パターンがありません。"));
    list.resize(300, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage picture = list.viewport()->grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    double strongest = 1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, ItemColours::ContrastRatio(picture.pixelColor(x, y), base));
    }
    QVERIFY2(strongest >= ItemColours::MinimumContrast, qPrintable(QString::number(strongest)));
}

QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
