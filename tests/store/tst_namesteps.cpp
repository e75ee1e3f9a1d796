// Steps on an item's own name: what each gives, how they are kept in a part's value, how they
// fail, and the extension option, through the store's composition.
#include "ExtensionOption.h"
#include "NameStepApply.h"
#include "NameSteps.h"
#include "PatternComposer.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Builds a plain-text step by default: case counts, and each match is replaced, not just the
// first. The fields of the other kinds keep the defaults of TNameStep, so steps built here compare
// equal to steps read back from text.
TNameStep Replace(const QString& find, const QString& replacement, bool regex = false, bool ignoreCase = false,
                  bool firstOnly = false)
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Replace;
    step.Find = find;
    step.Replacement = replacement;
    step.Regex = regex;
    step.IgnoreCase = ignoreCase;
    step.FirstOnly = firstOnly;
    return step;
}

TNameStep Characters(TNameStep::TCharacters characters)
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Characters;
    step.Characters = characters;
    return step;
}

// The kind alone is enough, since NFC is the one form the stored text names; damagedSteps shows
// that NFD is refused.
TNameStep Nfc()
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Normalize;
    return step;
}

// Position counts from 1, in characters as a person sees them. With fromEnd the position is
// counted from the last character and the kept run ends there, reaching back towards the start: on
// "abcde", position 2 and count 3 keep "bcd".
TNameStep Keep(int position, int count, bool fromEnd = false)
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Cut;
    step.Cut = TNameStep::TCut::Keep;
    step.Position = position;
    step.Count = count;
    step.FromEnd = fromEnd;
    return step;
}

// A removal starts at one end of the name, so there is no position to set, and its stored line has
// one field fewer than that of a kept run.
TNameStep Remove(int count, bool fromEnd)
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Cut;
    step.Cut = TNameStep::TCut::Remove;
    step.Count = count;
    step.FromEnd = fromEnd;
    return step;
}

using C = TNameStep::TCharacters;

// A family (one emoji of five code points), a flag, a kana with its mark joined, one with the
// mark apart, and a letter: five characters as a person sees them.
const QString Mixed = QString::fromUtf8("👨‍👩‍👧🇯🇵ガ\u30AB\u3099x");

// QFAIL normally returns from this function only. The calling test is marked as failed but runs
// on, so later failures in the same test may just follow from the statement named here.
void Exec(const QSqlDatabase& database, const QString& sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        QFAIL(qPrintable(sql));
}

} // namespace

// Lets a whole list of steps travel in a QVariant, which addColumn and QFETCH rely on. The macro
// has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(TNameSteps)

class TestNameSteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests. A slot with the same name plus _data is not a test
    // itself: it fills the rows for which its test is then run, so the two names must stay in
    // step.
    void stepResults_data();
    void stepResults();
    void writtenStepsReadBack();
    void damagedSteps_data();
    void damagedSteps();
    void badExpressionIsRefusedWithTheEnginesMessage();
    void pathologicalExpressionGivesUp();
    void everyMatchIncludingEmptyOnes_data();
    void everyMatchIncludingEmptyOnes();
    void bytesThatAreNotUtf8Survive_data();
    void bytesThatAreNotUtf8Survive();
    void nameThatCannotKeepItsBytesIsRefused();
    void stepsStopAtTheLongestName_data();
    void stepsStopAtTheLongestName();
    void valueThatIsNotStepsIsIgnored();
    void summary();

    void compositionAppliesStepsAndExtension_data();
    void compositionAppliesStepsAndExtension();
    void folderAndItemWithoutExtensionKeepTheirs();
    void damagedStepsFailOnlyTheirPattern();
    void extensionOptionTravelsWithTheProject();
};

