/*
 * Checks how names are composed from patterns kept in a database, along with the number and date
 * formatting and the text parsing that this rests on. Each test gets a fixed clock and its own
 * TDataBase from init, and the pattern tests fill it through AddPattern and plain SQL.
 * GetPatternSample shows a name without changing anything, whereas GetPattern also stores the next
 * value of the counters it used. The database keeps its run time until RefreshTarvolinDB is
 * called, so a change of the clock alone has no effect on names.
 */
#include "Clock.h"
#include "EraCalendar.h"
#include "FormatText.h"
#include "StoreErrors.h"
#include "UnitData.h"
#include "ValueText.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// The hour, minute and second are single digits, so lost zero padding shows up: hhnnss must give
// 090507.
const QDateTime FixedNow(QDate(2026, 12, 15), QTime(9, 5, 7));

// QFAIL records the failure with the SQL as its message, but it leaves this helper and not the
// test that called it.
void Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        QFAIL(qPrintable(sql));
}

// A missing row gives an empty string, because value() on a query without a current record returns
// an invalid QVariant. A comparison with the expected number then fails.
QString VariableData(const QSqlDatabase& database, int vId)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = %1").arg(vId));
    query.next();
    return query.value(0).toString();
}

} // namespace

class TestComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init and cleanup around each test function, and around each row of a data-driven
    // one, so no rows or counters carry over.
    void init();
    void cleanup();

    void numberFormats_data();
    void numberFormats();
    void readInteger_data();
    void readInteger();
    void dateTimeFormats_data();
    void dateTimeFormats();
    void dateTimeText_data();
    void dateTimeText();
    void refusedDateTimeText();
    void stringFromType_data();
    void stringFromType();
    void formatThatDoesNotFit();

    void sampleOfSourceNameAndText();
    void sampleFollowsSourceAndRunTime();
    void counterShownThenAdvanced();
    void counterLinkedTwiceAdvancesOnce();
    void counterWraps();
    void failedCompositionAdvancesNothing();

private:
    void AddPattern(int rId, const QList<QStringList>& parts);

    std::unique_ptr<TDataBase> m_db;
};

void TestComposition::init()
{
    // The clock has to be fixed before the database exists, since the database holds on to its run
    // time and does not follow later clock changes by itself.
    Clock::SetNowForTesting([] { return FixedNow; });
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
}

void TestComposition::cleanup()
{
    // The database goes first, while the fixed clock is still in place; then the clock override is
    // replaced by an empty function so that it does not outlive the test.
    m_db.reset();
    Clock::SetNowForTesting({});
}

// Each part: tId, Data ("NULL" for none), vId.
void TestComposition::AddPattern(int rId, const QList<QStringList>& parts)
{
    const QSqlDatabase db = m_db->Connection();
    Exec(db, QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (%1, 'p')").arg(rId));
    int sort = 0;
    for (const QStringList& part : parts) {
        // The word NULL becomes an SQL NULL, while an empty string is stored as ''. Other data
        // goes between the quotes as it stands, so a part must not contain a single quote.
        const QString data = part[1] == u"NULL" ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(part[1]);
        // Sort counts up from 1 in list order, which fixes the order of the parts in the composed
        // name. The last three values go in through one arg call, so a percent sign with a digit
        // in the data is not taken for a placeholder.
        Exec(db,
             QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (%1, %2, %3, %4, %5)")
                 .arg(rId)
                 .arg(++sort)
                 .arg(part[0], data, part[2]));
    }
}

void TestComposition::numberFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("d 5") << "%d" << 5 << "5";
    QTest::newRow("d -5") << "%d" << -5 << "-5";
    QTest::newRow(".2d 5") << "%.2d" << 5 << "05";
    // The precision is a minimum number of digits and the sign does not count towards it: -5
    // becomes -05, and 123 is not cut.
    QTest::newRow(".2d -5") << "%.2d" << -5 << "-05";
    QTest::newRow(".2d 123") << "%.2d" << 123 << "123";
    QTest::newRow(".3d 5") << "%.3d" << 5 << "005";
    QTest::newRow(".3d -7") << "%.3d" << -7 << "-007";
    QTest::newRow(".1x 5") << "%.1x" << 5 << "5";
    QTest::newRow(".1x 255") << "%.1x" << 255 << "FF";
    // Hexadecimal output takes the 32 bits as unsigned, so -1 becomes FFFFFFFF.
    QTest::newRow(".1x -1") << "%.1x" << -1 << "FFFFFFFF";
    QTest::newRow(".2x 5") << "%.2x" << 5 << "05";
    QTest::newRow(".2x 10") << "%.2x" << 10 << "0A";
    QTest::newRow(".2x 300") << "%.2x" << 300 << "12C";
    QTest::newRow(".3x 255") << "%.3x" << 255 << "0FF";
    // Written as a subtraction because 2147483648 does not fit an int, and the cell must have the
    // column's type, int.
    QTest::newRow("d min") << "%d" << int(-2147483647 - 1) << "-2147483648";
    QTest::newRow("literal text around") << "No.%.3d!" << 42 << "No.042!";
    QTest::newRow("percent sign") << "%d%%" << 50 << "50%";
    QTest::newRow("no specifier") << "" << 7 << "";
    QTest::newRow("width") << "%5d" << 42 << "   42";
    QTest::newRow("left in width") << "[%-5d]" << 42 << "[42   ]";
    // Precision applies before width: -7 becomes -007, four characters, and two blanks then fill
    // it up to six.
    QTest::newRow("width, digits, sign") << "%6.3d" << -7 << "  -007";
    QTest::newRow("width below the digits") << "%2d" << 12345 << "12345";
    QTest::newRow("u of -1") << "%u" << -1 << "4294967295";
    QTest::newRow("X min") << "%X" << int(-2147483647 - 1) << "80000000";
    // The first two percent signs give one literal percent sign, and the third starts the %d.
    QTest::newRow("percent before") << "%%%d" << 5 << "%5";
}

