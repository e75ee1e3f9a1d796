/*
 * Checks the SQLite store behind TDataBase: its starting rows, triggers, foreign keys, reset and
 * list models. For each test or data row, init builds a new store and cleanup destroys it, so
 * tests share no rows. Tests write plain SQL through the store's own connection with Exec and read
 * tables back with Column. Those that then look at the pattern or variable lists call
 * RefreshTarvolinDB first. The reset test compares whole databases instead, through the text lines
 * that State produces.
 */
#include "StoreErrors.h"
#include "UnitData.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace {

// Collects the first column of every row in result order; further columns are ignored. A statement
// that fails gives an empty list, just like one without rows, and value(0).toInt() on an empty
// list reads 0.
QVariantList Column(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        return {};
    QVariantList values;
    while (query.next())
        values << query.value(0);
    return values;
}

// Hands the outcome back instead of failing the test, because some callers expect a refusal and
// check for !Exec.
bool Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    return query.exec(sql);
}

// All that a new database holds: its schema, every row of every table with its row id, and
// the id counters.
QStringList State(const QSqlDatabase& database)
{
    QStringList state;
    QSqlQuery query(database);
    const auto addRows = [&](const QString& sql) {
        // The failure becomes a line of the state, so a table missing from only one of two
        // databases makes their states differ.
        if (!query.exec(sql)) {
            state << QStringLiteral("failed: ") + sql;
            return;
        }
        while (query.next()) {
            QStringList values;
            // NULL is spelled out because toString() turns it into an empty string, which would
            // look the same as a stored ''.
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            state << values.join(u'|');
        }
    };
    // Sorting by type and name keeps the order of creation out of the comparison. The sql column
    // holds the CREATE text, so an index or trigger that kept its name but changed its definition
    // still shows.
    addRows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    // sqlite_sequence is SQLite's own table of AUTOINCREMENT counters. With it, two databases with
    // equal rows but different next ids have different states.
    for (const char* table :
         {"TypeTable", "TemplateTable", "VariablesTable", "RenamesTable", "PatternsTable", "sqlite_sequence"}) {
        // The name marks where a table's rows begin, so the same row in the neighbouring table
        // would give another list.
        state << QString::fromLatin1(table);
        addRows(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(QString::fromLatin1(table)));
    }
    return state;
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsEmptyWithCatalogues();
    void typeNamesByteForByte();
    void templateCatalogue();
    void triggersSetSortOnlyWhenMissing();
    void secondInitializeEmptiesAndRestartsIds();
    void initializeGivesTheStateOfANewDatabase_data();
    void initializeGivesTheStateOfANewDatabase();
    void foreignKeysRefuseOrphans();
    void patternsQueryForMissingVariable();
    void refreshShowsChangesAndMovesToFirstRow();
    void listsAreSoundModels();

private:
    // Owned by the test that is running; null between cleanup and the next init.
    std::unique_ptr<TDataBase> m_db;
};

void TestDatabase::init()
{
    // For a data-driven test this runs once per data row with the same function name, so the name
    // is free again only because cleanup has destroyed the previous store.
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
}

void TestDatabase::cleanup()
{
    // The test's local QSqlDatabase handles have gone out of scope by now, so none of them
    // outlives the store.
    m_db.reset();
}

void TestDatabase::startsEmptyWithCatalogues()
{
    const QSqlDatabase db = m_db->Connection();
    QCOMPARE(Column(db, "SELECT COUNT(*) FROM TypeTable").value(0).toInt(), 5);
    QCOMPARE(Column(db, "SELECT COUNT(*) FROM TemplateTable").value(0).toInt(), 23);
    for (const char* table : {"RenamesTable", "VariablesTable", "PatternsTable"})
        QCOMPARE(Column(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(), 0);
    QCOMPARE(m_db->Modified, false);
    QCOMPARE(m_db->SourceFileName, QStringLiteral("元ファイル名."));
    // Enforcement of foreign keys is a setting of each SQLite connection, not of the database, so
    // it is read on the connection the store itself uses.
    QCOMPARE(Column(db, "PRAGMA foreign_keys").value(0).toInt(), 1);
    QCOMPARE(m_db->Templates->rowCount(), 23);
    // Row 0 is the template of type 1, and TypeName is the text TypeTable holds for that type.
    QCOMPARE(m_db->Templates->FieldValue(0, "TypeName").toString(), QStringLiteral("📄 元ファイル名"));
}

void TestDatabase::typeNamesByteForByte()
{
    const QVariantList names = Column(m_db->Connection(), "SELECT Name FROM TypeTable ORDER BY Type");
    // Escapes pin the exact UTF-8 bytes, whatever an editor or font makes of look-alike
    // characters. A hex escape runs on as long as hex digits follow; in the last string the plus
    // sign ends it.
    const QList<QByteArray> expected {
        "\xF0\x9F\x93\x84 \xE5\x85\x83\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE5\x90\x8D", // U+1F4C4
        "\xF0\x9D\x97\x94 \xE6\x96\x87\xE5\xAD\x97\xE5\x88\x97", // U+1D5D4
        "\xF0\x9F\x93\x85 \xE6\x97\xA5\xE4\xBB\x98\xE6\x99\x82\xE5\x88\xBB", // U+1F4C5
        "\xF0\x9D\x9F\xAD \xE6\x95\xB0\xE5\x80\xA4", // U+1D7ED
        "\xF0\x9D\x9F\xAD \xE6\x95\xB0\xE5\x80\xA4+1",
    };
    // QCOMPARE leaves the test on a mismatch, so the indexes below stay within names.
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names[i].toString().toUtf8(), expected[i]);
}

