// The pattern editor's working table without a window: row order, the part edits, the link
// rule, the sample line, and loading and saving against the store.
#include "LinkRule.h"
#include "PartEdits.h"
#include "PartialSample.h"
#include "PatternStorage.h"
#include "PatternTableModel.h"
#include "SqlExec.h"
#include "StoreErrors.h"
#include "UnitData.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

// A part that is told apart by its template id alone.
TPatternRow Part(qint64 tId)
{
    // The parts differ in id only; type and value are the same throughout, so comparing Order()
    // with a list of ids says all there is to say about where each row went.
    TPatternRow row;
    row.tId = tId;
    row.Type = 2;
    row.Data = QStringLiteral("x");
    return row;
}

// The template ids of all rows, in order.
QList<qint64> Order(const TPatternTable& table)
{
    // Reads through RowCount() and Row(), so a row that is lost or doubled by an operation changes
    // the length of the list and fails the comparison as surely as a wrong order.
    QList<qint64> ids;
    for (int i = 0; i < table.RowCount(); ++i)
        ids << table.Row(i).tId;
    return ids;
}

void Exec(const TDataBase& db, const QString& statement)
{
    QSqlQuery query(db.Connection());
    ExecOrThrow(query, statement);
}

// One row per stored part of rId: "Sort tId vId Data", NULL Data as "NULL".
QStringList StoredParts(const TDataBase& db, int rId)
{
    // ORDER BY Sort makes the list follow the stored position, not the order of insertion, so the
    // expected lists can be written down literally.
    QSqlQuery query(db.Connection());
    ExecOrThrow(query,
                QStringLiteral("SELECT Sort, tId, vId, Data FROM PatternsTable WHERE rId = %1 ORDER BY Sort").arg(rId));
    QStringList rows;
    while (query.next()) {
        // The four values go in with a single arg() call, which fills all places in one pass;
        // chained calls would also replace a "%1" that happened to be part of a value. The
        // isNull() test is needed because a NULL turns into an empty string and would look the
        // same as stored empty text.
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).isNull() ? QStringLiteral("NULL") : query.value(3).toString());
    }
    return rows;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and again around each data row, so every case
// starts on its own fresh store. Ids written literally in the tests (the first variable is 1, the
// first pattern is 1) depend on that.
class TestPatternTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // Data rows of one test share the function name that init() passes on, so the old store has to
    // be gone before the next one is built. Assigning the new store over the old one would
    // construct it first, while the old was still there.
    void cleanup() { m_db.reset(); }

    void recordMove_data();
    void recordMove();
    void modelAnnouncesEveryChange();
    void newPartValues_data();
    void newPartValues();
    void linkRule_data();
    void linkRule();
    void counterLinkedToNumberAndUnlinked();
    void refusedLinkChangesNothing();
    void sampleLine_data();
    void sampleLine();
    void sampleMarkerFollowsCurrentPart();
    void damagedValueShowsItsReason();
    void loadGivesEffectiveTypesAndValues();
    void saveNumbersPartsAndStoresOwnValuesOnly();
    void saveReplacesPartsOfSavedPattern();
    void saveNewPatternListsLastWithEmptyName();
    void failedSaveLeavesStoreAsItWas();

private:
    std::unique_ptr<TDataBase> m_db;
};

void TestPatternTable::init()
{
    // The running test's name serves as the connection name, which keeps the connections of
    // different tests apart.
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
}