void TestComposition::numberFormats()
{
    QFETCH(QString, format);
    QFETCH(int, value);
    QTEST(FormatText::FormatNumber(format, value), "expected");
}

void TestComposition::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("leading blanks") << "   42" << true << 42;
    QTest::newRow("plus") << "+42" << true << 42;
    QTest::newRow("minus") << "-42" << true << -42;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "xff" << true << 255;
    QTest::newRow("0X hex") << "0X10" << true << 16;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    // Hexadecimal input may use all 32 bits, so eight F digits read as -1. A ninth digit, as in
    // $100000000, is refused, and decimal input has to stay within the signed range.
    QTest::newRow("all bits hex") << "$FFFFFFFF" << true << -1;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << "  " << false << 0;
    // Blanks are accepted in front of the number but not behind it.
    QTest::newRow("trailing blank") << "42 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("too small") << "-2147483649" << false << 0;
    QTest::newRow("hex too large") << "$100000000" << false << 0;
    QTest::newRow("dollar only") << "$" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // This character counts as a digit in Unicode, so a test with QChar::isDigit would let it
    // through; only ASCII digits are valid.
    QTest::newRow("full-width digit") << "１" << false << 0;
}

void TestComposition::readInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    try {
        const qint32 value = ValueText::ReadInteger(text);
        // Reached only when the text was read, so a row that expects a refusal fails here.
        QVERIFY(valid);
        QTEST(value, "value");
    } catch (const ConversionError& error) {
        QVERIFY(!valid);
        // The message must quote the input unchanged, including its blanks.
        QCOMPARE(error.Message, QStringLiteral("'%1' は Integer 型の値として有効な整数値ではありません").arg(text));
    }
}

void TestComposition::dateTimeFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // 2019-05-01 09:05:07, the first day of Reiwa.
    QTest::newRow("yyyymmdd") << "yyyymmdd"
                              << "20190501";
    QTest::newRow("yyyy") << "yyyy"
                          << "2019";
    QTest::newRow("yy") << "yy"
                        << "19";
    QTest::newRow("mm") << "mm"
                        << "05";
    QTest::newRow("dd") << "dd"
                        << "01";
    QTest::newRow("hh") << "hh"
                        << "09";
    QTest::newRow("nn") << "nn"
                        << "05";
    QTest::newRow("ss") << "ss"
                        << "07";
    QTest::newRow("m") << "m"
                       << "5";
    QTest::newRow("d") << "d"
                       << "1";
    QTest::newRow("h") << "h"
                       << "9";
    QTest::newRow("n") << "n"
                       << "5";
    QTest::newRow("s") << "s"
                       << "7";
    // The era name and the year within the era: 2019-05-01 is in year 1 of Reiwa.
    QTest::newRow("gg") << "gg"
                        << "令和";
    QTest::newRow("E") << "E"
                       << "1";
    QTest::newRow("literals kept") << "yyyy-mm-dd_hh.nn"
                                   << "2019-05-01_09.05";
    // Either kind of quote protects literal text, and the quotes themselves are dropped.
    QTest::newRow("quoted letters") << "yyyy\"年\"m'月'd\"日\""
                                    << "2019年5月1日";
    // An open quote runs to the end of the format, so mm stays as letters instead of becoming 05.
    QTest::newRow("quote left open") << "yy'mm"
                                     << "19mm";
    // A run of the same letter in mixed case is one field, and five y's still give the four-digit
    // year once: 19, 05, 01, then 2019.
    QTest::newRow("any case, one field a run") << "YYmMDd-yyyyy"
                                               << "190501-2019";
}