void TestNameSteps::stepResults_data()
{
    QTest::addColumn<TNameSteps>("steps");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");

    // The full-width signs lie 0xFEE0 above their ASCII partners, for example U+FF21 to U+0041 for
    // "A". The wide space U+3000 lies outside that block and needs its own case.
    QTest::newRow("full-width letters, digits, signs and space made half-width")
        << TNameSteps {Characters(C::HalfWidthAscii)} << QStringLiteral("ＩＭＧ＿００１２　（Ａ）！～")
        << QStringLiteral("IMG_0012 (A)!~");
    // In half-width text a voicing mark is a character of its own, so two characters become one
    // here. A mark whose neighbour cannot carry it, as after the middle dot or after "ｱ", has to
    // stay as a standing full-width mark and not be dropped.
    QTest::newRow("half-width katakana made full-width, marks joined")
        << TNameSteps {Characters(C::FullWidthKatakana)} << QStringLiteral("ｶﾞｸｾｲ ﾊﾟｰﾃｨｰ｢ｳﾞｫ｣･ﾞｱﾟ")
        << QStringLiteral("ガクセイ パーティー「ヴォ」・゛ア゜");
    // The iteration mark changes script along with the letters, while Latin letters pass through.
    QTest::newRow("hiragana to katakana") << TNameSteps {Characters(C::HiraganaToKatakana)}
                                          << QStringLiteral("ひらがなゝとABC") << QStringLiteral("ヒラガナヽトABC");
    // The middle dot and the long-vowel mark are shared by both scripts and must stay as they are;
    // "ヴ" does have a hiragana partner.
    QTest::newRow("katakana to hiragana") << TNameSteps {Characters(C::KatakanaToHiragana)}
                                          << QStringLiteral("カタカナ・ヴー") << QStringLiteral("かたかな・ゔー");
    // The first step leaves the hiragana alone and the second leaves the katakana made by the
    // first, so the two together bring mixed text into one script.
    QTest::newRow("half-width katakana, then hiragana, to katakana")
        << TNameSteps {Characters(C::FullWidthKatakana), Characters(C::HiraganaToKatakana)}
        << QStringLiteral("ﾃﾞｰﾀとでーた") << QStringLiteral("データトデータ");
    // Nine code points become six: two kana and the final "e" each take in the mark that follows
    // them.
    QTest::newRow("NFC joins a kana and its separate mark")
        << TNameSteps {Nfc()} << QString::fromUtf8("\u30AB\u3099\u30CF\u309Acafe\u0301")
        << QString::fromUtf8("ガパcafé");
    // Upper case can lengthen a name, since one "ß" gives two letters. The row with 600 of them in
    // stepsStopAtTheLongestName builds on this.
    QTest::newRow("upper case") << TNameSteps {Characters(C::Upper)} << QStringLiteral("Summer photo ß")
                                << QStringLiteral("SUMMER PHOTO SS");
    QTest::newRow("lower case") << TNameSteps {Characters(C::Lower)} << QStringLiteral("IMG_0012 ÉTÉ")
                                << QStringLiteral("img_0012 été");
    // A word begins after a space or a hyphen as well as at the start. Only its first letter
    // changes and the rest keeps its case, so "iPhone" gives "IPhone" and not "Iphone".
    QTest::newRow("first letter of every word")
        << TNameSteps {Characters(C::WordCapitals)} << QStringLiteral("summer photo-été iPhone 2日目")
        << QStringLiteral("Summer Photo-Été IPhone 2日目");
    QTest::newRow("expression with groups")
        << TNameSteps {Replace(QStringLiteral("(\\d{4})(\\d{2})(\\d{2})"), QStringLiteral("\\1-\\2-\\3"), true)}
        << QStringLiteral("20240712_旅行") << QStringLiteral("2024-07-12_旅行");
    // Without the C++ escapes the replacement reads <\0\\>: \0 stands for the whole match and the
    // doubled backslash for a single one, so "1" becomes "<1\>".
    QTest::newRow("expression: every match, \\0 and a backslash")
        << TNameSteps {Replace(QStringLiteral("\\d"), QStringLiteral("<\\0\\\\>"), true)} << QStringLiteral("a1b2")
        << QStringLiteral("a<1\\>b<2\\>");
    QTest::newRow("expression: the first match only")
        << TNameSteps {Replace(QStringLiteral("\\d"), QStringLiteral("#"), true, false, true)} << QStringLiteral("a1b2")
        << QStringLiteral("a#b2");
    // The option makes "img" match "IMG", and the two kanji are one run, hence one X for each. The
    // hiragana that follows is not in the Han script and stays.
    QTest::newRow("expression with Unicode properties, ignoring case")
        << TNameSteps {Replace(QStringLiteral("\\p{Han}+|img"), QStringLiteral("X"), true, true)}
        << QStringLiteral("IMG写真です") << QStringLiteral("XXです");
    QTest::newRow("plain text ignoring case, every match")
        << TNameSteps {Replace(QStringLiteral("IMG"), QStringLiteral("写真"), false, true)}
        << QStringLiteral("img_IMG_(a+)") << QStringLiteral("写真_写真_(a+)");
    // Parentheses and plus are searched for literally, and \1 in the replacement is two ordinary
    // characters instead of a group. "(A+)" stays because case counts here.
    QTest::newRow("plain text is not an expression")
        << TNameSteps {Replace(QStringLiteral("(a+)"), QStringLiteral("\\1"))} << QStringLiteral("x(a+)(A+)")
        << QStringLiteral("x\\1(A+)");
    QTest::newRow("plain text, first only, case kept")
        << TNameSteps {Replace(QStringLiteral("a"), QStringLiteral("b"), false, false, true)} << QStringLiteral("AaAa")
        << QStringLiteral("AbAa");
    QTest::newRow("keep 4 from the start")
        << TNameSteps {Keep(1, 4)} << QStringLiteral("IMG_0012") << QStringLiteral("IMG_");
    // The five characters of Mixed are the family, the flag, the joined kana, the kana with its
    // mark apart, and x. Counting code units or code points would cut through the family or the
    // flag.
    QTest::newRow("keep 2 from the second: a flag and a marked kana")
        << TNameSteps {Keep(2, 2)} << Mixed << QString::fromUtf8("🇯🇵ガ");
    // Position 1 from the end is the x, and the second character kept is the one before it,
    // together with its separate mark.
    QTest::newRow("keep 2 ending at the last")
        << TNameSteps {Keep(1, 2, true)} << Mixed << QString::fromUtf8("\u30AB\u3099x");
    QTest::newRow("keep 1 at the fifth from the end: the whole family")
        << TNameSteps {Keep(5, 1, true)} << Mixed << QString::fromUtf8("👨‍👩‍👧");
    // Only two characters are left from the fourth on; asking for ten is not an error.
    QTest::newRow("keep past the end takes what there is")
        << TNameSteps {Keep(4, 10)} << Mixed << QString::fromUtf8("\u30AB\u3099x");
    QTest::newRow("remove 1 at the start")
        << TNameSteps {Remove(1, false)} << Mixed << QString::fromUtf8("🇯🇵ガ\u30AB\u3099x");
    QTest::newRow("remove 3 at the end") << TNameSteps {Remove(3, true)} << Mixed
                                         << QString::fromUtf8("👨‍👩‍👧🇯🇵");
    // Nine characters cannot be removed from five, so the whole name goes. An empty name is a
    // valid result of a step, not a failure.
    QTest::newRow("an empty result") << TNameSteps {Remove(9, true)} << Mixed << QString();
    QTest::newRow("keep beyond the name: empty") << TNameSteps {Keep(9, 2)} << Mixed << QString();
    QTest::newRow("steps run in order") << TNameSteps {Replace(QStringLiteral("IMG_"), QStringLiteral("写真_")),
                                                       Characters(C::Lower)}
                                        << QStringLiteral("IMG_ABC") << QStringLiteral("写真_abc");
}