void TestDatabase::templateCatalogue()
{
    QSqlQuery query(m_db->Connection());
    QVERIFY(query.exec("SELECT tId, Sort, Name, Type, Format FROM TemplateTable ORDER BY tId"));
    // tId and Sort are missing here because both must equal the one-based position in the array.
    // The order of the entries is therefore part of what is checked.
    struct Row
    {
        int type;
        const char* name;
        const char* format;
    };
    const Row expected[] = {
        {1, "元ファイル名", "%s"},
        {2, "文字列", "%s"},
        {4, "数値(可変長)", "%d"},
        {4, "数値2桁(00～99)", "%.2d"},
        {4, "数値3桁(000～999)", "%.3d"},
        {3, "西暦年月日8桁", "yyyymmdd"},
        {3, "西暦年", "yyyy"},
        {3, "西暦年略", "yy"},
        {3, "月2桁(01～12)", "mm"},
        {3, "日2桁(01～31)", "dd"},
        {3, "時2桁(00～23)", "hh"},
        {3, "分2桁(00～59)", "nn"},
        {3, "秒2桁(00～59)", "ss"},
        {3, "元号", "gg"},
        {3, "元号年", "E"},
        {3, "月(1～12)", "m"},
        {3, "日(1～31)", "d"},
        {3, "時(0～23)", "h"},
        {3, "分(0～59)", "n"},
        {3, "秒(0～59)", "s"},
        {4, "16進1桁(0～F)", "%.1x"},
        {4, "16進2桁(00～FF)", "%.2x"},
        {4, "16進3桁(000～FFF)", "%.3x"},
    };
    // The third entry, for example, must be stored with tId 3 and Sort 3. Other tests pick
    // templates by these numbers, such as tId 2 for plain text.
    int tId = 0;
    for (const Row& row : expected) {
        ++tId;
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), tId);
        QCOMPARE(query.value(1).toInt(), tId);
        QCOMPARE(query.value(2).toString(), QString::fromUtf8(row.name));
        QCOMPARE(query.value(3).toInt(), row.type);
        QCOMPARE(query.value(4).toString(), QString::fromUtf8(row.format));
    }
    QVERIFY(!query.next());
    // The tilde is the full-width one, not the wave dash.
    QVERIFY(Column(m_db->Connection(), "SELECT Name FROM TemplateTable WHERE tId = 4")
                .value(0)
                .toString()
                .contains(QChar(0xFF5E)));
}

void TestDatabase::triggersSetSortOnlyWhenMissing()
{
    const QSqlDatabase db = m_db->Connection();
    // The first two rows come without Sort and get 1 and 2; the third brings its own 100 and keeps
    // it.
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('a')"));
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('b')"));
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Sort, Name) VALUES (100, 'c')"));
    QCOMPARE(Column(db, "SELECT Sort FROM RenamesTable ORDER BY rId"), (QVariantList {1, 2, 100}));
    QVERIFY(Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v', 2, 'x')"));
    // A negative Sort counts as given too, so the trigger must not replace it.
    QVERIFY(Exec(db, "INSERT INTO VariablesTable (Sort, Name, Type, Data) VALUES (-4, 'w', 2, 'y')"));
    QCOMPARE(Column(db, "SELECT Sort FROM VariablesTable ORDER BY vId"), (QVariantList {1, -4}));
}

