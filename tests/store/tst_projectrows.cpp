// Loading puts rows in by groups; projects just under, at and over a group's size, and over
// two, come back whole, with their ids, sorts and values.
#include "UnitData.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString Dump(TDataBase& db)
{
    QSqlQuery query(db.Connection());
    if (!query.exec(
            QStringLiteral("SELECT 'R', rId, Sort, Name, NULL, NULL FROM RenamesTable UNION ALL "
                           "SELECT 'P', rId, Sort, tId, vId, quote(Data) FROM PatternsTable UNION ALL "
                           "SELECT 'V', vId, Sort, Name, Type, quote(Data) FROM VariablesTable ORDER BY 1, 2, 3")))
        return QStringLiteral("no dump");
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < 6; ++i)
            values << query.value(i).toString();
        rows << values.join(u'|');
    }
    return rows.join(u'\n');
}

} // namespace

class TestProjectRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyRowComesBack_data();
    void everyRowComesBack();
};

void TestProjectRows::everyRowComesBack_data()
{
    QTest::addColumn<int>("patterns");
    for (const int count : {1, 63, 64, 65, 129})
        QTest::addRow("%d", count) << count;
}

void TestProjectRows::everyRowComesBack()
{
    QFETCH(int, patterns);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.tvx"));
    TDataBase source(QStringLiteral("rows-source"));
    QSqlQuery query(source.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('v', 5, NULL)")));
    // Sorts run against the ids, so that order comes from Sort and not from insertion.
    for (int r = 1; r <= patterns; ++r) {
        QVERIFY(query.exec(
            QStringLiteral("INSERT INTO RenamesTable(Sort, Name) VALUES (%1, 'p%2')").arg(patterns - r).arg(r)));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                          "(%1, 2, 2, '_%1', 0), (%1, 1, NULL, NULL, 1)")
                               .arg(r)));
    }
    source.SaveToFile(path);

    TDataBase target(QStringLiteral("rows-target"));
    QVERIFY(target.LoadFromFile(path));
    QCOMPARE(target.Renames->rowCount(), patterns);
    // A missing type id is read as 0, as it always was.
    QVERIFY(query.exec(QStringLiteral("UPDATE PatternsTable SET tId = 0 WHERE tId IS NULL")));
    QCOMPARE(Dump(target), Dump(source));
}

QTEST_GUILESS_MAIN(TestProjectRows)
#include "tst_projectrows.moc"
