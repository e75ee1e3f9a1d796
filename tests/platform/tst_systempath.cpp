/*
 * Checks how a path's raw bytes turn into QString text and back. A byte that is not part of valid
 * UTF-8 becomes the lone low surrogate 0xDC00 plus the byte, so the text can give the same byte
 * back, while the display form shows U+FFFD in its place. The table functions supply bytes with
 * the text expected for them, and their namesakes run the conversions on one row at a time. File
 * URLs take the same route: they become text first, then bytes, and only the bytes are compared.
 * The tests share no state, so their order does not matter.
 */
#include "SystemPath.h"

#include <QTest>
#include <QUrl>

namespace {

QString Units(std::initializer_list<char16_t> units)
{
    QString text;
    for (const char16_t unit : units)
        text += QChar(unit);
    return text;
}

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills a table, and its namesake
// then runs once per row.
class TestSystemPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decoding_data();
    void decoding();
    void everyHighByteRoundTrips();
    void textWithoutBytesOfItsOwn();
    void fileUrls_data();
    void fileUrls();
};

void TestSystemPath::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString name = QStringLiteral("写真\U0001F600.jpg");
    QTest::newRow("UTF-8 up to 4 bytes") << name.toUtf8() << name << name;
    // 0xE9 would open a three-byte sequence, but the period after it is no continuation byte. Only
    // 0xE9 is escaped (0xDC00 + 0xE9 = 0xDCE9) and the period stays.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.jpg") << Units({'c', 'a', 'f', 0xDCE9, '.', 'j', 'p', 'g'})
                                  << QStringLiteral("caf\uFFFD.jpg");
    // Shift_JIS "テスト": each lead byte is a lone continuation byte in UTF-8.
    QTest::newRow("Shift_JIS") << QByteArray("\x83\x65\x83\x58\x83\x67")
                               << Units({0xDC83, 'e', 0xDC83, 'X', 0xDC83, 'g'})
                               << QStringLiteral("\uFFFD"
                                                 "e\uFFFD"
                                                 "X\uFFFD"
                                                 "g");
    // Shift_JIS "写真": its middle bytes happen to be valid UTF-8 (U+0290) and stay a character.
    QTest::newRow("Shift_JIS partly valid")
        << QByteArray("\x8e\xca\x90\x5e") << Units({0xDC8E, 0x0290, '^'}) << QStringLiteral("\uFFFD\u0290^");
    // F0 9F 98 lacks its fourth byte. The three bytes get an escape apiece, not one for the group,
    // since one unit could not give back three bytes.
    QTest::newRow("truncated at the end")
        << QByteArray("a\xf0\x9f\x98") << Units({'a', 0xDCF0, 0xDC9F, 0xDC98}) << QStringLiteral("a\uFFFD\uFFFD\uFFFD");
    QTest::newRow("truncated before ASCII")
        << QByteArray("\xe3\x81z") << Units({0xDCE3, 0xDC81, 'z'}) << QStringLiteral("\uFFFD\uFFFDz");
    // Decoded loosely, C0 AF would be U+002F, a slash: the name would gain a separator and be
    // written back as one byte instead of two. The longer forms below spell the same slash.
    QTest::newRow("overlong 2 bytes") << QByteArray("\xc0\xaf") << Units({0xDCC0, 0xDCAF})
                                      << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("overlong 3 bytes") << QByteArray("\xe0\x80\xaf") << Units({0xDCE0, 0xDC80, 0xDCAF})
                                      << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    QTest::newRow("overlong 4 bytes") << QByteArray("\xf0\x80\x80\xaf") << Units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})
                                      << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // Were ED A0 80 taken as U+D800, it could pair with an escaped byte after it.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80\xe9") << Units({0xDCED, 0xDCA0, 0xDC80, 0xDCE9})
                                       << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})
                                     << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
    QTest::newRow("lone continuation and FF")
        << QByteArray("\x80/\xff") << Units({0xDC80, '/', 0xDCFF}) << QStringLiteral("\uFFFD/\uFFFD");
    // ASCII is narrowed four units at a time: every length around two words, and what is not
    // ASCII after whole words of it.
    const QByteArray ascii("/\x7f_b/c.jpg");
    // The sample has 10 bytes, so this makes 11 rows, from the empty path to two whole words plus
    // two bytes. It includes 0x7F, the highest ASCII value.
    for (int length = 0; length <= ascii.size(); ++length) {
        const QString text = QString::fromLatin1(ascii.left(length));
        QTest::newRow(qPrintable(QStringLiteral("ASCII of %1").arg(length))) << ascii.left(length) << text << text;
    }
    QTest::newRow("Latin-1 after two words")
        << QByteArray("abcdefgh\xe9") << QStringLiteral("abcdefgh") + QChar(0xDCE9) << QStringLiteral("abcdefgh\uFFFD");
    QTest::newRow("UTF-8 after a word") << QByteArray("abcd\xe5\x86\x99") << QStringLiteral("abcd\u5199")
                                        << QStringLiteral("abcd\u5199");
}

