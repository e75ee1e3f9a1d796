// Copying, deleting, testing and reordering patterns and variables.
#include "SqlExec.h"
#include "UnitData.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace {

// Stands in for a pattern editor window and logs what the store does with it. Answering yes or
// no closes a real editor, which then leaves the registry while it is being asked.
class StandInEditor : public IPatternEditor
{
public:
    // Registers itself by address, so the object must stay where it was built. The registry and
    // the log are held by reference and must outlive it.
    StandInEditor(TOpenEditors& registry, QString name, int renameId, bool modified, bool canClose, QStringList& log)
        : m_registry(registry)
        , m_name(std::move(name))
        , m_renameId(renameId)
        , m_modified(modified)
        , m_canClose(canClose)
        , m_log(log)
    {
        m_registry.Add(this);
    }
    // After a yes in CloseQuery this removes the same editor a second time, so Remove has to
    // accept one that is already gone.
    ~StandInEditor() override { m_registry.Remove(this); }

    int SelectedRenameId() const override { return m_renameId; }
    bool IsModified() const override { return m_modified; }
    void RestoreIfMinimized() override { m_log << QStringLiteral("restore ") + m_name; }
    bool CloseQuery() override
    {
        m_log << QStringLiteral("ask ") + m_name;
        // Shortens the registry while the store is still working through the editors. A loop that
        // simply counted on by index would then pass over the next one.
        if (m_canClose)
            m_registry.Remove(this);
        return m_canClose;
    }

private:
    TOpenEditors& m_registry;
    const QString m_name;
    const int m_renameId;
    const bool m_modified;
    const bool m_canClose;
    QStringList& m_log;
};

// The counter never repeats a number within a run, which matters because reorder builds two stores
// for a single data row.
QString UniqueConnectionName()
{
    static int count = 0;
    return QStringLiteral("maintenance-%1").arg(++count);
}

