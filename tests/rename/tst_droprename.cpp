/*
 * Runs RenameDropped on real files and folders and checks the new name, the confirmation text, the
 * counter and what is left on disk. A typical test stores a pattern and perhaps a counter in the
 * database, creates the dropped item, sets SourceFileName to its path and then calls RenameDropped
 * with a recorder in place of the user. The database and the temporary folder are shared through
 * members and made anew around each run, so no test sees another's rows or files.
 * GetRenameConfirmText is also tested directly, and case-only renames go on through undo and redo
 * in a folder of their own.
 */
#include "../support/CaseFoldingFolder.h"
#include "DropRename.h"
#include "DropUndo.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// renameInPlace looks for this sentence at the end of the confirmation text. confirmTextLines_data
// spells it out again, so a change of wording has to be made in both places.
const QString Note = QStringLiteral("※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。");

// The text given to the confirmation, and whether it was asked at all.
struct TConfirmRecorder
{
    QStringList Texts;
    // Read when the question is asked, not when CallOut is called.
    bool Answer = true;

    // The callable keeps a pointer to this recorder, so the recorder must stay alive and in place
    // until the rename returns.
    TRenameConfirm CallOut()
    {
        return [this](const QString& text) {
            Texts << text;
            return Answer;
        };
    }
};

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each data row. The
// helpers are plain private methods so that they are not taken for tests.
class TestDropRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void renameInPlace_data();
    void renameInPlace();
    void confirmTextLines_data();
    void confirmTextLines();
    void counterAdvancesOnceConfirmed_data();
    void counterAdvancesOnceConfirmed();
    void cancelThenOkUsesSameValues();
    void targetTakenRightBeforeMove();
    void caseOnlyRename_data();
    void caseOnlyRename();
    void brokenCompositionEndsBeforeConfirmation_data();
    void brokenCompositionEndsBeforeConfirmation();

