#include "FlatIndex.h"

#include <QStringList>
#include <QTest>

class TestFlatIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesOfOneHashStayApart();
    void growsAndKeepsEveryEntry();
};

namespace {

// Entries kept by the caller, found by their text.
struct TWords
{
    QStringList Words;
    TFlatIndex Index;

    void Add(const QString& word, size_t hash)
    {
        Index.Insert(hash, static_cast<quint32>(Words.size()));
        Words << word;
    }
    qint64 Find(const QString& word, size_t hash) const
    {
        return Index.Find(hash, [&](quint32 place) { return Words[place] == word; });
    }
    void Remove(const QString& word, size_t hash)
    {
        Index.Remove(hash, [&](quint32 place) { return Words[place] == word; });
    }
};

} // namespace

// Entries whose hashes agree, or that follow each other from one slot, are told apart by the
// entry itself; one taken out leaves the ones after it findable, and can be added again.
void TestFlatIndex::entriesOfOneHashStayApart()
{
    TWords words;
    words.Add(QStringLiteral("a"), 7);
    words.Add(QStringLiteral("b"), 7);
    words.Add(QStringLiteral("c"), 8);
    words.Add(QStringLiteral("d"), 7);
    QCOMPARE(words.Find(QStringLiteral("a"), 7), 0);
    QCOMPARE(words.Find(QStringLiteral("d"), 7), 3);
    QCOMPARE(words.Find(QStringLiteral("c"), 8), 2);
    QCOMPARE(words.Find(QStringLiteral("e"), 7), -1);
    QCOMPARE(words.Find(QStringLiteral("a"), 8), -1);

    words.Remove(QStringLiteral("b"), 7);
    words.Remove(QStringLiteral("x"), 7);
    QCOMPARE(words.Find(QStringLiteral("b"), 7), -1);
    QCOMPARE(words.Find(QStringLiteral("c"), 8), 2);
    QCOMPARE(words.Find(QStringLiteral("d"), 7), 3);
    words.Add(QStringLiteral("b"), 7);
    QCOMPARE(words.Find(QStringLiteral("b"), 7), 4);
    QCOMPARE(TFlatIndex().Find(7, [](quint32) { return true; }), -1);
}

// Growing past what was reserved, with removed entries among the rest, keeps every entry.
void TestFlatIndex::growsAndKeepsEveryEntry()
{
    TWords words;
    words.Index.Reserve(4);
    for (int i = 0; i < 1000; ++i)
        words.Add(QString::number(i), size_t(i) % 37 * 0x10001);
    for (int i = 0; i < 1000; i += 3)
        words.Remove(QString::number(i), size_t(i) % 37 * 0x10001);
    for (int i = 1000; i < 3000; ++i)
        words.Add(QString::number(i), size_t(i) % 37 * 0x10001);
    for (int i = 0; i < 3000; ++i) {
        const qint64 expected = i < 1000 && i % 3 == 0 ? -1 : i;
        QCOMPARE(words.Find(QString::number(i), size_t(i) % 37 * 0x10001), expected);
    }
}

QTEST_GUILESS_MAIN(TestFlatIndex)
#include "tst_flatindex.moc"
