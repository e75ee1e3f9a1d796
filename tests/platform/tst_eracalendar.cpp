/*
 * Checks the Japanese era name and the year within the era that EraCalendar gives for a date. A
 * first look at one modern date decides whether the system knows the eras; if it does, a table of
 * dates on both sides of each change of era is compared with the answers.
 */
#include "EraCalendar.h"

#include <QTest>

class TestEraCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boundaries_data();
    void boundaries();
};

// A skip in initTestCase() skips every test of the class.
void TestEraCalendar::initTestCase()
{
    // Wine's calendar service answers the Gregorian era for the Japanese calendar; the eras
    // can only be checked on a real Windows.
    if (EraCalendar::EraName(QDate(2026, 1, 1)).contains(QStringLiteral("西暦")))
        QSKIP("this system's Japanese calendar has no imperial eras (answers 西暦): wine, not Windows");
}

void TestEraCalendar::boundaries_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("year");

    // Before the first era both answers are empty.
    QTest::newRow("before meiji") << QDate(1868, 9, 7) << ""
                                  << "";
    QTest::newRow("long before meiji") << QDate(1700, 1, 1) << ""
                                       << "";
    QTest::newRow("meiji 1") << QDate(1868, 9, 8) << "明治"
                             << "1";
    // The era's first year counts as 1: 1912 - 1868 + 1 = 45. The next day starts a new era at 1.
    QTest::newRow("last meiji day") << QDate(1912, 7, 29) << "明治"
                                    << "45";
    QTest::newRow("taisho 1") << QDate(1912, 7, 30) << "大正"
                              << "1";
    QTest::newRow("showa 1") << QDate(1926, 12, 25) << "昭和"
                             << "1";
    QTest::newRow("last showa day") << QDate(1989, 1, 7) << "昭和"
                                    << "64";
    QTest::newRow("heisei 1") << QDate(1989, 1, 8) << "平成"
                              << "1";
    QTest::newRow("last heisei day") << QDate(2019, 4, 30) << "平成"
                                     << "31";
    QTest::newRow("reiwa 1") << QDate(2019, 5, 1) << "令和"
                             << "1";
    QTest::newRow("reiwa 8") << QDate(2026, 12, 15) << "令和"
                             << "8";
    // 2028 - 2019 + 1 = 10.
    QTest::newRow("reiwa 10 keeps both digits") << QDate(2028, 1, 1) << "令和"
                                                << "10";
}

void TestEraCalendar::boundaries()
{
    QFETCH(QDate, date);
    // QTEST compares with the row's column of that name.
    QTEST(EraCalendar::EraName(date), "era");
    QTEST(EraCalendar::EraYear(date), "year");
}

QTEST_GUILESS_MAIN(TestEraCalendar)
#include "tst_eracalendar.moc"