void TestDatabase::secondInitializeEmptiesAndRestartsIds()
{
    const QSqlDatabase db = m_db->Connection();
    for (int i = 0; i < 3; ++i)
        QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('p')"));
    // The three inserts above produced ids 1 to 3, so rId 3 satisfies the foreign key.
    QVERIFY(Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 1, 2, 'x', 0)"));
    QVERIFY(Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v', 2, 'x')"));
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->Renames->rowCount(), 3);

    // Pattern 3 still has a part at this point, so the reset also has to succeed with rows that
    // refer to each other.
    m_db->DatabaseInitialize();
    QCOMPARE(Column(db, "SELECT COUNT(*) FROM PatternsTable").value(0).toInt(), 0);
    QCOMPARE(Column(db, "SELECT COUNT(*) FROM VariablesTable").value(0).toInt(), 0);
    QCOMPARE(Column(db, "SELECT COUNT(*) FROM TemplateTable").value(0).toInt(), 23);
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('again')"));
    // A counter that survived the reset would give 4 here. Column returns only rId, the first of
    // the two columns, so Sort is checked by the next statement.
    QCOMPARE(Column(db, "SELECT rId, Sort FROM RenamesTable").value(0).toInt(), 1);
    QCOMPARE(Column(db, "SELECT Sort FROM RenamesTable").value(0).toInt(), 1);
}

void TestDatabase::initializeGivesTheStateOfANewDatabase_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("nothing") << QStringList {};
    // The row 'q' gets id 901 after the explicit 900 and is deleted again, which leaves 900 as the
    // highest stored id although 901 has been given out.
    QTest::newRow("rows and counters of every table") << QStringList {
        "INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (70, 'v', 2, 'x')",
        "INSERT INTO RenamesTable (rId, Name) VALUES (900, 'p')",
        "INSERT INTO RenamesTable (Name) VALUES ('q')",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (900, 1, 2, 'x', 70)",
        "DELETE FROM RenamesTable WHERE rId = 901",
    };
    QTest::newRow("catalogues edited") << QStringList {
        "UPDATE TemplateTable SET Name = 'changed', Format = '%x' WHERE tId = 3",
        "DELETE FROM TemplateTable WHERE tId = 23",
        "INSERT INTO TemplateTable (Name, Type, Format) VALUES ('extra', 4, '%d')",
        "INSERT INTO TypeTable (Type, Name) VALUES (40, 'extra')",
    };
    // The rows end up as they were at first, so only a counter could still remember the 40.
    QTest::newRow("catalogue row added and removed") << QStringList {
        "INSERT INTO TypeTable (Type, Name) VALUES (40, 'extra')",
        "DELETE FROM TypeTable WHERE Type = 40",
    };
    // With its trigger dropped, the insert stores a row whose Sort was not filled in. Emptying the
    // tables is not enough here; the trigger and the index must come back as well.
    QTest::newRow("schema changed") << QStringList {
        "DROP TRIGGER RenamesTable_INSERT_Sort",
        "DROP INDEX PatternsTable_rId_Sort",
        "INSERT INTO RenamesTable (Name) VALUES ('p')",
    };
}

// A load starts from this state, so whatever happened since, a new database and a reset one
// must not differ, neither in what they hold nor in the ids they give new rows.
void TestDatabase::initializeGivesTheStateOfANewDatabase()
{
    QFETCH(QStringList, changes);
    const QSqlDatabase db = m_db->Connection();
    for (const QString& sql : changes)
        QVERIFY2(Exec(db, sql), qPrintable(sql));
    m_db->DatabaseInitialize();

    // Both stores are open at the same time, so this one needs a name other than the test
    // function's.
    TDataBase fresh(QStringLiteral("fresh"));
    QCOMPARE(State(db), State(fresh.Connection()));

    // The order matters: the part refers to pattern 1 and variable 1, which the two inserts before
    // it create. Had the pattern ids not restarted at 1, the foreign key would refuse the part.
    const QStringList newRows {
        "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v', 2, 'x')",
        "INSERT INTO RenamesTable (Name) VALUES ('p')",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'x', 1)",
        "INSERT INTO TypeTable (Name) VALUES ('t')",
        "INSERT INTO TemplateTable (Name, Type, Format) VALUES ('t', 4, '%d')",
    };
    for (const QString& sql : newRows) {
        QVERIFY2(Exec(db, sql), qPrintable(sql));
        QVERIFY2(Exec(fresh.Connection(), sql), qPrintable(sql));
    }
    // The second comparison covers what shows only in new rows: the ids handed out and the Sort
    // values filled in by the triggers.
    QCOMPARE(State(db), State(fresh.Connection()));
}