void TestPatternTable::recordMove_data()
{
    // The target is the index the part has afterwards, counted in the finished list. Moving 0 onto
    // 2 takes it out of {0, 1, 2, 3}, leaving {1, 2, 3}, and puts it back at index 2: {1, 2, 0,
    // 3}.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<qint64>>("order");
    QTest::addColumn<int>("current");
    QTest::newRow("first onto third") << 0 << 2 << QList<qint64> {1, 2, 0, 3} << 2;
    QTest::newRow("last onto second") << 3 << 1 << QList<qint64> {0, 3, 1, 2} << 1;
    // A target of -1 stands for the end: {0, 2, 3} remains, 1 is appended and lands on index 3.
    QTest::newRow("below the last item") << 1 << -1 << QList<qint64> {0, 2, 3, 1} << 3;
    QTest::newRow("onto the last item") << 0 << 3 << QList<qint64> {1, 2, 3, 0} << 3;
    // A target beyond the last row is brought back to the end, so 9 gives the same place as 3
    // would.
    QTest::newRow("past the end") << 2 << 9 << QList<qint64> {0, 1, 3, 2} << 3;
    // A move onto its own place still has to return the row and leave it current, though the order
    // stays as it is.
    QTest::newRow("onto itself") << 2 << 2 << QList<qint64> {0, 1, 2, 3} << 2;
}

void TestPatternTable::recordMove()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<qint64>, order);
    QFETCH(int, current);

    TPatternTable table = TPatternTable::PatternInitial();
    // Insert(-1, ...) appends, so after the loop the part with id n sits in row n and the expected
    // orders can be read as the old row numbers.
    for (qint64 id = 0; id < 4; ++id)
        table.Insert(-1, Part(id));
    // The return value and CurrentRow() have to agree: the moved part is the current one after the
    // move, wherever it ends up.
    QCOMPARE(RecordMove(table, from, to), current);
    QCOMPARE(Order(table), order);
    QCOMPARE(table.CurrentRow(), current);

    // The model moves the same way and says so.
    TPatternTableModel model;
    // The tester checks the model's signals and structure as they change and reports a violation
    // as a test failure. It is attached while the model is still empty, so filling the table is
    // checked as well as the move.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TPatternTable start = TPatternTable::PatternInitial();
    for (qint64 id = 0; id < 4; ++id)
        start.Insert(-1, Part(id));
    model.SetTable(start);
    // MoveRow() takes the final index, as RecordMove() does. Qt's beginMoveRows() counts
    // differently: for a move down it wants the row after the target, so 0 to 2 is announced as 3,
    // and it refuses a move onto the same place. The tester notices an announcement that does not
    // match the result.
    QCOMPARE(model.MoveRow(from, to), current);
    QCOMPARE(Order(model.Table()), order);
}

void TestPatternTable::modelAnnouncesEveryChange()
{
    TPatternTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spies are connected before the first insertion and never cleared, so each count below is
    // a total since the start of the test.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.CurrentRow(), -1);
    // With -1 the row is appended; with an index it goes in front of the row now there. Inserting
    // 12 at 1 pushes 11 down, which gives {10, 12, 11}, and the new row becomes current.
    QCOMPARE(model.InsertRow(-1, Part(10)), 0);
    QCOMPARE(model.InsertRow(-1, Part(11)), 1);
    QCOMPARE(model.InsertRow(1, Part(12)), 1);
    QCOMPARE(Order(model.Table()), (QList<qint64> {10, 12, 11}));
    QCOMPARE(model.CurrentRow(), 1);
    QCOMPARE(inserted.count(), 3);

    // This is a copy, so changing it touches nothing in the model. SetRow() brings the change in
    // and is what makes the model emit dataChanged.
    TPatternRow row = model.Row(0);
    row.tName = QStringLiteral("名前");
    model.SetRow(0, row);
    // One in total, which also means that the three insertions before it were announced as
    // insertions only.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("名前"));

    // Deleting the last row makes the row before it current; the empty table has none.
    model.DeleteRow(2);
    QCOMPARE(model.CurrentRow(), 1);
    // From {10, 12} with row 1 current, deleting row 0 leaves {12}. The current row has to come
    // down to 0, since index 1 no longer exists.
    model.DeleteRow(0);
    QCOMPARE(model.CurrentRow(), 0);
    model.DeleteRow(0);
    QCOMPARE(model.CurrentRow(), -1);
    QCOMPARE(removed.count(), 3);
}