private:
    // Pattern 1 made of the given parts: "<source>" is the source-name part, anything else a
    // text part with that value, "<counter>" a number part linked to the counter variable 1.
    void AddPattern(const QStringList& parts);
    void AddCounter(const QString& data);
    QString CounterData();
    void MakeItem(const QString& name);
    QByteArray ReadFile(const QString& name);

    std::unique_ptr<TDataBase> m_database;
    // Deletes the folder and all it holds when reset, so tests need not remove their files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDropRename::init()
{
    // cleanup has already destroyed the previous database, so two objects with this name do not
    // exist at the same time.
    m_database = std::make_unique<TDataBase>(QStringLiteral("rename-test"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDropRename::cleanup()
{
    // The hook lives outside the fixture and would outlast the test. targetTakenRightBeforeMove
    // installs one that refers to its local list, which is gone once that test returns.
    SetBeforeMoveForTesting({});
    m_database.reset();
    m_dir.reset();
}

// Pattern 1 is the one the tests pass to RenameDropped. For {"photo", "<counter>"} this stores
// Sort 1 with tId 2 and Data "photo", then Sort 2 with tId 3, no text and vId 1.
void TestDropRename::AddPattern(const QStringList& parts)
{
    QSqlQuery query(m_database->Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Sort, Name) VALUES (1, 1, 'p')")));
    QVERIFY(query.prepare(
        QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, :Sort, :tId, :Data, :vId)")));
    // The query is prepared once and run per part; each pass binds all four values again, so
    // nothing carries over from the part before.
    for (int i = 0; i < parts.size(); ++i) {
        const bool source = parts[i] == u"<source>";
        const bool counter = parts[i] == u"<counter>";
        query.bindValue(QStringLiteral(":Sort"), i + 1);
        query.bindValue(QStringLiteral(":tId"), source ? 1 : counter ? 3 : 2);
        query.bindValue(QStringLiteral(":Data"), source || counter ? QString() : parts[i]);
        query.bindValue(QStringLiteral(":vId"), counter ? 1 : 0);
        QVERIFY(query.exec());
    }
}

// Uses vId 1, the variable that AddPattern links "<counter>" to. The value is passed as text so
// that a test can also store one that is no number, such as "seven".
void TestDropRename::AddCounter(const QString& data)
{
    QSqlQuery query(m_database->Connection());
    query.prepare(
        QStringLiteral("INSERT INTO VariablesTable (vId, Sort, Name, Type, Data) VALUES (1, 1, 'n', 5, :Data)"));
    query.bindValue(QStringLiteral(":Data"), data);
    QVERIFY(query.exec());
}

// Read afresh from the table, so it shows what was stored rather than a value held in memory.
// Without a row the result is an empty string.
QString TestDropRename::CounterData()
{
    QSqlQuery query(m_database->Connection());
    query.exec(QStringLiteral("SELECT Data FROM VariablesTable WHERE vId = 1"));
    query.next();
    return query.value(0).toString();
}

// A name ending in "/" is made a folder, anything else a file holding its own name.
void TestDropRename::MakeItem(const QString& name)
{
    if (name.endsWith(u'/')) {
        QVERIFY(QDir(m_dir->path()).mkdir(name.chopped(1)));
        return;
    }
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // With its own name as content, a file can still be recognised after a move: "a.txt" found
    // inside "b.txt" proves that the item itself got there and that no other file was put in its
    // place.
    file.write(name.toUtf8());
}

QByteArray TestDropRename::ReadFile(const QString& name)
{
    QFile file(m_dir->filePath(name));
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestDropRename::renameInPlace_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QStringList>("occupants");
    QTest::addColumn<QString>("renamedTo");
    QTest::addColumn<bool>("note");

    QTest::newRow("free name") << "a.txt" << QStringList {"b"} << QStringList {} << "b.txt" << false;
    // The pattern gives "a.txt" again, which exists because the item itself holds it, so the item
    // is numbered and not left as it is.
    QTest::newRow("own name is taken by the item itself")
        << "a.txt" << QStringList {"<source>"} << QStringList {} << "a (1).txt" << true;
    QTest::newRow("names taken up to (3)")
        << "a.txt" << QStringList {"b"} << QStringList {"b.txt", "b (1).txt", "b (2).txt", "b (3).txt"} << "b (4).txt"
        << true;
    QTest::newRow("a folder blocks the name")
        << "a.txt" << QStringList {"b"} << QStringList {"b.txt/"} << "b (1).txt" << true;
    QTest::newRow("numbered folder blocks too")
        << "a.txt" << QStringList {"b"} << QStringList {"b.txt", "b (1).txt/"} << "b (2).txt" << true;
    // A folder's name is split at its last dot like a file's: "photos.2024" lends ".2024" to
    // "album", and as "album.2024" is taken, the number goes in front of that dot.
    QTest::newRow("dotted folder keeps its last dot as extension")
        << "photos.2024/" << QStringList {"album"} << QStringList {"album.2024"} << "album (1).2024" << true;
    // The source has no extension to add, so "v1.2" is the whole composed name. The split is made
    // on that name, not on the source: "v1", then " (1)", then ".2".
    QTest::newRow("number goes before the composed name's dot")
        << "notes" << QStringList {"v1.2"} << QStringList {"v1.2"} << "v1 (1).2" << true;
    // The only dot comes first, so nothing stands before the number and the result begins with a
    // space.
    QTest::newRow("hidden name is all extension")
        << "a" << QStringList {".cfg"} << QStringList {".cfg"} << " (1).cfg" << true;
    // These characters are accepted in the source's name; brokenCompositionEndsBeforeConfirmation
    // shows them refused in a composed one.
    QTest::newRow("source holding a quote and a bar")
        << "say \"hi\" | bye.txt" << QStringList {"clean"} << QStringList {} << "clean.txt" << false;
    // Neither character is treated as a path separator: the source part gives "a:b\c", then "-2"
    // is added ahead of ".txt".
    QTest::newRow("colon and backslash are plain characters")
        << "a:b\\c.txt" << QStringList {"<source>", "-2"} << QStringList {} << "a:b\\c-2.txt" << false;
}

void TestDropRename::renameInPlace()
{
    QFETCH(QString, source);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, occupants);
    QFETCH(QString, renamedTo);
    QFETCH(bool, note);

    AddPattern(parts);
    MakeItem(source);
    for (const QString& occupant : occupants)
        MakeItem(occupant);
    // The closing slash only tells MakeItem what to create. It is cut off before the name is used
    // as a path.
    const bool folder = source.endsWith(u'/');
    const QString sourceName = folder ? source.chopped(1) : source;
    m_database->SourceFileName = m_dir->filePath(sourceName);

    TConfirmRecorder confirm;
    const TRenameResult result = RenameDropped(1, confirm.CallOut());

    QVERIFY(result.Confirmed);
    QVERIFY2(result.Moved, qPrintable(result.Reason));
    QCOMPARE(result.Target, m_dir->path() + u'/' + renamedTo);
    QCOMPARE(confirm.Texts.size(), 1);
    QCOMPARE(confirm.Texts[0].endsWith(Note), note);
    QCOMPARE(confirm.Texts[0].startsWith(folder ? u"フォルダ名" : u"ファイル名"), true);
    // The rename leaves SourceFileName at the old path, even though the item is no longer there.
    QCOMPARE(m_database->SourceFileName, m_dir->filePath(sourceName));
    if (folder)
        QVERIFY(QFileInfo(m_dir->filePath(renamedTo)).isDir());
    else
        QCOMPARE(ReadFile(renamedTo), sourceName.toUtf8());
    if (sourceName != renamedTo)
        QVERIFY(!QFileInfo::exists(m_dir->filePath(sourceName)));
    // Items that held the wanted names must keep their content, which shows that numbering did not
    // overwrite them. Folders have no content to compare.
    for (const QString& occupant : occupants) {
        if (!occupant.endsWith(u'/'))
            QCOMPARE(ReadFile(occupant), occupant.toUtf8());
    }
}

void TestDropRename::confirmTextLines_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sample");
    // A free name ends the text after the composed name; a taken one adds the final name, an empty
    // line and the note.
    QTest::addColumn<QString>("expected"); // "%1" stands for the temporary folder

    QTest::newRow("file, name free")
        << "a.txt"
        << "b.txt"
        << "ファイル名を変更します。\r\nフォルダ： %1\r\nドロップファイル名： a.txt\r\nパターン組合結果： b.txt";
    QTest::newRow("file, own name")
        << "a.txt"
        << "a.txt"
        << "ファイル名を変更します。\r\nフォルダ： %1\r\nドロップファイル名： a.txt\r\nパターン組合結果： a.txt\r\n"
           "変更後のファイル名： a (1).txt\r\n\r\n"
           "※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。";
    QTest::newRow("folder, name of a folder")
        << "d.x/"
        << "sub/"
        << "フォルダ名を変更します。\r\nフォルダ： %1\r\nドロップフォルダ名： d.x\r\nパターン組合結果： sub\r\n"
           "変更後のフォルダ名： sub (1)\r\n\r\n"
           "※ すでに同じ名前がある場合、変更後の名前に括弧付きの数値を付加します。";
}

void TestDropRename::confirmTextLines()
{
    QFETCH(QString, source);
    QFETCH(QString, sample);
    QFETCH(QString, expected);

    MakeItem(source);
    // Only a sample marked as a folder is created, to make its name taken. In the "own name" row
    // the source already occupies it.
    if (sample.endsWith(u'/'))
        MakeItem(sample);
    const QString sourcePath = m_dir->filePath(source.endsWith(u'/') ? source.chopped(1) : source);
    const QString sampleName = sample.endsWith(u'/') ? sample.chopped(1) : sample;

    // The sample goes in as a complete name with its extension, unlike the pattern parts
    // elsewhere, and no database row is needed.
    QCOMPARE(GetRenameConfirmText(sourcePath, m_dir->path(), sampleName), expected.arg(m_dir->path()));
}

void TestDropRename::counterAdvancesOnceConfirmed_data()
{
    QTest::addColumn<bool>("sourceExists");
    QTest::newRow("move succeeds") << true;
    // The item is not created here, so the move fails after the user has agreed.
    QTest::newRow("source vanished") << false;
}

void TestDropRename::counterAdvancesOnceConfirmed()
{
    QFETCH(bool, sourceExists);

    AddCounter(QStringLiteral("7"));
    AddPattern({QStringLiteral("photo"), QStringLiteral("<counter>")});
    if (sourceExists)
        MakeItem(QStringLiteral("a.jpg"));
    m_database->SourceFileName = m_dir->filePath(QStringLiteral("a.jpg"));

    TConfirmRecorder confirm;
    const TRenameResult result = RenameDropped(1, confirm.CallOut());

    QVERIFY(result.Confirmed);
    QCOMPARE(result.Moved, sourceExists);
    // A reason is given exactly when the move failed.
    QCOMPARE(result.Reason.isEmpty(), sourceExists);
    QVERIFY(confirm.Texts[0].contains(u"パターン組合結果： photo7.jpg"));
    QCOMPARE(result.Target, m_dir->filePath(QStringLiteral("photo7.jpg")));
    QCOMPARE(QFileInfo::exists(m_dir->filePath(QStringLiteral("photo7.jpg"))), sourceExists);
    // Agreeing is what uses up the value: 7 becomes 8 even if the move then fails, and Target
    // still names "photo7.jpg".
    QCOMPARE(CounterData(), QStringLiteral("8"));
    QVERIFY(m_database->Modified);
}

void TestDropRename::cancelThenOkUsesSameValues()
{
    AddCounter(QStringLiteral("7"));
    AddPattern({QStringLiteral("photo"), QStringLiteral("<counter>")});
    MakeItem(QStringLiteral("a.jpg"));
    m_database->SourceFileName = m_dir->filePath(QStringLiteral("a.jpg"));

    TConfirmRecorder confirm;
    confirm.Answer = false;
    const TRenameResult cancelled = RenameDropped(1, confirm.CallOut());
    QVERIFY(!cancelled.Confirmed);
    // A refusal must leave no trace: the counter stays at 7, the database is not marked as
    // modified and the file keeps its name.
    QCOMPARE(CounterData(), QStringLiteral("7"));
    QVERIFY(!m_database->Modified);
    QCOMPARE(ReadFile(QStringLiteral("a.jpg")), QByteArray("a.jpg"));

    confirm.Answer = true;
    const TRenameResult renamed = RenameDropped(1, confirm.CallOut());
    QVERIFY(renamed.Moved);
    // Equal texts show that the second run composed "photo7.jpg" again, so asking alone did not
    // consume a number.
    QCOMPARE(confirm.Texts[1], confirm.Texts[0]);
    QVERIFY(confirm.Texts[1].contains(u"パターン組合結果： photo7.jpg"));
    QCOMPARE(ReadFile(QStringLiteral("photo7.jpg")), QByteArray("a.jpg"));
    QCOMPARE(CounterData(), QStringLiteral("8"));
}

// Another program takes the chosen name after the search: it keeps its file, the item takes
// the next number.
void TestDropRename::targetTakenRightBeforeMove()
{
    AddPattern({QStringLiteral("b")});
    MakeItem(QStringLiteral("a.txt"));
    m_database->SourceFileName = m_dir->filePath(QStringLiteral("a.txt"));
    QStringList attempts;
    // Called with the chosen target before each attempt to move. The first two calls occupy
    // "b.txt" and "b (1).txt"; the third leaves "b (2).txt" free, so the move can succeed.
    SetBeforeMoveForTesting([&](const QString& target) {
        attempts << target;
        if (attempts.size() < 3) {
            QFile intruder(target);
            // NewOnly fails on an existing file, so this also checks that the target was still
            // free when it was chosen.
            QVERIFY(intruder.open(QIODevice::NewOnly));
            intruder.write("intruder");
        }
    });

    TConfirmRecorder confirm;
    const TRenameResult result = RenameDropped(1, confirm.CallOut());

    QVERIFY(result.Moved);
    QCOMPARE(attempts,
             QStringList({m_dir->filePath(QStringLiteral("b.txt")), m_dir->filePath(QStringLiteral("b (1).txt")),
                          m_dir->filePath(QStringLiteral("b (2).txt"))}));
    QCOMPARE(result.Target, m_dir->filePath(QStringLiteral("b (2).txt")));
    QCOMPARE(ReadFile(QStringLiteral("b.txt")), QByteArray("intruder"));
    QCOMPARE(ReadFile(QStringLiteral("b (1).txt")), QByteArray("intruder"));
    QCOMPARE(ReadFile(QStringLiteral("b (2).txt")), QByteArray("a.txt"));
}

// Lets the test table hold the enum as a column type. It has to stand at global scope, ahead of
// the first use in addColumn.
Q_DECLARE_METATYPE(TCaseFoldingFolder::TKind)

// On a file system that folds case, a name only the case changes on is the item's own: it is
// renamed in place, without the note on numbering, and undo and redo move it between its two
// spellings.
void TestDropRename::caseOnlyRename_data()
{
    QTest::addColumn<TCaseFoldingFolder::TKind>("kind");
    QTest::addColumn<QString>("source"); // ending in "/": a folder
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("renamedTo");

    using TKind = TCaseFoldingFolder::TKind;
    for (const TKind kind : {TKind::Faked, TKind::Vfat}) {
        const char* on = kind == TKind::Faked ? "faked" : "vfat";
        // The kind is part of the row name, which keeps the four rows apart in the test output.
        QTest::addRow("%s: file", on) << kind << "IMG_0001.JPG"
                                      << "img_0001"
                                      << "img_0001.JPG";
        QTest::addRow("%s: folder", on) << kind << "DCIM/"
                                        << "Dcim"
                                        << "Dcim";
    }
}

void TestDropRename::caseOnlyRename()
{
    QFETCH(TCaseFoldingFolder::TKind, kind);
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    QFETCH(QString, renamedTo);

    const TCaseFoldingFolder folder(kind);
    // A kind that cannot be used here gives a reason, and the row is then skipped instead of
    // failing.
    if (!folder.Skip().isEmpty())
        QSKIP(qPrintable(folder.Skip()));
    AddPattern({pattern});
    const bool isFolder = source.endsWith(u'/');
    const QString sourceName = isFolder ? source.chopped(1) : source;
    // MakeItem would create the item in m_dir, while this test needs it in the case-folding
    // folder.
    if (isFolder) {
        QVERIFY(QDir(folder.Path()).mkdir(sourceName));
    } else {
        QFile file(folder.FilePath(sourceName));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_database->SourceFileName = folder.FilePath(sourceName);

    TConfirmRecorder confirm;
    const TRenameResult result = RenameDropped(1, confirm.CallOut());

    QVERIFY2(result.Moved, qPrintable(result.Reason));
    QCOMPARE(result.Target, folder.FilePath(renamedTo));
    QCOMPARE(confirm.Texts.size(), 1);
    QVERIFY(!confirm.Texts[0].endsWith(Note));
    // The listing shows the spelling actually stored. An existence check would prove nothing, as
    // both spellings find the same item on such a file system.
    QCOMPARE(folder.Names(), QStringList {renamedTo});

    // SourceFileName still holds the old path after the rename, so the step gets both ends of the
    // move.
    TDropStep step = SingleDropStep(m_database->SourceFileName, result, {}, 1);
    const TStepOutcome undone = UndoDropStep(step);
    QCOMPARE(undone.Moves.Items.size(), size_t(1));
    QVERIFY2(undone.Moves.Items[0].Moved, qPrintable(undone.Moves.Items[0].Reason));
    QCOMPARE(folder.Names(), QStringList {sourceName});
    const TStepOutcome redone = RedoDropStep(step);
    QCOMPARE(redone.Moves.Items.size(), size_t(1));
    // Redo must reach the same name without numbering: the item's other spelling does not count as
    // a taken name.
    QVERIFY(redone.Numbered.empty());
    QCOMPARE(folder.Names(), QStringList {renamedTo});
}

void TestDropRename::brokenCompositionEndsBeforeConfirmation_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("counter");

    // Each row also has a counter part, so a counter advanced too early would show up in the
    // checks.
    QTest::newRow("bar in composed name") << QStringList {"a|b", "<counter>"} << "7";
    QTest::newRow("quote in composed name") << QStringList {"\"q\"", "<counter>"} << "7";
    QTest::newRow("tab in composed name") << QStringList {"a\tb", "<counter>"} << "7";
    QTest::newRow("counter that is no number") << QStringList {"a", "<counter>"} << "seven";
}

void TestDropRename::brokenCompositionEndsBeforeConfirmation()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, counter);

    AddCounter(counter);
    AddPattern(parts);
    MakeItem(QStringLiteral("a.txt"));
    m_database->SourceFileName = m_dir->filePath(QStringLiteral("a.txt"));

    TConfirmRecorder confirm;
    // Composing the name fails by exception, not through a result with a reason as a failed move
    // does.
    QVERIFY_THROWS_EXCEPTION(StoreError, RenameDropped(1, confirm.CallOut()));

    QVERIFY(confirm.Texts.isEmpty());
    QCOMPARE(CounterData(), counter);
    QVERIFY(!m_database->Modified);
    // The full listing shows both that "a.txt" kept its name and that no other file was created.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {"a.txt"});
}

// Runs without a GUI application, since the recorder answers in place of a dialog. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDropRename)
#include "tst_droprename.moc"