void TestDatabase::foreignKeysRefuseOrphans()
{
    const QSqlDatabase db = m_db->Connection();
    QVERIFY(!Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (42, 1, 2, 'x', 0)"));
    QVERIFY(!Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v', 9, 'x')"));
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('p')"));
    // vId 0 is accepted although no variable has that id; it marks a part that is linked to none.
    QVERIFY(Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'x', 0)"));
    // The part inserted above still uses pattern 1, so the delete is refused and does not cascade.
    QVERIFY(!Exec(db, "DELETE FROM RenamesTable WHERE rId = 1"));
    QVERIFY(!Exec(db, "INSERT INTO RenamesTable (Sort) VALUES (5)")); // Name is required
}

void TestDatabase::patternsQueryForMissingVariable()
{
    const QSqlDatabase db = m_db->Connection();
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('p')"));
    QVERIFY(Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'A', 0)"));
    // Variable 77 does not exist, yet the insert succeeds: vId, unlike rId, is not guarded by a
    // foreign key.
    QVERIFY(Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 3, '5', 77)"));
    QVERIFY(Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 2, 'B', 0)"));

    QSqlQuery query(db);
    // A part with vId 0 takes its type from the template and its own Data; any other takes both
    // from the variable. The LEFT JOINs keep parts without a matching variable, which an inner
    // join would drop, those with vId 0 included.
    QVERIFY(query.exec("SELECT\n  CASE WHEN P.vId = 0 THEN T.Type ELSE V.Type END AS Type,\n  Format,\n"
                       "  CASE WHEN P.vId = 0 THEN P.Data ELSE V.Data END AS Data\nFROM PatternsTable AS P\n"
                       "LEFT JOIN TemplateTable AS T ON P.tId = T.tId\n"
                       "LEFT JOIN VariablesTable AS V ON P.vId = V.vId\nWHERE rId = 1\nORDER BY P.Sort"));
    QVERIFY(query.next());
    // The second row in Sort order is the part with vId 77. Its type and data are NULL, while
    // Format still comes from template 3.
    QVERIFY(query.next());
    QVERIFY(query.value(0).isNull());
    QCOMPARE(query.value(1).toString(), QStringLiteral("%d"));
    QVERIFY(query.value(2).isNull());
    // The part linked to nothing contributes nothing to the name.
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("AB."));
}

void TestDatabase::refreshShowsChangesAndMovesToFirstRow()
{
    const QSqlDatabase db = m_db->Connection();
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('first')"));
    QVERIFY(Exec(db, "INSERT INTO RenamesTable (Name) VALUES ('second')"));
    QVERIFY(Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v1', 2, 'x')"));
    QVERIFY(Exec(db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('v2', 5, '7')"));
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->Renames->rowCount(), 2);
    // Both lists leave row 0 here, otherwise the move back to it after the refresh could not be
    // seen.
    m_db->Renames->SetCurrentRow(1);
    m_db->Variables->SetCurrentRow(1);
    QCOMPARE(m_db->Variables->FieldValue("TypeName").toString(), QStringLiteral("𝟭 数値+1"));

    QVERIFY(Exec(db, "UPDATE RenamesTable SET Name = 'renamed' WHERE rId = 2"));
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->Renames->CurrentRow(), 0);
    QCOMPARE(m_db->Variables->CurrentRow(), 0);
    QCOMPARE(m_db->Renames->FieldValue(1, "Name").toString(), QStringLiteral("renamed"));
}

void TestDatabase::listsAreSoundModels()
{
    // Not const, because transaction() and commit() change the connection object.
    QSqlDatabase db = m_db->Connection();
    // The testers are attached before the refresh, so they follow the signals of the reload and
    // turn a broken model rule into a test failure.
    QAbstractItemModelTester renamesTester(m_db->Renames, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester variablesTester(m_db->Variables, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // More rows than one fetch brings, so the whole list must be fetched.
    QVERIFY(db.transaction());
    for (int i = 0; i < 600; ++i)
        QVERIFY(Exec(db, QStringLiteral("INSERT INTO RenamesTable (Name) VALUES ('p%1')").arg(i)));
    QVERIFY(db.commit());
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->Renames->rowCount(), 600);
    QCOMPARE(m_db->Renames->FieldValue(599, "Name").toString(), QStringLiteral("p599"));
}

// Runs under a QCoreApplication, so a test here must not need windows. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