void TestPatternTable::newPartValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    // The fresh value depends on the type alone. Source name and date-time start empty, because
    // their text comes from elsewhere at the time of the rename; text and number start with
    // something visible in the sample line.
    QTest::newRow("source name") << 1 << QString();
    QTest::newRow("text") << 2 << QStringLiteral("サンプル");
    QTest::newRow("date-time: the time of the rename") << 3 << QString();
    QTest::newRow("number") << 4 << QStringLiteral("1");
}

void TestPatternTable::newPartValues()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    // The format "yyyy" is given for all four types to show that id, names and format are carried
    // over as they come, without being checked against the type.
    const TPatternRow part
        = PartFromTemplate(7, QStringLiteral("西暦年"), type, QStringLiteral("型"), QStringLiteral("yyyy"));
    QCOMPARE(part.Data, data);
    QCOMPARE(part.tId, 7);
    QCOMPARE(part.Type, type);
    QCOMPARE(part.tName, QStringLiteral("西暦年"));
    QCOMPARE(part.TypeName, QStringLiteral("型"));
    QCOMPARE(part.Format, QStringLiteral("yyyy"));
    // A vId of 0 with an empty name is the unlinked state; a new part starts in it whatever its
    // type.
    QCOMPARE(part.vId, 0);
    QCOMPARE(part.vName, QString());
}

void TestPatternTable::linkRule_data()
{
    // A link holds when both types are equal, with one addition: a counter (5) may also go on a
    // number part (4).
    QTest::addColumn<int>("variable");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("holds");
    QTest::newRow("text on text") << 2 << 2 << true;
    QTest::newRow("date-time on date-time") << 3 << 3 << true;
    QTest::newRow("number on number") << 4 << 4 << true;
    QTest::newRow("counter on number") << 5 << 4 << true;
    // Linking a counter turns the part's own type into 5, so this row is what allows changing from
    // one counter to another without unlinking first.
    QTest::newRow("counter on counter-linked part") << 5 << 5 << true;
    QTest::newRow("text on number") << 2 << 4 << false;
    QTest::newRow("date-time on number") << 3 << 4 << false;
    // The addition works in one direction only: 5 on 4 holds, 4 on 5 does not.
    QTest::newRow("number on counter-linked part") << 4 << 5 << false;
    QTest::newRow("anything on source name") << 2 << 1 << false;
}

void TestPatternTable::linkRule()
{
    QFETCH(int, variable);
    QFETCH(int, part);
    QFETCH(bool, holds);
    QCOMPARE(LinkRuleHolds(variable, part), holds);
}

void TestPatternTable::counterLinkedToNumberAndUnlinked()
{
    TPatternRow part
        = PartFromTemplate(4, QStringLiteral("数値2桁(00～99)"), 4, QStringLiteral("𝟭 数値"), QStringLiteral("%.2d"));
    // The link takes type, type name and value from the variable, so the part goes from 4 to 5 and
    // from "1" to "41". Template id and format stay the part's own, because they decide how the
    // value is written.
    QVERIFY(LinkVariable(part, 9, QStringLiteral("連番"), 5, QStringLiteral("𝟭 数値+1"), QStringLiteral("41")));
    QCOMPARE(part.vId, 9);
    QCOMPARE(part.vName, QStringLiteral("連番"));
    QCOMPARE(part.Type, 5);
    QCOMPARE(part.TypeName, QStringLiteral("𝟭 数値+1"));
    QCOMPARE(part.Data, QStringLiteral("41"));
    QCOMPARE(part.tId, 4);
    QCOMPARE(part.Format, QStringLiteral("%.2d"));

    // Unlinking clears id and name and turns a counter back into a number, 5 to 4, since the
    // counter type exists on a part only through its variable. The value last taken over, "41",
    // stays as the part's own.
    UnlinkVariable(part);
    QCOMPARE(part.vId, 0);
    QCOMPARE(part.vName, QString());
    QCOMPARE(part.Type, 4);
    QCOMPARE(part.TypeName, QStringLiteral("📈 数値"));
    QCOMPARE(part.Data, QStringLiteral("41"));

    // A text variable unlinked keeps its type and name of type.
    TPatternRow text
        = PartFromTemplate(2, QStringLiteral("文字列"), 2, QStringLiteral("𝗔 文字列"), QStringLiteral("%s"));
    QVERIFY(LinkVariable(text, 3, QStringLiteral("場所"), 2, QStringLiteral("𝗔 文字列"), QStringLiteral("京都")));
    UnlinkVariable(text);
    QCOMPARE(text.Type, 2);
    QCOMPARE(text.TypeName, QStringLiteral("𝗔 文字列"));
    QCOMPARE(text.Data, QStringLiteral("京都"));
}

