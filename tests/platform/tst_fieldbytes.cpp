#include "FieldBytes.h"

#include <QTest>

class TestFieldBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapedBytesAnywhere_data();
    void escapedBytesAnywhere();
};

void TestFieldBytes::escapedBytesAnywhere_data()
{
    QTest::addColumn<char>("byte");
    QTest::addColumn<bool>("plain");

    QTest::newRow("backslash") << '\\' << false;
    QTest::newRow("tab") << '\t' << false;
    QTest::newRow("CR") << '\r' << false;
    QTest::newRow("LF") << '\n' << false;
    // Near the escaped ones, or a byte of a name that is not UTF-8: kept as they are.
    QTest::newRow("other control character") << '\x0B' << true;
    QTest::newRow("shift out") << '\x0E' << true;
    QTest::newRow("bracket after backslash") << ']' << true;
    QTest::newRow("byte above ASCII") << '\xDC' << true;
}

// Eight bytes are asked at a time: the byte is met at every place of a word, and after it.
void TestFieldBytes::escapedBytesAnywhere()
{
    QFETCH(char, byte);
    QFETCH(bool, plain);
    const QByteArray path("/home/u/photos/IMG_0001.jpg");
    for (qsizetype place = 0; place <= path.size(); ++place) {
        QByteArray bytes = path;
        bytes.insert(place, byte);
        QVERIFY2(FieldBytes::ArePlain(bytes) == plain, qPrintable(QStringLiteral("at %1").arg(place)));
    }
    QVERIFY(FieldBytes::ArePlain(path));
    QVERIFY(FieldBytes::ArePlain(QByteArray()));
}

QTEST_GUILESS_MAIN(TestFieldBytes)
#include "tst_fieldbytes.moc"