void TestComposition::dateTimeFormats()
{
    QFETCH(QString, format);
    // Wine's calendar service answers the Gregorian era for the Japanese calendar.
    if ((format == u"gg" || format == u"E") && EraCalendar::EraName(QDate(2019, 5, 1)).contains(u"西暦"))
        QSKIP("this system's Japanese calendar has no imperial eras (answers 西暦): wine, not Windows");
    QTEST(FormatText::FormatDateTime(format, QDateTime(QDate(2019, 5, 1), QTime(9, 5, 7))), "expected");
}

void TestComposition::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("evening") << QDateTime(QDate(2024, 7, 12), QTime(22, 59, 0)) << "2024/07/12 22:59:00";
    QTest::newRow("morning") << QDateTime(QDate(2024, 7, 12), QTime(9, 5, 0)) << "2024/07/12 9:05:00";
    // Midnight is written without a time, and the date alone must read back as 00:00:00. One
    // second later the time appears, with an hour of one digit.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 7, 12), QTime(0, 0, 0)) << "2024/07/12";
    QTest::newRow("one second past") << QDateTime(QDate(2024, 1, 2), QTime(0, 0, 1)) << "2024/01/02 0:00:01";
}

void TestComposition::dateTimeText()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(ValueText::WriteDateTime(value), text);
    QCOMPARE(ValueText::ReadDateTime(text), value);
    // Short forms the user may have typed elsewhere read as well.
    QCOMPARE(ValueText::ReadDateTime(QStringLiteral("2024/7/2 9:5")), QDateTime(QDate(2024, 7, 2), QTime(9, 5)));
    QCOMPARE(ValueText::ReadDateTime(QStringLiteral("2024-07-12T22:59:00")),
             QDateTime(QDate(2024, 7, 12), QTime(22, 59)));
}

void TestComposition::refusedDateTimeText()
{
    // Covers a month and a day out of range, hour 24, plain words, the day-first order and an hour
    // without minutes.
    for (const QString& text :
         {QStringLiteral("2024/13/01"), QStringLiteral("2024/02/30"), QStringLiteral("2024/07/12 24:00:00"),
          QStringLiteral("yesterday"), QStringLiteral("12/07/2024"), QStringLiteral("2024/07/12 9")}) {
        try {
            ValueText::ReadDateTime(text);
            QFAIL(qPrintable(text));
        } catch (const ConversionError& error) {
            QCOMPARE(error.Message, QStringLiteral("'%1' は日付または時刻ではありません").arg(text));
        }
    }
}

void TestComposition::stringFromType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    // Type 1 ignores both format and data and takes the source file's name without its directory
    // and last extension: report.final.txt gives report.final.
    QTest::newRow("source name ignores the rest") << 1 << "%d"
                                                  << "x"
                                                  << "report.final";
    QTest::newRow("text") << 2 << "%s"
                          << "Ab 1"
                          << "Ab 1";
    QTest::newRow("empty text") << 2 << "%s"
                                << ""
                                << "";
    QTest::newRow("date from data") << 3 << "yyyymmdd"
                                    << "2024/07/12 22:59:00"
                                    << "20240712";
    // Empty data stands for the run time, here the fixed 09:05:07.
    QTest::newRow("date from run time") << 3 << "hhnnss"
                                        << ""
                                        << "090507";
    QTest::newRow("number") << 4 << "%.3d"
                            << "7"
                            << "007";
    QTest::newRow("counter") << 5 << "%.2x"
                             << "255"
                             << "FF";
    QTest::newRow("unknown type keeps data") << 0 << "%d"
                                             << "raw"
                                             << "raw";
}

void TestComposition::stringFromType()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, data);
    m_db->SourceFileName = QStringLiteral("/home/u/report.final.txt");
    QTEST(m_db->StringFromType(type, format, data), "expected");
}

void TestComposition::formatThatDoesNotFit()
{
    const QString message = QStringLiteral("書式文字列 '%1' は正しくないか引数の型と一致しません");
    const struct
    {
        int type;
        const char* format;
        const char* data;
    } cases[] = {{2, "%d", "text"}, {4, "%s", "5"}, {4, "%d%d", "5"}, {4, "%", "5"}, {2, "%q", "x"}};
    for (const auto& c : cases) {
        try {
            m_db->StringFromType(c.type, QString::fromLatin1(c.format), QString::fromLatin1(c.data));
            QFAIL(c.format);
        } catch (const ConversionError& error) {
            QCOMPARE(error.Message, message.arg(QString::fromLatin1(c.format)));
        }
    }
}