void TestPatternTable::refusedLinkChangesNothing()
{
    TPatternRow number
        = PartFromTemplate(3, QStringLiteral("数値(可変長)"), 4, QStringLiteral("𝟭 数値"), QStringLiteral("%d"));
    // A refusal is told by the return value, not by an exception. The part has to be untouched in
    // full, down to the fresh value "1", because the caller goes on using it.
    QVERIFY(!LinkVariable(number, 2, QStringLiteral("場所"), 2, QStringLiteral("𝗔 文字列"), QStringLiteral("京都")));
    QCOMPARE(number.vId, 0);
    QCOMPARE(number.Type, 4);
    QCOMPARE(number.Data, QStringLiteral("1"));

    // After this link the part has type 5, so the number variable that follows is judged as 4 on 5
    // and refused. The first link has to survive with its id and value.
    QVERIFY(LinkVariable(number, 9, QStringLiteral("連番"), 5, QStringLiteral("𝟭 数値+1"), QStringLiteral("7")));
    QVERIFY(!LinkVariable(number, 8, QStringLiteral("固定"), 4, QStringLiteral("𝟭 数値"), QStringLiteral("3")));
    QCOMPARE(number.vId, 9);
    QCOMPARE(number.Data, QStringLiteral("7"));
}

void TestPatternTable::sampleLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sample");
    // The sample is the parts' text followed by the extension of the source name, dot included:
    // "a" and "7" make "a7", and a name that ends in a dot adds just that dot.
    QTest::newRow("initial source name") << QStringLiteral("元ファイル名.") << QStringLiteral("a7.");
    QTest::newRow("a.txt") << QStringLiteral("/home/u/a.txt") << QStringLiteral("a7.txt");
    // Only a dot in the last path component starts an extension. The one in the folder "u.d" does
    // not count, so nothing is added to "a7".
    QTest::newRow("folder without extension") << QStringLiteral("/home/u.d/photos") << QStringLiteral("a7");
    // A byte of the extension that is not UTF-8 (kept as U+DCE9) shows as a replacement mark.
    QTest::newRow("byte that is not UTF-8")
        << QStringLiteral("/home/u/caf.j") + QChar(0xDCE9) << QStringLiteral("a7.j\uFFFD");
}

void TestPatternTable::sampleLine()
{
    QFETCH(QString, source);
    QFETCH(QString, sample);
    // ComposePartialSample() takes the extension from the store's source name, so this has to be
    // set before the sample is composed.
    m_db->SourceFileName = source;
    TPatternTable table = TPatternTable::PatternInitial();
    table.Insert(-1, PartFromTemplate(2, QStringLiteral("文字列"), 2, QString(), QStringLiteral("%s")));
    // Row() gives access to the table's own row here, so the assignment replaces the fresh value
    // in place.
    table.Row(0).Data = QStringLiteral("a");
    table.Insert(-1, PartFromTemplate(3, QStringLiteral("数値(可変長)"), 4, QString(), QStringLiteral("%d")));
    table.Row(1).Data = QStringLiteral("7");
    QCOMPARE(ComposePartialSample(*m_db, table, QFontMetrics(QFont())).Text, sample);
}