void Exec(TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

// One line per row of the statement's result, the columns joined with spaces.
QStringList Rows(TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
    QStringList rows;
    while (query.next()) {
        // NULL is printed as a word, so a part without Data reads "1 1 NULL 0" and cannot be
        // mistaken for one with an empty text.
        QStringList columns;
        for (int i = 0; i < query.record().count(); ++i)
            columns << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        rows << columns.join(QLatin1Char(' '));
    }
    return rows;
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reorder_data();
    void reorder();
    void duplicateCopiesPartsAndLinks();
    void duplicateOfUnknownPatternMakesNoCopy();
    void deletePattern();
    void deleteRefusedWhileEditorHoldsPattern();
    void variableDelete_data();
    void variableDelete();
    void closeQuery_data();
    void closeQuery();
};

// Rows A, B, C, D with ids 1 to 4 and the given Sort values, in both reorderable lists.
void TestMaintenance::reorder_data()
{
    QTest::addColumn<QList<int>>("sorts");
    QTest::addColumn<int>("sourceId");
    QTest::addColumn<int>("destId");
    QTest::addColumn<QStringList>("expected"); // name and Sort, in list order

    const QList<int> consecutive {1, 2, 3, 4};
    // The moved row takes the place of its destination and the rows between close the gap. Moving
    // forward it lands behind C; moving backward, as in the next case, it lands in front of B.
    QTest::newRow("A onto C: forward") << consecutive << 1 << 3 << QStringList {"B 1", "C 2", "A 3", "D 4"};
    QTest::newRow("D onto B: backward") << consecutive << 4 << 2 << QStringList {"A 1", "D 2", "B 3", "C 4"};
    // A destination of -1 stands for the end of the list and needs no row with that id.
    QTest::newRow("B to the end") << consecutive << 2 << -1 << QStringList {"A 1", "C 2", "D 3", "B 4"};
    QTest::newRow("last to the end") << consecutive << 4 << -1 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    QTest::newRow("onto itself") << consecutive << 2 << 2 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    // An id that does not exist, as source or as destination, leaves the order as it was.
    QTest::newRow("unknown destination") << consecutive << 2 << 99 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    QTest::newRow("unknown source") << consecutive << 99 << 2 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    QTest::newRow("unknown source to the end") << consecutive << 99 << -1 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    QTest::newRow("both unknown") << consecutive << 98 << 99 << QStringList {"A 1", "B 2", "C 3", "D 4"};
    // Sort values are only permuted within the range, never renumbered.
    QTest::newRow("gaps, A onto C") << QList<int> {5, 7, 20, 21} << 1 << 3
                                    << QStringList {"B 5", "C 7", "A 20", "D 21"};
    // The range covers all four rows: D takes 5, and A, B and C each move up to the next value, 7,
    // 20 and 21.
    QTest::newRow("gaps, D onto A") << QList<int> {5, 7, 20, 21} << 4 << 1
                                    << QStringList {"D 5", "A 7", "B 20", "C 21"};
    QTest::newRow("gaps, A to the end") << QList<int> {5, 7, 20, 21} << 1 << -1
                                        << QStringList {"B 5", "C 7", "D 20", "A 21"};
}

void TestMaintenance::reorder()
{
    QFETCH(QList<int>, sorts);
    QFETCH(int, sourceId);
    QFETCH(int, destId);
    QFETCH(QStringList, expected);

    // Both lists must follow the same rules, so each data row runs once for patterns and once for
    // variables, on a store of its own.
    for (const bool variables : {false, true}) {
        TDataBase db(UniqueConnectionName());
        const QStringList names {"A", "B", "C", "D"};
        for (int i = 0; i < names.size(); ++i) {
            // Sort is given explicitly, so the gaps in the data survive; the ids follow the order
            // of insertion, A is 1 and D is 4.
            Exec(db,
                 variables
                     ? QStringLiteral("INSERT INTO VariablesTable(Sort, Name, Type, Data) VALUES (%1, '%2', 2, '')")
                           .arg(sorts[i])
                           .arg(names[i])
                     : QStringLiteral("INSERT INTO RenamesTable(Sort, Name) VALUES (%1, '%2')")
                           .arg(sorts[i])
                           .arg(names[i]));
        }
        db.RefreshTarvolinDB();

        if (variables)
            db.VariableOrderMove(sourceId, destId);
        else
            db.RenamesOrderMove(sourceId, destId);

        const QString table = variables ? QStringLiteral("VariablesTable") : QStringLiteral("RenamesTable");
        QCOMPARE(Rows(db, QStringLiteral("SELECT Name, Sort FROM %1 ORDER BY Sort").arg(table)), expected);
        // Even a move that changes nothing marks the store and reloads the list.
        QVERIFY(db.Modified);
        TListQuery* list = variables ? db.Variables : db.Renames;
        // The first expected entry, such as "B 1", is cut at the space to get the name. Reading it
        // from the list shows that the model was reloaded, not just the table changed.
        QCOMPARE(list->FieldValue(0, QStringLiteral("Name")).toString(), expected.first().section(' ', 0, 0));
    }
}

void TestMaintenance::duplicateCopiesPartsAndLinks()
{
    TDataBase db(UniqueConnectionName());
    Exec(db, "INSERT INTO VariablesTable(Name, Type, Data) VALUES ('連番', 5, '7')");
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('写真📷')");
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('Other')");
    Exec(db,
         "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
         "(1, 1, 1, NULL, 0), (1, 2, 2, '_', 0), (1, 3, 4, NULL, 1), (2, 1, 2, 'x', 0)");

    // Ids 1 and 2 are taken, so the copy gets 3; the return value is the new pattern's id.
    QCOMPARE(db.PatternDuplicate(1), 3);

    QVERIFY(db.Modified);
    // The copy keeps the name unchanged and goes to the end of the list with Sort 3.
    QCOMPARE(Rows(db, "SELECT rId, Name, Sort FROM RenamesTable ORDER BY Sort"),
             (QStringList {"1 写真📷 1", "2 Other 2", "3 写真📷 3"}));
    // The parts keep their order, a NULL stays NULL, and the third part is linked to the same
    // variable, not to a copy of it.
    QCOMPARE(Rows(db, "SELECT Sort, tId, Data, vId FROM PatternsTable WHERE rId = 3 ORDER BY Sort"),
             (QStringList {"1 1 NULL 0", "2 2 _ 0", "3 4 NULL 1"}));
    // The original must still have its three parts, so they were copied and not moved over.
    QCOMPARE(Rows(db, "SELECT COUNT(*) FROM PatternsTable WHERE rId = 1"), QStringList {"3"});

    // A pattern without parts gives a copy without parts.
    QCOMPARE(db.PatternDuplicate(2), 4);
    // Pattern 2 has the single part 'x', and its copy holds exactly that one.
    QCOMPARE(Rows(db, "SELECT Sort, tId, Data, vId FROM PatternsTable WHERE rId = 4"), QStringList {"1 2 x 0"});
}

void TestMaintenance::duplicateOfUnknownPatternMakesNoCopy()
{
    TDataBase db(UniqueConnectionName());
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('A')");
    // This insert leaves a last row id behind on the connection, which is what makes a wrong
    // answer other than -1 possible.
    Exec(db, "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'a', 0)");

    // The last inserted row is a part of pattern 1; its rowid must not be passed off as a copy.
    QCOMPARE(db.PatternDuplicate(42), -1);
    QCOMPARE(Rows(db, "SELECT rId FROM RenamesTable"), QStringList {"1"});
    QCOMPARE(Rows(db, "SELECT rId, Data FROM PatternsTable"), QStringList {"1 a"});
}

void TestMaintenance::deletePattern()
{
    TDataBase db(UniqueConnectionName());
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('A'), ('B')");
    Exec(db,
         "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'a', 0), (1, 2, 1, NULL, 0), "
         "(2, 1, 2, 'b', 0)");
    db.RefreshTarvolinDB();
    QStringList log;
    // An editor with rename id -1 holds no stored pattern. Even with unsaved changes it must not
    // block the delete, and the empty log at the end shows it was neither restored nor asked.
    StandInEditor newPattern(db.OpenEditors, "new", -1, true, true, log);

    QVERIFY(db.PatternDelete(1));

    QVERIFY(db.Modified);
    QCOMPARE(Rows(db, "SELECT rId, Name FROM RenamesTable"), QStringList {"2 B"});
    // The parts of pattern 1 went with it. The foreign key refuses to delete a pattern that still
    // has parts, so they have to go first or together with it.
    QCOMPARE(Rows(db, "SELECT rId, Data FROM PatternsTable"), QStringList {"2 b"});
    QCOMPARE(db.Renames->rowCount(), 1);

    // Nothing to delete: refused without a message, and the store stays as it was.
    db.Modified = false;
    QStringList shown;
    // Catches the text meant for the user, which lets the test tell a silent refusal from one with
    // a message.
    db.InformationHandler = [&shown](const QString& text) { shown << text; };
    QVERIFY(!db.PatternDelete(1));
    QVERIFY(!db.Modified);
    QVERIFY(shown.isEmpty());
    QVERIFY(log.isEmpty());
}

void TestMaintenance::deleteRefusedWhileEditorHoldsPattern()
{
    TDataBase db(UniqueConnectionName());
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('A'), ('B')");
    Exec(db, "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'b', 0)");
    QStringList shown;
    db.InformationHandler = [&shown](const QString& text) { shown << text; };
    QStringList log;
    StandInEditor other(db.OpenEditors, "A", 1, false, true, log);
    // The editor has no changes, so holding the pattern is reason enough to refuse. Only this
    // editor is restored, and it is not asked to close.
    StandInEditor holder(db.OpenEditors, "B", 2, false, true, log);

    QVERIFY(!db.PatternDelete(2));

    QCOMPARE(shown, QStringList {"編集中のため削除できません。"});
    QCOMPARE(log, QStringList {"restore B"});
    QVERIFY(!db.Modified);
    QCOMPARE(Rows(db, "SELECT rId FROM RenamesTable"), (QStringList {"1", "2"}));
    QCOMPARE(Rows(db, "SELECT rId, Data FROM PatternsTable"), QStringList {"2 b"});
}

void TestMaintenance::variableDelete_data()
{
    QTest::addColumn<int>("vId");
    QTest::addColumn<bool>("used");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("used by a stored part") << 1 << true << false << QStringList {"1", "2"};
    QTest::newRow("unused") << 2 << false << true << QStringList {"1"};
    QTest::newRow("unknown") << 9 << false << false << QStringList {"1", "2"};
}

void TestMaintenance::variableDelete()
{
    QFETCH(int, vId);
    QFETCH(bool, used);
    QFETCH(bool, deleted);
    QFETCH(QStringList, remaining);

    TDataBase db(UniqueConnectionName());
    Exec(db, "INSERT INTO VariablesTable(Name, Type, Data) VALUES ('n', 5, '1'), ('t', 2, 'x')");
    Exec(db, "INSERT INTO RenamesTable(Name) VALUES ('A')");
    // Variable 1 is used by two parts and variable 2 by none, which gives the first two data rows
    // their different answers.
    Exec(db, "INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (1, 1, 3, NULL, 1), (1, 2, 4, NULL, 1)");

    QCOMPARE(db.VariableUses(vId), used);
    QCOMPARE(db.VariableDelete(vId), deleted);
    // The inserts above are plain SQL and do not set Modified, so it becomes true only through a
    // delete that took place. An unknown id leaves it false.
    QCOMPARE(db.Modified, deleted);
    QCOMPARE(Rows(db, "SELECT vId FROM VariablesTable ORDER BY vId"), remaining);
}

// Each letter is one open editor, in the order opened: u has no changes, y has changes and
// closes when asked, c has changes and cancels.
void TestMaintenance::closeQuery_data()
{
    QTest::addColumn<QString>("editors");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("no editor") << "" << true << QStringList {};
    QTest::newRow("editors without changes") << "uu" << true << QStringList {};
    QTest::newRow("all close") << "yyy" << true
                               << QStringList {"restore 0", "ask 0", "restore 1", "ask 1", "restore 2", "ask 2"};
    // The first cancel ends the round, so the second editor is neither restored nor asked.
    QTest::newRow("first cancels") << "cy" << false << QStringList {"restore 0", "ask 0"};
    // The editor without changes is passed over, the next one closes, the third cancels, and the
    // last is never reached.
    QTest::newRow("mixed") << "uycy" << false << QStringList {"restore 1", "ask 1", "restore 2", "ask 2"};
}

void TestMaintenance::closeQuery()
{
    QFETCH(QString, editors);
    QFETCH(bool, answer);
    QFETCH(QStringList, log);

    TDataBase db(UniqueConnectionName());
    QStringList actualLog;
    // Each editor is allocated on its own because the registry keeps its address, which must not
    // change as the vector grows. The vector is declared after db and actualLog, so the editors
    // are destroyed while both still exist.
    std::vector<std::unique_ptr<StandInEditor>> windows;
    for (int i = 0; i < editors.size(); ++i) {
        // Only 'u' counts as unmodified and only 'y' agrees to close. An editor marked 'u' would
        // refuse as well, but it is never asked.
        windows.push_back(std::make_unique<StandInEditor>(db.OpenEditors, QString::number(i), -1, editors[i] != 'u',
                                                          editors[i] == 'y', actualLog));
    }

    QCOMPARE(db.PatternEditCloseQuery(), answer);

    QCOMPARE(actualLog, log);
    // Closing editors here saves nothing, so the store stays unmodified whatever the answer.
    QVERIFY(!db.Modified);
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
