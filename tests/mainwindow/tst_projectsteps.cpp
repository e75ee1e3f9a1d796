// Changes to the project made in the main window as steps of its undo stack, beside the drops:
// each is taken back and done again with exactly the rows, order, links and id counters it had.
#include "../support/ListDragEvents.h"
#include "ItemList.h"
#include "ListDrag.h"
#include "MessageBox.h"
#include "SqlExec.h"
#include "UnitData.h"
#include "UnitMain.h"
#include "UnitPatternEdit.h"
#include "UnitVariableEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <memory>

namespace {

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

// Every row of the project in the order the store keeps it, and the id counters.
QString Rows(const TDataBase& db)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query,
                QStringLiteral("SELECT 'V', vId, Sort, Name, Type, quote(Data) FROM VariablesTable UNION ALL "
                               "SELECT 'R', rId, Sort, Name, NULL, NULL FROM RenamesTable UNION ALL "
                               "SELECT 'P', rId, Sort, tId, vId, quote(Data) FROM PatternsTable UNION ALL "
                               "SELECT 'S', name, seq, NULL, NULL, NULL FROM sqlite_sequence"));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << query.value(i).toString();
        rows << values.join(u'|');
    }
    // The order of the counters' own rows means nothing.
    rows.sort();
    return rows.join(u'\n');
}

QStringList Names(const TListQuery* list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->FieldValue(row, QStringLiteral("Name")).toString();
    return names;
}

// Runs user on the variable dialog as soon as it is shown; whatever it leaves open is cancelled.
void WhenVariableDialogShown(const std::function<void(TFormVariableEdit&)>& user)
{
    QTimer::singleShot(0, [user] {
        auto* form = qobject_cast<TFormVariableEdit*>(QApplication::activeModalWidget());
        if (!form) {
            QTest::qFail("the variable dialog is not shown", __FILE__, __LINE__);
            return;
        }
        user(*form);
        if (form->isVisible())
            form->reject();
    });
}

TFormPatternEdit* OpenEditor()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TFormPatternEdit*>(window); editor && editor->isVisible())
            return editor;
    }
    return nullptr;
}

} // namespace

class TestProjectSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachChangeIsAStep_data();
    void eachChangeIsAStep();
    void undoTakesBackTheLatestChangeFirst();
    void refusedChangesAreNoSteps();

private:
    // A reorder drag of the list's item row onto the item at row onto.
    void DragWithinList(TItemList* list, int row, int onto);
    QStringList UndoCaptions() const;

    std::unique_ptr<TDataBase> m_db;
    std::unique_ptr<TFormMain> m_form;
    QTemporaryDir m_dir;
};

// Patterns "first" (text A), "second" (text B, then the counter) and "third" (no parts); a
// counter at 7, a text variable whose value is NULL and a number; a pattern deleted before, so
// the id counter stands above the highest id.
void TestProjectSteps::init()
{
    MessageBoxSeam::Clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    m_db->InformationHandler = [](const QString&) {};
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('No', 5, '7')");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('Text', 2, NULL)");
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('Number', 4, '')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('gone')");
    Exec(*m_db, "DELETE FROM RenamesTable WHERE Name = 'gone'");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('third')");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'B', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 4, NULL, 1)");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;

    m_form = std::make_unique<TFormMain>();
    m_form->SetCommandLine({QStringLiteral("tarvolin")});
    m_form->SetRecentListPath(m_dir.filePath(QStringLiteral("none.xbel")));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestProjectSteps::cleanup()
{
    while (!m_db->OpenEditors.All().empty())
        delete dynamic_cast<TFormPatternEdit*>(m_db->OpenEditors.All().front());
    m_db->Modified = false;
    m_form.reset();
    m_db.reset();
    MessageBoxSeam::Clear();
}

void TestProjectSteps::DragWithinList(TItemList* list, int row, int onto)
{
    ListDragEvents::Drag(m_form.get(), list, row, {ListDragEvents::RowCenter(m_form.get(), list, onto)}, true);
}

QStringList TestProjectSteps::UndoCaptions() const
{
    m_form->UpdateActions();
    return {m_form->ActionUndo->text(), m_form->ActionRedo->text()};
}

void TestProjectSteps::eachChangeIsAStep_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("caption");
    QTest::newRow("delete a pattern with its parts and link") << "delete pattern"
                                                              << "パターンの削除";
    QTest::newRow("delete a variable") << "delete variable"
                                       << "変数の削除";
    QTest::newRow("duplicate a pattern") << "duplicate pattern"
                                         << "パターンの複製";
    QTest::newRow("reorder patterns") << "reorder patterns"
                                      << "パターンの並べ替え";
    QTest::newRow("reorder variables") << "reorder variables"
                                       << "変数の並べ替え";
    QTest::newRow("add a variable in its dialog") << "add variable"
                                                  << "変数の追加";
    QTest::newRow("edit a variable in its dialog") << "edit variable"
                                                   << "変数の編集";
    QTest::newRow("add a pattern in an editor") << "add pattern"
                                                << "パターンの追加";
    QTest::newRow("edit a pattern in an editor") << "edit pattern"
                                                 << "パターンの編集";
}