// Going through Write and ApplyStored means each row also checks that its steps survive being
// stored. Text without the steps header would come back as the unchanged name.
void TestNameSteps::stepResults()
{
    QFETCH(TNameSteps, steps);
    QFETCH(QString, name);
    QFETCH(QString, result);
    // Through the text the part keeps, as composition reads it.
    QCOMPARE(NameSteps::ApplyStored(NameSteps::Write(steps), name), result);
}

// Pins the stored text exactly, because values already kept in projects must stay readable.
// Changing a word or the order of fields here changes the format.
void TestNameSteps::writtenStepsReadBack()
{
    const TNameSteps steps {
        Replace(QStringLiteral("a\tb\\c\nd\re"), QStringLiteral("\\1,\t"), true, true, true),
        Replace({}, {}),
        Characters(C::HalfWidthAscii),
        Characters(C::KatakanaToHiragana),
        Nfc(),
        Keep(3, 7, true),
        Remove(2, false),
    };
    const QString text = NameSteps::Write(steps);
    // Tabs separate fields and line breaks separate steps, so both are escaped inside a field, and
    // the backslash is too. The replacement \1 is therefore stored as \\1. A step with nothing set
    // still writes its three tabs, since the reader checks the number of fields.
    QCOMPARE(text.section(u'\n', 0, 2),
             QStringLiteral("tarvolin-steps 1\n"
                            "replace\tregex,ignore-case,first\ta\\tb\\\\c\\nd\\re\t\\\\1,\\t\n"
                            "replace\t\t\t"));
    // A kept run stores end, position and count; a removal stores only end and count.
    QCOMPARE(text.section(u'\n', 3),
             QStringLiteral("characters\thalfwidth-ascii\n"
                            "characters\tkatakana-to-hiragana\n"
                            "normalize\tNFC\n"
                            "cut\tkeep\tend\t3\t7\n"
                            "cut\tremove\tstart\t2"));
    QVERIFY(NameSteps::Read(text) == steps);
    // No steps give a null string rather than a lone header, which ApplyStored takes as nothing to
    // do.
    QVERIFY(NameSteps::Write({}).isNull());
}

void TestNameSteps::damagedSteps_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown step") << QStringLiteral("tarvolin-steps 1\nsparkle\tall")
                                  << QStringLiteral("元ファイル名の加工手順 'sparkle' はこのバージョンでは使えません");
    // The version is checked before the steps: the line below it would be valid in version 1, yet
    // the message speaks of the format.
    QTest::newRow("newer format") << QStringLiteral("tarvolin-steps 2\nnormalize\tNFC")
                                  << QStringLiteral("元ファイル名の加工手順の形式 2 はこのバージョンでは使えません");
    QTest::newRow("header without a version")
        << QStringLiteral("tarvolin-steps") << QStringLiteral("元ファイル名の加工手順として読めません");
    QTest::newRow("fields missing") << QStringLiteral("tarvolin-steps 1\nnormalize\tNFC\nreplace\tregex")
                                    << QStringLiteral("元ファイル名の加工手順 3 行目が正しくありません（項目が 2 個）");
    QTest::newRow("unknown option") << QStringLiteral("tarvolin-steps 1\nreplace\tfuzzy\ta\tb")
                                    << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（fuzzy）");
    QTest::newRow("unknown characters") << QStringLiteral("tarvolin-steps 1\ncharacters\trot13")
                                        << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（rot13）");
    QTest::newRow("other normal form") << QStringLiteral("tarvolin-steps 1\nnormalize\tNFD")
                                       << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（NFD）");
    // Positions start at 1, so 0 is out of range even though it is a number.
    QTest::newRow("cut at position 0") << QStringLiteral("tarvolin-steps 1\ncut\tkeep\tstart\t0\t1")
                                       << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（0）");
    QTest::newRow("cut count not a number") << QStringLiteral("tarvolin-steps 1\ncut\tremove\tend\tx")
                                            << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（x）");
    QTest::newRow("bad escape") << QStringLiteral("tarvolin-steps 1\nreplace\t\ta\\q\tb")
                                << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（\\q）");
    // The field as stored is a\t\\\q. It has to be read in pairs from the left: a tab, a
    // backslash, then the unknown \q. Reading that lost its place after the double backslash would
    // report something else or nothing.
    QTest::newRow("bad escape after a good one")
        << QStringLiteral("tarvolin-steps 1\nreplace\t\ta\\t\\\\\\q\tb")
        << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（\\q）");
    // The C++ literal holds one backslash and then a real tab. The line is split at tabs first, so
    // the field ends in a backslash with nothing left to escape.
    QTest::newRow("escape cut at the end")
        << QStringLiteral("tarvolin-steps 1\nreplace\t\ta\\\tb")
        << QStringLiteral("元ファイル名の加工手順 2 行目が正しくありません（末尾の \\）");
    // A line break at the end opens another, empty line, which is read as a step with an empty
    // name.
    QTest::newRow("empty line") << QStringLiteral("tarvolin-steps 1\n")
                                << QStringLiteral("元ファイル名の加工手順 '' はこのバージョンでは使えません");
    // The expression is only compiled when the steps are applied, and its message then carries the
    // engine's text. The fault is found after the fourth character, and positions are shown
    // counting from 1, hence 5.
    QTest::newRow("stored expression that does not compile")
        << QStringLiteral("tarvolin-steps 1\nreplace\tregex\t(abc\tx")
        << QStringLiteral("正規表現 '(abc' は正しくありません: missing closing parenthesis（5 文字目）");
}