void TestPatternTable::sampleMarkerFollowsCurrentPart()
{
    // The braces matter: with parentheses the line would declare a function named metrics.
    const QFontMetrics metrics {QFont()};
    TPatternTable table = TPatternTable::PatternInitial();
    QCOMPARE(ComposePartialSample(*m_db, table, metrics).MarkerWidth, 0);
    // The middle part is empty on purpose: it has a row but no width. Each insertion makes its
    // part current, so CurrentRow() in the loop addresses the part just added.
    for (const QString& text : {QStringLiteral("ab"), QString(), QStringLiteral("wxyz")}) {
        table.Insert(-1, PartFromTemplate(2, QString(), 2, QString(), QStringLiteral("%s")));
        table.Row(table.CurrentRow()).Data = text;
    }
    table.SetCurrentRow(2);
    // With row 2 current the marker starts after "ab" plus the empty part and is as wide as
    // "wxyz". The final dot is the extension of the source name, which this test leaves at its
    // start value, and it lies outside the marker.
    TPartialSample sample = ComposePartialSample(*m_db, table, metrics);
    QCOMPARE(sample.Text, QStringLiteral("abwxyz."));
    QCOMPARE(sample.MarkerLeft, metrics.horizontalAdvance(QStringLiteral("ab")));
    QCOMPARE(sample.MarkerWidth, metrics.horizontalAdvance(QStringLiteral("wxyz")));

    // A current part without text gives width 0, the same as an empty table, so the width alone
    // does not tell whether a part is current.
    table.SetCurrentRow(1);
    QCOMPARE(ComposePartialSample(*m_db, table, metrics).MarkerWidth, 0);
}

void TestPatternTable::damagedValueShowsItsReason()
{
    TPatternTable table = TPatternTable::PatternInitial();
    table.Insert(-1, PartFromTemplate(3, QString(), 4, QString(), QStringLiteral("%d")));
    table.Row(0).Data = QStringLiteral("abc");
    QString reason;
    // The expected message is taken from the conversion itself, so the test does not repeat its
    // wording. The check that follows guards against a conversion that succeeds, which would leave
    // the reason empty.
    try {
        m_db->StringFromType(4, QStringLiteral("%d"), QStringLiteral("abc"));
    } catch (const StoreError& error) {
        reason = error.Message;
    }
    QVERIFY(!reason.isEmpty());
    // Composing the sample does not let the exception out: the message stands where the part's
    // text would be, and the extension still follows it.
    QCOMPARE(ComposePartialSample(*m_db, table, QFontMetrics(QFont())).Text, reason + QStringLiteral("."));
}

void TestPatternTable::loadGivesEffectiveTypesAndValues()
{
    // On the fresh store this variable and the pattern after it both get id 1, which the inserted
    // parts refer to literally.
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '12')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('旅行')");
    // Stored out of order and with gaps: the load follows Sort.
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 30, 3, NULL, 1)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 10, 2, '京都', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 20, 6, NULL, 0)");

    // Sort 10, 20, 30 gives templates 2, 6, 3, whatever the order of insertion. The first part
    // becomes current after a load, while Insert() leaves the last inserted one current.
    const TPatternTable table = LoadPatternTable(m_db->Connection(), 1);
    QCOMPARE(table.RowCount(), 3);
    QCOMPARE(table.CurrentRow(), 0);
    const TPatternRow& text = table.Row(0);
    QCOMPARE(text.tId, 2);
    QCOMPARE(text.Type, 2);
    QCOMPARE(text.TypeName, QStringLiteral("𝗔 文字列"));
    QCOMPARE(text.tName, QStringLiteral("文字列"));
    QCOMPARE(text.Data, QStringLiteral("京都"));
    QCOMPARE(table.Row(1).Type, 3);
    QCOMPARE(table.Row(1).Format, QStringLiteral("yyyymmdd"));
    // A NULL value without a link arrives as an empty string, the same state a fresh date-time
    // part has.
    QCOMPARE(table.Row(1).Data, QString());
    // The stored value is NULL because the part is linked: type, type name and value "12" come
    // from the variable, while the template still gives the part's name.
    const TPatternRow& counter = table.Row(2);
    QCOMPARE(counter.vId, 1);
    QCOMPARE(counter.Type, 5);
    QCOMPARE(counter.TypeName, QStringLiteral("𝟭 数値+1"));
    QCOMPARE(counter.tName, QStringLiteral("数値(可変長)"));
    QCOMPARE(counter.vName, QStringLiteral("連番"));
    QCOMPARE(counter.Data, QStringLiteral("12"));
    QCOMPARE(LoadPatternName(m_db->Connection(), 1), QStringLiteral("旅行"));
    // An id without parts gives an empty table and no error.
    QCOMPARE(LoadPatternTable(m_db->Connection(), 2).RowCount(), 0);
}