void TestProjectSteps::eachChangeIsAStep()
{
    QFETCH(QString, change);
    QFETCH(QString, caption);
    const QString before = Rows(*m_db);
    const QStringList patternsBefore = Names(m_db->Renames);
    const QStringList variablesBefore = Names(m_db->Variables);
    TItemList* patterns = m_form->ControlListPatterns;
    TItemList* variables = m_form->ControlListVariable;
    // Selects the way the user does; the actions follow when the window is idle.
    const auto select = [this](TItemList* list, int row) {
        list->SetSelectedIndex(row);
        m_form->UpdateActions();
    };

    if (change == "delete pattern") {
        select(patterns, 1);
        m_form->RenameDelete->trigger();
    } else if (change == "delete variable") {
        select(variables, 1);
        m_form->VariableDelete->trigger();
    } else if (change == "duplicate pattern") {
        select(patterns, 1);
        m_form->RenameDuplicate->trigger();
    } else if (change == "reorder patterns") {
        DragWithinList(patterns, 2, 0);
    } else if (change == "reorder variables") {
        DragWithinList(variables, 0, 2);
    } else if (change == "add variable" || change == "edit variable") {
        WhenVariableDialogShown([&](TFormVariableEdit& form) {
            if (change == "add variable") {
                // The first type, picked through the keyboard as the user does.
                form.ComboBoxType->setCurrentIndex(0);
                QTest::keyClick(form.ComboBoxType, Qt::Key_Down);
            }
            form.EditName->selectAll();
            form.EditName->insert(QStringLiteral("made"));
            QTest::keyClick(&form, Qt::Key_Return);
        });
        if (change == "add variable") {
            m_form->VariableAdd->trigger();
        } else {
            select(variables, 0);
            m_form->VariableEdit->trigger();
        }
    } else {
        // The editor applies its work on its own; the window takes it up when it is active again.
        if (change == "add pattern") {
            m_form->RenameAdd->trigger();
        } else {
            select(patterns, 0);
            m_form->RenameEdit->trigger();
        }
        TFormPatternEdit* editor = OpenEditor();
        QVERIFY(editor);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        if (change == "add pattern") {
            editor->ControlListTemplate->SetSelectedIndex(1);
            editor->ActionPartialInsExecute();
        }
        editor->EditRename->setText(QStringLiteral("made"));
        editor->EditRename->setModified(true);
        editor->ActionSaveExecute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }
    const QString after = Rows(*m_db);
    QVERIFY2(after != before, "the change changed nothing");
    QCOMPARE(m_form->UndoStack->count(), 1);
    QCOMPARE(UndoCaptions(), (QStringList {QStringLiteral("元に戻す: %1(&U)").arg(caption), "やり直し(&R)"}));

    m_db->Modified = false;
    m_form->ActionUndo->trigger();
    QCOMPARE(Rows(*m_db), before);
    QCOMPARE(Names(m_db->Renames), patternsBefore);
    QCOMPARE(Names(m_db->Variables), variablesBefore);
    QVERIFY(m_db->Modified);
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す(&U)", QStringLiteral("やり直し: %1(&R)").arg(caption)}));

    m_form->ActionRedo->trigger();
    QCOMPARE(Rows(*m_db), after);
    QCOMPARE(m_form->UndoStack->count(), 1);
}

// A pattern deleted after a drop: the first Ctrl+Z brings the pattern back and leaves the
// file renamed, the second moves the file back and the counter with it.
void TestProjectSteps::undoTakesBackTheLatestChangeFirst()
{
    const QString item = m_dir.filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    TItemList* patterns = m_form->ControlListPatterns;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(item)});
    const QPoint second = ListDragEvents::RowCenter(m_form.get(), patterns, 1);
    QDragEnterEvent enter(second, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form->windowHandle(), &enter);
    QDragMoveEvent move(second, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form->windowHandle(), &move);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    QDropEvent release(second, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_form->windowHandle(), &release);
    const QString renamed = m_dir.filePath(QStringLiteral("B07.jpeg"));
    QVERIFY(QFile::exists(renamed));
    const QString afterDrop = Rows(*m_db);

    patterns->SetSelectedIndex(0);
    m_form->UpdateActions();
    m_form->RenameDelete->trigger();
    QCOMPARE(Names(m_db->Renames), (QStringList {"second", "third"}));
    QCOMPARE(UndoCaptions().at(0), QStringLiteral("元に戻す: パターンの削除(&U)"));

    m_form->ActionUndo->trigger();
    QCOMPARE(Rows(*m_db), afterDrop);
    QVERIFY(QFile::exists(renamed));
    QCOMPARE(UndoCaptions().at(0), QStringLiteral("元に戻す: 1 件の名前変更(&U)"));

    m_form->ActionUndo->trigger();
    QVERIFY(QFile::exists(item));
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("7"));

    // Both again, in their order.
    m_form->ActionRedo->trigger();
    m_form->ActionRedo->trigger();
    QVERIFY(QFile::exists(renamed));
    QCOMPARE(Names(m_db->Renames), (QStringList {"second", "third"}));
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("8"));
}

// What the store refuses changes nothing and leaves the stack alone.
void TestProjectSteps::refusedChangesAreNoSteps()
{
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
    m_form->VariableDelete->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    // A drop onto itself moves nothing.
    DragWithinList(m_form->ControlListPatterns, 1, 1);
    // The variable dialog cancelled.
    WhenVariableDialogShown([](TFormVariableEdit& form) { form.reject(); });
    m_form->VariableAdd->trigger();
    QCOMPARE(m_form->UndoStack->count(), 0);
}

QTEST_MAIN(TestProjectSteps)
#include "tst_projectsteps.moc"