void TestComposition::sampleOfSourceNameAndText()
{
    AddPattern(1, {{"1", "NULL", "0"}, {"2", "A", "0"}});
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("元ファイル名A."));
    AddPattern(2, {});
    QCOMPARE(m_db->GetPatternSample(2), QStringLiteral("."));
}

void TestComposition::sampleFollowsSourceAndRunTime()
{
    AddPattern(1, {{"1", "NULL", "0"}, {"2", "_", "0"}, {"11", "", "0"}, {"12", "NULL", "0"}});
    // The dot in the directory name must not be taken for the start of an extension; a source
    // without one gives a name with no trailing dot.
    m_db->SourceFileName = QStringLiteral("/home/u/data.set/notes");
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("notes_0905"));
    // The source's extension is split off and put back after the composed parts: data, then _0905,
    // then .set.
    m_db->SourceFileName = QStringLiteral("/home/u/data.set");
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("data_0905.set"));

    Clock::SetNowForTesting([] { return QDateTime(QDate(2026, 12, 15), QTime(23, 41, 0)); });
    // The clock has moved to 23:41, but the name keeps 0905 until the refresh below.
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("data_0905.set"));
    m_db->RefreshTarvolinDB();
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("data_2341.set"));
}

void TestComposition::counterShownThenAdvanced()
{
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '7')");
    AddPattern(1, {{"2", "No", "0"}, {"4", "NULL", "1"}});
    // Repeated samples must neither advance the counter nor mark the database as modified.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("No07."));
    QCOMPARE(m_db->Modified, false);
    // GetPattern returns the current value and stores the following one: the name has 07, and the
    // variable then holds 8.
    QCOMPARE(m_db->GetPattern(1), QStringLiteral("No07."));
    QCOMPARE(VariableData(db, 1), QStringLiteral("8"));
    QCOMPARE(m_db->Modified, true);
    QCOMPARE(m_db->GetPatternSample(1), QStringLiteral("No08."));
}

void TestComposition::counterLinkedTwiceAdvancesOnce()
{
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '7')");
    // Two parts share variable 1 with different formats. Both must show 7, as 7 and 007, and the
    // variable moves on by one to 8, not to 9.
    AddPattern(1, {{"3", "NULL", "1"}, {"2", "-", "0"}, {"5", "NULL", "1"}});
    QCOMPARE(m_db->GetPattern(1), QStringLiteral("7-007."));
    QCOMPARE(VariableData(db, 1), QStringLiteral("8"));
}

void TestComposition::counterWraps()
{
    const QSqlDatabase db = m_db->Connection();
    // Starts at the largest 32-bit integer: the next value wraps to the smallest, -2147483648, and
    // counting goes on upwards from there to -2147483647.
    Exec(db, "INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '2147483647')");
    AddPattern(1, {{"3", "NULL", "1"}});
    QCOMPARE(m_db->GetPattern(1), QStringLiteral("2147483647."));
    QCOMPARE(VariableData(db, 1), QStringLiteral("-2147483648"));
    QCOMPARE(m_db->GetPattern(1), QStringLiteral("-2147483648."));
    QCOMPARE(VariableData(db, 1), QStringLiteral("-2147483647"));
}

void TestComposition::failedCompositionAdvancesNothing()
{
    const QSqlDatabase db = m_db->Connection();
    Exec(db, "INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '7')");
    // In both patterns the counter comes before the part that fails, an empty number here and an
    // unreadable date in the next. Advancing counters part by part would therefore leave 8 behind;
    // they may move only once the whole name is composed.
    AddPattern(1, {{"3", "NULL", "1"}, {"4", "", "0"}});
    AddPattern(2, {{"3", "NULL", "1"}, {"6", "not a date", "0"}});
    for (int rId : {1, 2}) {
        QVERIFY_THROWS_EXCEPTION(ConversionError, m_db->GetPattern(rId));
        QCOMPARE(VariableData(db, 1), QStringLiteral("7"));
        QCOMPARE(m_db->Modified, false);
    }
    // The standing query was closed on the way out and composes again.
    AddPattern(3, {{"3", "NULL", "1"}});
    QCOMPARE(m_db->GetPatternSample(3), QStringLiteral("7."));
}

QTEST_GUILESS_MAIN(TestComposition)
#include "tst_composition.moc"