// Getting a name back at all is a failure: damaged steps must throw, so that no file is renamed
// with some of its steps left out.
void TestNameSteps::damagedSteps()
{
    QFETCH(QString, data);
    QFETCH(QString, message);
    try {
        NameSteps::ApplyStored(data, QStringLiteral("name"));
        QFAIL("no error");
    } catch (const TNameStepError& error) {
        QCOMPARE(error.Message, message);
    }
}

// RegexRefusal answers without applying anything, and an empty string means the expression
// compiles. The position is again counted from 1: the unclosed group is six characters long and
// the fault lies at 7.
void TestNameSteps::badExpressionIsRefusedWithTheEnginesMessage()
{
    QCOMPARE(NameSteps::RegexRefusal(QStringLiteral("(\\d{4}")),
             QStringLiteral("missing closing parenthesis（7 文字目）"));
    QCOMPARE(NameSteps::RegexRefusal(QStringLiteral("a**")),
             QStringLiteral("quantifier does not follow a repeatable item（3 文字目）"));
    QCOMPARE(NameSteps::RegexRefusal(QStringLiteral("(\\d{4})\\p{Han}")), QString());
}

void TestNameSteps::pathologicalExpressionGivesUp()
{
    // Nested repeats that fail at the very end try every way of splitting the name: without a
    // bound this runs for longer than anyone waits.
    const QString name = QString(5000, u'a') + u'!';
    // Replacing the first match and replacing each match must both report the limit. Taking a
    // match that was given up for "no match" would return the name unchanged and hide the failure.
    for (const bool firstOnly : {false, true}) {
        const TNameSteps steps {Replace(QStringLiteral("(a+)+$"), QStringLiteral("x"), true, false, firstOnly)};
        try {
            NameSteps::ApplyStored(NameSteps::Write(steps), name);
            QFAIL("no error");
        } catch (const TNameStepError& error) {
            QCOMPARE(error.Message, QStringLiteral("正規表現 '(a+)+$' の照合が上限を超えたため中止しました"));
        }
    }
    // The same expression on a name it matches at once still works.
    const TNameSteps steps {Replace(QStringLiteral("(a+)+$"), QStringLiteral("x"), true)};
    // The 5,001 characters that go in exceed the bound of stepsStopAtTheLongestName, but the
    // result has only two. It is what a step produces that is measured, not the name it was given.
    QCOMPARE(NameSteps::ApplyStored(NameSteps::Write(steps), QStringLiteral("b") + QString(5000, u'a')),
             QStringLiteral("bx"));
}

// The name is IMG_0001.JPG in each row. The second column is the result of replacing each match
// with a hyphen, the third that of replacing the first match only.
void TestNameSteps::everyMatchIncludingEmptyOnes_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("every");
    QTest::addColumn<QString>("first");

    QTest::newRow("end") << QStringLiteral("$") << QStringLiteral("IMG_0001.JPG-") << QStringLiteral("IMG_0001.JPG-");
    QTest::newRow("start") << QStringLiteral("^") << QStringLiteral("-IMG_0001.JPG") << QStringLiteral("-IMG_0001.JPG");
    // The expression takes the whole name and then matches once more, empty, at the end, which
    // gives two hyphens.
    QTest::newRow("everything, then the empty end")
        << QStringLiteral(".*") << QStringLiteral("--") << QStringLiteral("-");
    // Twelve characters have thirteen places between and around them, and each one is an empty
    // match.
    QTest::newRow("a repeat that never matches a character")
        << QStringLiteral("x*") << QStringLiteral("-I-M-G-_-0-0-0-1-.-J-P-G-") << QStringLiteral("-IMG_0001.JPG");
    // The three zeros are one match. The search then goes on at the "1", where an empty match is
    // found, so two hyphens stand side by side.
    QTest::newRow("a repeat that matches some")
        << QStringLiteral("0*") << QStringLiteral("-I-M-G-_--1-.-J-P-G-") << QStringLiteral("-IMG_0001.JPG");
    // The underscore and the digits belong to the word, so "IMG_0001" has boundaries only at its
    // two ends, as does "JPG".
    QTest::newRow("word boundaries") << QStringLiteral("\\b") << QStringLiteral("-IMG_0001-.-JPG-")
                                     << QStringLiteral("-IMG_0001.JPG");
    QTest::newRow("before a letter") << QStringLiteral("(?=G)") << QStringLiteral("IM-G_0001.JP-G")
                                     << QStringLiteral("IM-G_0001.JPG");
    QTest::newRow("digits or nothing") << QStringLiteral("\\d*") << QStringLiteral("-I-M-G-_--.-J-P-G-")
                                       << QStringLiteral("-IMG_0001.JPG");
}