void TestPatternTable::saveNumbersPartsAndStoresOwnValuesOnly()
{
    Exec(*m_db, "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('場所', 2, '京都')");
    TPatternTable table = TPatternTable::PatternInitial();
    table.Insert(-1, PartFromTemplate(1, QString(), 1, QString(), QStringLiteral("%s")));
    table.Insert(-1, PartFromTemplate(2, QString(), 2, QString(), QStringLiteral("%s")));
    table.Insert(-1, PartFromTemplate(2, QString(), 2, QString(), QStringLiteral("%s")));
    // The link puts the variable's value into the row, so the NULL expected for this part below
    // shows that the save leaves it out and does not merely find it empty.
    QVERIFY(LinkVariable(table.Row(2), 1, QStringLiteral("場所"), 2, QString(), QStringLiteral("京都")));
    table.Insert(-1, PartFromTemplate(4, QString(), 4, QString(), QStringLiteral("%.2d")));
    table.Insert(-1, PartFromTemplate(6, QString(), 3, QString(), QStringLiteral("yyyymmdd")));
    table.Row(4).Data = QStringLiteral("2024/07/12 9:05:00");

    // An id of -1 asks for a new pattern; the return value is the id it was given.
    const int rId = SavePatternTable(m_db->Connection(), -1, QStringLiteral("写真"), table);
    QCOMPARE(rId, 1);
    // Sort is numbered from 1 in row order. NULL is written for the empty source name and for the
    // linked part, whose value belongs to the variable; a copy here would go stale when the
    // variable changes.
    QCOMPARE(StoredParts(*m_db, rId),
             (QStringList {QStringLiteral("1 1 0 NULL"), QStringLiteral("2 2 0 サンプル"), QStringLiteral("3 2 1 NULL"),
                           QStringLiteral("4 4 0 1"), QStringLiteral("5 6 0 2024/07/12 9:05:00")}));
}

void TestPatternTable::saveReplacesPartsOfSavedPattern()
{
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('old')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('other')");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 5, 2, 'a', 0)");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 9, 2, 'b', 0)");
    // The second pattern is there to show that replacing the parts of one pattern is limited to
    // its own id.
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 2, 'keep', 0)");

    TPatternTable table = LoadPatternTable(m_db->Connection(), 1);
    // Loaded as a, b and moved to b, a. The appended number part goes to the end although row 0 is
    // current, since -1 does not depend on the current row.
    RecordMove(table, 1, 0);
    table.Insert(-1, PartFromTemplate(3, QString(), 4, QString(), QStringLiteral("%d")));
    QCOMPARE(SavePatternTable(m_db->Connection(), 1, QStringLiteral("new"), table), 1);

    // The old positions 5 and 9 are gone: the parts are numbered anew as 1, 2, 3, so gaps do not
    // survive a save.
    QCOMPARE(StoredParts(*m_db, 1),
             (QStringList {QStringLiteral("1 2 0 b"), QStringLiteral("2 2 0 a"), QStringLiteral("3 3 0 1")}));
    QCOMPARE(StoredParts(*m_db, 2), QStringList {QStringLiteral("1 2 0 keep")});
    QCOMPARE(LoadPatternName(m_db->Connection(), 1), QStringLiteral("new"));

    // Saved without parts, a pattern keeps its row and loses its parts.
    QCOMPARE(SavePatternTable(m_db->Connection(), 1, QStringLiteral("new"), TPatternTable::PatternInitial()), 1);
    QCOMPARE(StoredParts(*m_db, 1), QStringList());
}