void TestSystemPath::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Both directions are compared with the table, so two errors that cancel out in a round trip
    // still show.
    QCOMPARE(SystemPath::FromNative(bytes), text);
    QCOMPARE(SystemPath::ToNative(text), bytes);
    QCOMPARE(SystemPath::ForDisplay(text), shown);
}

void TestSystemPath::everyHighByteRoundTrips()
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        // The byte stands between ASCII and a valid three-byte character. E3 is not a continuation
        // byte, so no value of the loop can join with it, and U+3042 must come out whole.
        const QByteArray bytes = QByteArray("x") + char(byte) + QByteArray("\xe3\x81\x82");
        const QString text = SystemPath::FromNative(bytes);
        QCOMPARE(text, QStringLiteral("x") + QChar(char16_t(0xDC00 + byte)) + QStringLiteral("\u3042"));
        QCOMPARE(SystemPath::ToNative(text), bytes);
    }
}

// Text typed or loaded, never decoded from bytes, may hold a lone surrogate outside the escapes.
void TestSystemPath::textWithoutBytesOfItsOwn()
{
    // 0xDC41 lies below 0xDC80, so it is not an escape for 0x41. Both lone surrogates become EF BF
    // BD, the UTF-8 form of U+FFFD. The literal is split because the letter b would otherwise be
    // read as another hex digit of \xbd.
    QCOMPARE(SystemPath::ToNative(Units({'a', 0xD800, 'b', 0xDC41})),
             QByteArray("a\xef\xbf\xbd"
                        "b\xef\xbf\xbd"));
    QCOMPARE(SystemPath::ForDisplay(Units({0xD800, 'b'})),
             QStringLiteral("\uFFFD"
                            "b"));
}

void TestSystemPath::fileUrls_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("path");

#ifdef Q_OS_WIN
    // A dropped file names its drive or its share, in Windows' own form.
    QTest::newRow("drive") << QByteArray("file:///C:/%E5%86%99%E7%9C%9F/a%20b.jpg")
                           << QString::fromUtf8("C:\\写真\\a b.jpg").toUtf8();
    QTest::newRow("share") << QByteArray("file://server/share/%E5%86%99.jpg")
                           << QString::fromUtf8("\\\\server\\share\\写.jpg").toUtf8();
#else
    QTest::newRow("UTF-8") << QByteArray("file:///home/%E5%86%99%E7%9C%9F/a%20b.jpg")
                           << QString::fromUtf8("/home/写真/a b.jpg").toUtf8();
    QTest::newRow("Latin-1 byte") << QByteArray("file:///tmp/caf%E9.jpg") << QByteArray("/tmp/caf\xe9.jpg");
    // The second bytes 65, 58 and 67 are the ASCII letters e, X and g, so the URL carries them
    // unencoded between the %83 bytes.
    QTest::newRow("Shift_JIS folder") << QByteArray("file:///tmp/%83e%83X%83g/x.jpg")
                                      << QByteArray("/tmp/\x83\x65\x83\x58\x83\x67/x.jpg");
    // %25 is decoded once, and the percent sign it yields does not start a new sequence.
    QTest::newRow("escaped percent sign") << QByteArray("file:///tmp/100%25.jpg") << QByteArray("/tmp/100%.jpg");
    QTest::newRow("host") << QByteArray("file://server/share/%E9") << QByteArray("//server/share/\xe9");
#endif
    // Another scheme gives an empty path, even though the URL has a path part of its own.
    QTest::newRow("not a file") << QByteArray("https://example.com/a.jpg") << QByteArray();
}

void TestSystemPath::fileUrls()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, path);
    QCOMPARE(SystemPath::ToNative(SystemPath::FromLocalFileUrl(QUrl::fromEncoded(url))), path);
}

QTEST_GUILESS_MAIN(TestSystemPath)
#include "tst_systempath.moc"