// The step replaces the matches QString::replace replaces, the empty ones as well; the limit's
// message only where the limit was reached (see pathologicalExpressionGivesUp).
void TestNameSteps::everyMatchIncludingEmptyOnes()
{
    QFETCH(QString, find);
    QFETCH(QString, every);
    QFETCH(QString, first);
    const QString name = QStringLiteral("IMG_0001.JPG");
    // Runs Qt's own replacement on the same row, so a mistake in the expected column shows up here
    // and is not blamed on the step.
    QCOMPARE(QString(name).replace(QRegularExpression(find), QStringLiteral("-")), every);
    QCOMPARE(NameSteps::ApplyStored(NameSteps::Write({Replace(find, QStringLiteral("-"), true)}), name), every);
    // The first match may be an empty one at the start of the name, even where a longer match
    // comes later, as with \d*.
    QCOMPARE(NameSteps::ApplyStored(NameSteps::Write({Replace(find, QStringLiteral("-"), true, false, true)}), name),
             first);
}

void TestNameSteps::bytesThatAreNotUtf8Survive_data()
{
    QTest::addColumn<TNameSteps>("steps");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("result");

    // "caf\xe9" is Latin-1, "\x83\x65\x83\x58" Shift_JIS ("テス"); "é" is UTF-8.
    QTest::newRow("expression on the valid part")
        << TNameSteps {Replace(QStringLiteral("\\d+"), QStringLiteral("#"), true)} << QByteArray("caf\xe9_0012")
        << QByteArray("caf\xe9_#");
    // The stray byte and the valid "é" both follow a match and must come back unchanged, each in
    // its own encoding.
    QTest::newRow("expression ignoring case")
        << TNameSteps {Replace(QStringLiteral("CAF"), QStringLiteral("x"), true, true)}
        << QByteArray("caf\xe9 Caf\xc3\xa9") << QByteArray("x\xe9 x\xc3\xa9");
    // The five characters are 83, "e", 83, "X" and "!". The first four are turned round and the
    // last is outside the match.
    QTest::newRow("a byte is one character to an expression")
        << TNameSteps {Replace(QStringLiteral("^(.)(.)(.)(.)"), QStringLiteral("\\4\\3\\2\\1"), true)}
        << QByteArray("\x83\x65\x83\x58!") << QByteArray("\x58\x83\x65\x83!");
    // The lone byte and the two-byte "é" are one character each to the expression, so each gives a
    // single underscore.
    QTest::newRow("bytes matched as characters outside ASCII")
        << TNameSteps {Replace(QStringLiteral("[^\\x00-\\x7f]"), QStringLiteral("_"), true)}
        << QByteArray("caf\xe9-\xc3\xa9") << QByteArray("caf_-_");
    // Three characters, two of them stray bytes, have four places for an empty match. No hyphen
    // may be lost and no byte may change.
    QTest::newRow("empty matches between bytes")
        << TNameSteps {Replace(QStringLiteral("x*"), QStringLiteral("-"), true)} << QByteArray("a\xff\xfe")
        << QByteArray("-a-\xff-\xfe-");
    // The moved byte ends up next to another stray one; the two must still go back as two separate
    // bytes.
    QTest::newRow("first match only, a byte moved to the end")
        << TNameSteps {Replace(QStringLiteral("^(.)(.*)$"), QStringLiteral("\\2\\1"), true, false, true)}
        << QByteArray("\xe9t\xe9") << QByteArray("t\xe9\xe9");
    QTest::newRow("plain text") << TNameSteps {Replace(QStringLiteral("caf"), QStringLiteral("CAFE"))}
                                << QByteArray("caf\xe9") << QByteArray("CAFE\xe9");
    // Upper, then lower, then word capitals turn "caf" into "Caf". None of the eight steps may
    // take a stray byte for a letter or try to compose it.
    QTest::newRow("case, forms and the normal form leave bytes")
        << TNameSteps {Characters(C::Upper),
                       Characters(C::Lower),
                       Characters(C::WordCapitals),
                       Characters(C::HalfWidthAscii),
                       Characters(C::FullWidthKatakana),
                       Characters(C::HiraganaToKatakana),
                       Characters(C::KatakanaToHiragana),
                       Nfc()}
        << QByteArray("caf\xe9 \xff\xfe") << QByteArray("Caf\xe9 \xff\xfe");
    QTest::newRow("a byte is one character to a cut")
        << TNameSteps {Keep(2, 3)} << QByteArray("\x83\x65\x83\x58") << QByteArray("\x65\x83\x58");
    // The bytes EF BC BF are the full-width underscore U+FF3F. It becomes "_", upper case turns 65
    // into "E", and the last step drops the "_" while carrying the byte 83 through a group. The
    // expected literal is split because "E" would otherwise be read as part of the hex escape.
    QTest::newRow("several steps") << TNameSteps {Replace(QStringLiteral("\\x{FF3F}"), QStringLiteral("_"), true),
                                                  Characters(C::Upper),
                                                  Replace(QStringLiteral("_(.)"), QStringLiteral("\\1"), true)}
                                   << QByteArray("img\xef\xbc\xbf\x83\x65")
                                   << QByteArray("IMG\x83"
                                                 "E");
}