void TestPatternTable::saveNewPatternListsLastWithEmptyName()
{
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('first')");
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('second')");
    // With positions 1 and 2, taking each from 3 swaps them, so the list order no longer follows
    // the ids. The new pattern has to come last by position in that case too.
    Exec(*m_db, "UPDATE RenamesTable SET Sort = 3 - Sort");
    const int rId = SavePatternTable(m_db->Connection(), -1, QString(), TPatternTable::PatternInitial());
    QCOMPARE(rId, 3);
    // The save worked on the bare connection, so the list in Renames is refreshed before it is
    // looked at.
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->Renames->rowCount(), 3);
    QCOMPARE(m_db->Renames->FieldValue(2, QStringLiteral("rId")).toInt(), 3);
    // Stored as empty text: the name column takes no NULL.
    QCOMPARE(m_db->Renames->FieldValue(2, QStringLiteral("Name")), QVariant(QStringLiteral("")));
}

void TestPatternTable::failedSaveLeavesStoreAsItWas()
{
    Exec(*m_db, "INSERT INTO RenamesTable (Name) VALUES ('old')");
    Exec(*m_db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 2, 'a', 0)");
    // The trigger comes after the setup insertion, which it would refuse too. In SQLite, ABORT
    // undoes only the failing statement and leaves the transaction open with its earlier changes,
    // so the old name and parts return only if the save itself rolls back.
    Exec(*m_db, "CREATE TEMP TRIGGER Refuse BEFORE INSERT ON PatternsTable BEGIN SELECT RAISE(ABORT, 'full'); END");
    TPatternTable table = TPatternTable::PatternInitial();
    table.Insert(-1, PartFromTemplate(2, QString(), 2, QString(), QStringLiteral("%s")));

    QVERIFY_THROWS_EXCEPTION(DatabaseError, SavePatternTable(m_db->Connection(), 1, QStringLiteral("new"), table));
    QCOMPARE(LoadPatternName(m_db->Connection(), 1), QStringLiteral("old"));
    QCOMPARE(StoredParts(*m_db, 1), QStringList {QStringLiteral("1 2 0 a")});

    // For a new pattern the row in RenamesTable must go as well, or a pattern without parts would
    // be left in the list; hence the count of 1.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, SavePatternTable(m_db->Connection(), -1, QStringLiteral("x"), table));
    QSqlQuery count(m_db->Connection());
    ExecOrThrow(count, QStringLiteral("SELECT COUNT(*) FROM RenamesTable"));
    count.next();
    QCOMPARE(count.value(0).toInt(), 1);

    // Nothing was left open: the next save goes through, and the rolled-back id is free again.
    Exec(*m_db, "DROP TRIGGER Refuse");
    // Pattern 1 is still the only one, so the new id is 2, not 3.
    QCOMPARE(SavePatternTable(m_db->Connection(), -1, QStringLiteral("x"), table), 2);
    QCOMPARE(StoredParts(*m_db, 2), QStringList {QStringLiteral("1 2 0 サンプル")});
}

// Font metrics need a GUI application object, which this macro sets up before the tests run. The
// .moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPatternTable)
#include "tst_patterntable.moc"