// A byte that is not UTF-8 comes in as SystemPath gives it and goes back as the same byte.
void TestNameSteps::bytesThatAreNotUtf8Survive()
{
    QFETCH(TNameSteps, steps);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, result);
    // FromNative and ToNative have to enclose the steps: the comparison is made on bytes, as a
    // file system would see the name.
    const QString composed = NameSteps::ApplyStored(NameSteps::Write(steps), SystemPath::FromNative(name));
    QCOMPARE(SystemPath::ToNative(composed), result);
}

// A character of the last private-use plane in such a name could not be told apart from a byte
// after the match: the step says so rather than change the name's bytes.
void TestNameSteps::nameThatCannotKeepItsBytesIsRefused()
{
    const QString name = SystemPath::FromNative("caf\xe9 \xf4\x8f\xb2\x80");
    // Four units for "caf" and the stray byte, one for the space, and two for U+10FC80, which
    // needs a surrogate pair. This confirms that the name holds both kinds the step cannot keep
    // apart.
    QCOMPARE(name.size(), 7);
    try {
        // The expression matches neither the byte nor the private-use character. It is refused all
        // the same, because the whole name passes through the engine.
        NameSteps::ApplyStored(NameSteps::Write({Replace(QStringLiteral("a"), QStringLiteral("b"), true)}), name);
        QFAIL("no error");
    } catch (const TNameStepError& error) {
        QCOMPARE(error.Message,
                 QStringLiteral("名前に UTF-8 でないバイトと U+10F800 以降の私用文字が両方あるため、"
                                "正規表現 'a' で置換できません"));
    }
    // Plain text needs no expression engine.
    QCOMPARE(NameSteps::ApplyStored(NameSteps::Write({Replace(QStringLiteral("a"), QStringLiteral("b"))}), name),
             SystemPath::FromNative("cbf\xe9 \xf4\x8f\xb2\x80"));
}

void TestNameSteps::stepsStopAtTheLongestName_data()
{
    QTest::addColumn<TNameSteps>("steps");
    QTest::addColumn<QString>("message");

    // The greedy match takes the whole name once, so each step doubles it: 8, 16, 32 and so on to
    // 512, then 1024 at the seventh step, which passes 1020. The other 33 steps must not run.
    const TNameStep doubled = Replace(QStringLiteral(".+"), QStringLiteral("\\0\\0"), true);
    QTest::newRow("a name doubled by every step")
        << TNameSteps(40, doubled)
        << QStringLiteral(
               "元ファイル名の加工手順「置換(正規表現) .+→\\0\\0」で名前が 1020 文字を超えたため中止しました");
    // One replaced character is already over the bound. The first step in full would give 240,000
    // characters and the second 30,000 times as many, so the length has to be watched while a step
    // is still building its result.
    const QString wide(30000, u'x');
    QTest::newRow("every character made 30,000")
        << TNameSteps {Replace(QStringLiteral("."), wide, true), Replace(QStringLiteral("."), wide, true)}
        << QStringLiteral("元ファイル名の加工手順「置換(正規表現) .→%1」で名前が 1020 文字を超えたため中止しました")
               .arg(wide);
    // IMG_0001 has three zeros: 5 characters stay and 1,200 are added, 1,205 in all. Two
    // replacements alone would have stayed below the bound.
    const QString four(400, u'o');
    QTest::newRow("plain text, three matches of 400")
        << TNameSteps {Replace(QStringLiteral("0"), four)}
        << QStringLiteral("元ファイル名の加工手順「置換 0→%1」で名前が 1020 文字を超えたため中止しました").arg(four);
    // The first step gives 607 characters, which is allowed. Upper case doubles each "ß" and
    // reaches 1,207, so the message must name the second step.
    QTest::newRow("upper case of 600 ß")
        << TNameSteps {Replace(QStringLiteral("I"), QString(600, u'ß')), Characters(C::Upper)}
        << QStringLiteral("元ファイル名の加工手順「大文字」で名前が 1020 文字を超えたため中止しました");
    // 512 characters on the way, longer than any file system's name, and cut back at the end.
    const TNameStep fourTimes = Replace(QStringLiteral(".+"), QStringLiteral("\\0\\0\\0\\0"), true);
    // The long name is the original repeated, so its first eight characters are the original
    // again. That is why the test can compare the result with the name it started from. The empty
    // message marks the row as one that succeeds.
    QTest::newRow("within the bound") << TNameSteps {fourTimes, fourTimes, fourTimes, Keep(1, 8)} << QString();
}

// A step that repeats a name's text would grow it until memory runs out: composition stops once
// a name, on its way through the steps as well, passes four times the longest a file system
// allows.
void TestNameSteps::stepsStopAtTheLongestName()
{
    QFETCH(TNameSteps, steps);
    QFETCH(QString, message);
    const QString name = QStringLiteral("IMG_0001");
    try {
        const QString composed = NameSteps::ApplyStored(NameSteps::Write(steps), name);
        // Reached only when nothing was thrown. It fails if the row expected a message, before the
        // names are compared.
        QCOMPARE(QString(), message);
        QCOMPARE(composed, name);
    } catch (const TNameStepError& error) {
        QCOMPARE(error.Message, message);
    }
}

// Without the steps header a value is not treated as damaged: the name passes through as it is.
void TestNameSteps::valueThatIsNotStepsIsIgnored()
{
    QCOMPARE(NameSteps::ApplyStored(QStringLiteral("x"), QStringLiteral("IMG")), QStringLiteral("IMG"));
    QCOMPARE(NameSteps::ApplyStored({}, QStringLiteral("IMG")), QStringLiteral("IMG"));
}

// The wording is also part of the messages in stepsStopAtTheLongestName. A kept run at position 1
// is described by its end and count alone; any other position, as in the fourth step, is spelled
// out.
void TestNameSteps::summary()
{
    QCOMPARE(NameSteps::Summary({Replace(QStringLiteral("IMG_"), QStringLiteral("写真_")), Characters(C::Lower)}),
             QStringLiteral("置換 IMG_→写真_ / 小文字"));
    QCOMPARE(NameSteps::Summary({Replace(QStringLiteral("(\\d+)"), QStringLiteral("[\\1]"), true), Nfc(), Keep(1, 4),
                                 Keep(2, 3, true), Remove(1, true)}),
             QStringLiteral("置換(正規表現) (\\d+)→[\\1] / NFC正規化 / 先頭4文字 / 末尾から2文字目の3文字 / "
                            "末尾1文字を削除"));
}

// The mode is the stored number of the extension option: 0 keeps the extension, 1 makes it lower
// case, 2 upper case, and 3 puts the given text in its place.
void TestNameSteps::compositionAppliesStepsAndExtension_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");

    QTest::newRow("steps, extension kept")
        << 0 << QString() << QStringLiteral("/p/ＩＭＧ＿００１２.JPG") << QStringLiteral("IMG_0012-a.JPG");
    QTest::newRow("extension in lower case")
        << 1 << QString() << QStringLiteral("/p/ＩＭＧ.JPG") << QStringLiteral("IMG-a.jpg");
    // Only what follows the last dot is the extension. "x.tar" belongs to the name, so "-a" goes
    // between the two, and the option leaves both of them in their own case.
    QTest::newRow("extension in upper case")
        << 2 << QString() << QStringLiteral("/p/x.tar.gz") << QStringLiteral("x.tar-a.GZ");
    QTest::newRow("extension given with its dot")
        << 3 << QStringLiteral(".jpg") << QStringLiteral("/p/x.jpeg") << QStringLiteral("x-a.jpg");
    QTest::newRow("extension given without a dot")
        << 3 << QStringLiteral("jpg") << QStringLiteral("/p/x.jpeg") << QStringLiteral("x-a.jpg");
    // Mode 3 with nothing given removes the extension along with its dot.
    QTest::newRow("extension removed") << 3 << QString() << QStringLiteral("/p/x.jpeg") << QStringLiteral("x-a");
    // Mode 3 replaces an extension but does not add one where the file had none.
    QTest::newRow("no extension: none given")
        << 3 << QStringLiteral(".jpg") << QStringLiteral("/p/README") << QStringLiteral("README-a");
}

void TestNameSteps::compositionAppliesStepsAndExtension()
{
    QFETCH(int, mode);
    QFETCH(QString, given);
    QFETCH(QString, source);
    QFETCH(QString, name);

    TDataBase store(QStringLiteral("steps"));
    Exec(store.Connection(), QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, '半角')"));
    QSqlQuery part(store.Connection());
    // The first part is the item's own name, with its steps in Data; the second is the fixed text
    // "-a". Sort puts them in that order, and the extension follows after both.
    part.prepare(QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                "(1, 1, 1, :Data, 0), (1, 2, 2, '-a', 0)"));
    part.bindValue(QStringLiteral(":Data"), NameSteps::Write({Characters(C::HalfWidthAscii)}));
    QVERIFY(part.exec());
    ExtensionOptions::Write(store.Connection(), 1, ExtensionOptions::FromStored(mode, given));

    // The sample of the drag and the single drop, and the batch's composer, give one name.
    store.SourceFileName = source;
    // The sample is taken from SourceFileName, so that must be set first; the composer below is
    // given the path directly.
    QCOMPARE(store.GetPatternSample(1), name);
    // The pattern and its extension option have to be in the store by now:
    // damagedStepsFailOnlyTheirPattern shows that the steps are already read when the composer is
    // built.
    const TPatternComposer composer(store, 1, QDateTime::currentDateTime());
    QCOMPARE(composer.Compose(source, 0), name);
}

void TestNameSteps::folderAndItemWithoutExtensionKeepTheirs()
{
    QTemporaryDir dir;
    // The folder must really exist on disk, because its name alone looks like a file with the
    // extension ".2024".
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("photos.2024")));
    const QString folder = dir.filePath(QStringLiteral("photos.2024"));
    const TExtensionOption upper = ExtensionOptions::FromStored(2, {});
    // The extra letter gives a path that is no folder, so the option applies; it is the
    // counterpart to the next check, where the existing folder keeps its ending.
    QCOMPARE(ExtensionOptions::Applied(upper, QStringLiteral(".2024a"), folder + u'a'), QStringLiteral(".2024A"));
    QCOMPARE(ExtensionOptions::Applied(upper, QStringLiteral(".2024"), folder), QStringLiteral(".2024"));
    const TExtensionOption given = ExtensionOptions::FromStored(3, QStringLiteral(".jpg"));
    QCOMPARE(ExtensionOptions::Applied(given, QString(), dir.filePath(QStringLiteral("x"))), QString());
    QCOMPARE(ExtensionOptions::Applied(given, QStringLiteral(".2024"), folder), QStringLiteral(".2024"));
}

void TestNameSteps::damagedStepsFailOnlyTheirPattern()
{
    TDataBase store(QStringLiteral("damaged"));
    Exec(store.Connection(), QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, 'bad'), (2, 'good')"));
    // char(10) puts a real line break between the header and the unknown step; SQLite does not
    // read \n inside a quoted text as one.
    Exec(store.Connection(),
         QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                        "(1, 1, 1, 'tarvolin-steps 1' || char(10) || 'sparkle', 0), (2, 1, 1, NULL, 0)"));
    store.SourceFileName = QStringLiteral("/p/a.txt");
    QVERIFY_THROWS_EXCEPTION(TNameStepError, store.GetPatternSample(1));
    // Building the composer already throws, so a batch with damaged steps stops before the first
    // name is composed.
    QVERIFY_THROWS_EXCEPTION(TNameStepError, TPatternComposer(store, 1, QDateTime::currentDateTime()));
    // The good pattern lives in the same store and still works. Its NULL Data means no steps, and
    // without an option of its own the extension is kept.
    QCOMPARE(store.GetPatternSample(2), QStringLiteral("a.txt"));
}

void TestNameSteps::extensionOptionTravelsWithTheProject()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.tvx"));
    const QString withOption = dir.filePath(QStringLiteral("option.tvx"));
    {
        // This store is gone at the end of the block, so whatever the second one reads later can
        // only have come from the files.
        TDataBase store(QStringLiteral("save"));
        Exec(store.Connection(), QStringLiteral("INSERT INTO RenamesTable(rId, Name) VALUES (1, 'a'), (2, 'b')"));
        Exec(store.Connection(),
             QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (1, 1, 1, NULL, 0)"));
        // Saved before any option is written, which makes it the file without a table of
        // extensions.
        store.SaveToFile(plain);
        ExtensionOptions::Write(store.Connection(), 2, ExtensionOptions::FromStored(3, QStringLiteral(".jpg")));
        // The copy takes the option; the deleted pattern takes its row with it.
        const int copy = store.PatternDuplicate(2);
        QCOMPARE(store.ReadExtensionOption(copy), ExtensionOptions::FromStored(3, QStringLiteral(".jpg")));
        // If the copy's row stayed behind, it would be saved with the project and the count after
        // loading would be 2 instead of 1.
        QVERIFY(store.PatternDelete(copy));
        store.SaveToFile(withOption);
    }
    // A zip archive keeps its entry names uncompressed, so searching the raw bytes is enough to
    // tell whether the table was saved.
    const auto entries = [](const QString& file) {
        QFile zip(file);
        zip.open(QIODevice::ReadOnly);
        return zip.readAll().contains("ExtensionsTable.xml");
    };
    QVERIFY(!entries(plain));
    QVERIFY(entries(withOption));

    TDataBase store(QStringLiteral("load"));
    QVERIFY(store.LoadFromFile(withOption));
    // Pattern 1 has no row in the table, and reading its option gives the default instead of an
    // error.
    QCOMPARE(store.ReadExtensionOption(1), TExtensionOption());
    QCOMPARE(store.ReadExtensionOption(2), ExtensionOptions::FromStored(3, QStringLiteral(".jpg")));
    QSqlQuery rows(store.Connection());
    QVERIFY(rows.exec(QStringLiteral("SELECT COUNT(*) FROM ExtensionsTable")));
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 1);
    // Loading over a store that holds an option must clear it. Pattern 2 exists in both files, so
    // a row left from the first load would attach itself to it here.
    QVERIFY(store.LoadFromFile(plain));
    QCOMPARE(store.ReadExtensionOption(2), TExtensionOption());
}

// The tests need an application object but no windows, so they also run without a display. The moc
// file is included below because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestNameSteps)
#include "tst_namesteps.moc"
