/*
 * Runs tarvolin-cli against a temporary folder of small files and compares its exit code, its two
 * output streams and the folder's content with what is expected. init() gives each test, and each
 * data row, a fresh folder with a project whose counter stands at 7, so expected numbers start at
 * photo_7. Files are made with their own name as content, so that after a rename the bytes tell
 * which item ended where. Expected output is built from names in the folder by Path, Out and
 * Renamed in turn. Tests that give the tool relative paths either move this process into the
 * folder and back to the root, or hand the child its working folder.
 */
#include "../support/ItemTimes.h"
#include "../support/MediaFixtures.h"
#include "CliProcess.h"
#include "UnitData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The marker for a file that cannot be opened differs from the empty content of an empty file, so
// one comparison checks both that a file is there and what it holds.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calls init() before each row, and
// takes a slot ending in _data as the source of rows for the slot of the same name. No test may
// rely on files or counters left by another.
class TestCliRename : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void twoSavedRunsContinueTheNumbering();
    void relativeFormsNameTheirItems();
    void dryRunChangesNothing();
    void noTerminalWithoutYesRenamesNothing();
    void terminalAsksOnceForTheBatch_data();
    void terminalAsksOnceForTheBatch();
    void failedItemDoesNotStopTheOthers();
    void batchInArgumentOrder();
    void folderAndAnItemInside();
    void orderOption_data();
    void orderOption();
    void dryRunGivesTheRealRunsNames_data();
    void dryRunGivesTheRealRunsNames();
    void compositionErrorRenamesNothing();
    void refusesEmptyDotAndDotDot();
    void nameBeyondTheLimit_data();
    void nameBeyondTheLimit();
    void optionThatIsAlsoAFile_data();
    void optionThatIsAlsoAFile();
    void failedSaveHasItsOwnExitCode();
    void failedOutputIsReported_data();
    void failedOutputIsReported();
    void previewGivesTheDryRunsNames_data();
    void previewGivesTheDryRunsNames();

private:
    // The result is absolute, so it stays right while a test has changed the working folder. The
    // file need not exist.
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // The path of a name in the folder as the tool prints it.
    QString Out(const QString& name) const { return Printed(Path(name)); }
    void MakeFile(const QString& name);
    // The standard output of renames: one "OLD<TAB>NEW" line per pair of names in the folder.
    QString Renamed(const QList<QPair<QString, QString>>& names) const;

    // Owns the folder. The next init() replaces it, and the folder is deleted with the object, so
    // nothing has to be cleaned up at the end of a test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_project;
};

// The project holds the pattern "photo": "photo_" and a counter standing at 7, the pattern
// "long": 100 characters of 3 bytes each, the pattern "写真", the text itself, and the pattern
// "quote", a name no path may hold.
void TestCliRename::init()
{
    // The new folder is made first, then the assignment destroys the previous QTemporaryDir and
    // with it the previous folder. A process still standing in that folder would keep Windows from
    // removing it, hence the return to the root in the tests that leave it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_project = Path(QStringLiteral("project.tvx"));
    TDataBase store(QStringLiteral("cli-rename-project"));
    // Declared after the store, the query is destroyed before the store whose connection it uses.
    QSqlQuery query(store.Connection());
    // This row is the counter: variable 1 with the value 7. A run without --save leaves it as it
    // is, so two runs in one test both start at photo_7 unless the first one saves.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '7')")));
    QVERIFY(query.exec(
        QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'other'), (2, 'photo'), (3, 'long'), "
                       "(4, '写真'), (5, 'quote')")));
    // Rows with the same rId make up one name, in the order of Sort. Here tId 2 brings the text in
    // Data, and tId 3 the value of the variable vId. So rId 2 is "photo_" followed by variable 1,
    // which makes "a.jpg" into "photo_7.jpg"; the extension is the item's own.
    QVERIFY(query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                      "(1, 1, 2, 'other', 0), (2, 1, 2, 'photo_', 0), (2, 2, 3, NULL, 1), "
                                      "(3, 1, 2, '%1', 0), (4, 1, 2, '写真', 0), (5, 1, 2, 'a\"b', 0)")
                           .arg(QString(100, QChar(u'あ')))));
    store.SaveToFile(m_project);
}

// Writes the given name, any subfolder included, as the content: "sub/d.jpg" holds "sub/d.jpg".
// The subfolder must exist already, because opening a file creates no folder. A failing QVERIFY
// leaves this helper only; the failure is recorded, but the calling test goes on.
void TestCliRename::MakeFile(const QString& name)
{
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(name.toUtf8());
}

QString TestCliRename::Renamed(const QList<QPair<QString, QString>>& names) const
{
    // The pairs must stand in the order the tool prints them, since the text is compared whole. An
    // empty list gives an empty string, which is what a run that renames nothing prints.
    QString lines;
    for (const auto& [from, to] : names)
        lines += Out(from) + u'\t' + Out(to) + u'\n';
    return lines;
}

void TestCliRename::twoSavedRunsContinueTheNumbering()
{
#ifdef Q_OS_WIN
    const QString secondName = QStringLiteral("b c.jpg"); // Windows takes no tab in a name
#else
    // A tab is also what separates OLD from NEW in the output, so this name shows that a tab
    // inside a path is escaped and the line can still be split in two.
    const QString secondName = QStringLiteral("b\tc.jpg");
#endif
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(secondName);

    const TRun first = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                               Path(QStringLiteral("a.jpg")), QStringLiteral("--yes"), QStringLiteral("--save")});
    QCOMPARE(first.ExitCode, 0);
    QCOMPARE(first.Out, Renamed({{"a.jpg", "photo_7.jpg"}}));

    // A relative path is taken from the working folder; OLD and NEW are printed whole, escaped.
    QDir::setCurrent(m_dir->path());
    // Starts from the counter the first run saved: 7 was used, so this item gets 8. Had the first
    // run not saved, the number would be 7 again and the name already taken.
    const TRun second = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), secondName,
                                QStringLiteral("--yes"), QStringLiteral("--save")});
    QDir::setCurrent(QDir::rootPath()); // Windows removes no folder that is a working folder
    QCOMPARE(second.ExitCode, 0);
    QCOMPARE(second.Out, Out(secondName) + u'\t' + Out(QStringLiteral("photo_8.jpg")) + u'\n');

    // The contents are the original names, so these two lines show that each item went to the name
    // printed for it.
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_7.jpg"))), QByteArray("a.jpg"));
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_8.jpg"))), secondName.toUtf8());
}

// Relative paths, clean or not, name the items below the working folder and are printed whole
// and clean.
void TestCliRename::relativeFormsNameTheirItems()
{
    // Needed before the files are made, since MakeFile cannot create "sub/d.jpg" without it; the
    // path "sub/../c.jpg" goes through it too.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "sub/d.jpg"})
        MakeFile(QString::fromLatin1(name));

    QDir::setCurrent(m_dir->path());
    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), QStringLiteral("a.jpg"),
                             QStringLiteral("./b.jpg"), QStringLiteral("sub/../c.jpg"), QStringLiteral("sub//d.jpg"),
                             QStringLiteral("--yes")});
    QDir::setCurrent(QDir::rootPath()); // Windows removes no folder that is a working folder

    QCOMPARE(run.Err, QString());
    // One counter serves the whole batch, whatever folder an item lies in: "sub/d.jpg" gets 10,
    // not a fresh 7, and stays in its own folder.
    QCOMPARE(run.Out,
             Renamed({{"a.jpg", "photo_7.jpg"},
                      {"b.jpg", "photo_8.jpg"},
                      {"c.jpg", "photo_9.jpg"},
                      {"sub/d.jpg", "sub/photo_10.jpg"}}));
    QCOMPARE(run.ExitCode, 0);
}

void TestCliRename::dryRunChangesNothing()
{
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(QStringLiteral("b.jpg"));
    const QByteArray projectBefore = ReadFile(m_project);

    // --save is given on purpose: together with --dry-run it must not write the counters either,
    // which the comparison of the project's bytes below checks.
    const TRun run
        = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), Path(QStringLiteral("a.jpg")),
                  Path(QStringLiteral("b.jpg")), QStringLiteral("--dry-run"), QStringLiteral("--save")});

    QCOMPARE(run.ExitCode, 0);
    QCOMPARE(run.Out, Renamed({{"a.jpg", "photo_7.jpg"}, {"b.jpg", "photo_8.jpg"}}));
    // The whole listing is compared rather than the two items alone, so an additional file left
    // behind by the dry run would fail the test as well.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("project.tvx")}));
    QCOMPARE(ReadFile(m_project), projectBefore);
}

void TestCliRename::noTerminalWithoutYesRenamesNothing()
{
    MakeFile(QStringLiteral("a.jpg"));
    const QByteArray projectBefore = ReadFile(m_project);

    // There is neither --yes nor a terminal to ask on, so consent cannot be had. The run must stop
    // before the first move, and --save must not touch the project.
    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                             Path(QStringLiteral("a.jpg")), QStringLiteral("--save")});

    QCOMPARE(run.ExitCode, 2);
    QVERIFY(run.Out.isEmpty());
    QVERIFY(run.Err.contains(u"--yes"));
    QCOMPARE(ReadFile(Path(QStringLiteral("a.jpg"))), QByteArray("a.jpg"));
    QCOMPARE(ReadFile(m_project), projectBefore);
}

void TestCliRename::terminalAsksOnceForTheBatch_data()
{
    // The rows are shared with the other tests that need a typed answer. They have to supply the
    // columns "answer" and "exitCode", which the test fetches by these names.
    AddAnswerRows();
}

// script(1) gives the command a terminal: the table of every old and new path comes first,
// then one question for all of them.
void TestCliRename::terminalAsksOnceForTheBatch()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, exitCode);
    if (const QString reason = NoTerminalReason(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(QStringLiteral("b.jpg"));
    // Stands in the way of the second item: a.jpg becomes photo_7.jpg, while b.jpg would become
    // photo_8.jpg and gets "photo_8 (1).jpg" instead. This is what brings the remark about the
    // number in brackets into the expected text.
    MakeFile(QStringLiteral("photo_8.jpg"));
    const QByteArray projectBefore = ReadFile(m_project);
    // Standard error goes to a file, which separates the table and the question from whatever else
    // the terminal shows. The single quotes keep the shell from splitting or expanding the paths.
    // Passing the five values to one arg() call fills them in together, so a percent sign in a
    // path is not taken for a placeholder.
    const QString command = QStringLiteral("'%1' rename '%2' photo '%3' '%4' --save 2>'%5'")
                                .arg(QStringLiteral(TARVOLIN_CLI_PATH), m_project, Path(QStringLiteral("a.jpg")),
                                     Path(QStringLiteral("b.jpg")), Path(QStringLiteral("questions.txt")));

    QCOMPARE(RunOnTerminal(command, answer), exitCode);
    const QString questions = QString::fromUtf8(ReadFile(Path(QStringLiteral("questions.txt"))));
    // Compared whole and for accepted and refused answers alike: a second question, or a table
    // printed after the question, would not match.
    QCOMPARE(questions,
             Path(QStringLiteral("a.jpg")) + QStringLiteral(" -> ") + Path(QStringLiteral("photo_7.jpg")) + u'\n'
                 + Path(QStringLiteral("b.jpg")) + QStringLiteral(" -> ") + Path(QStringLiteral("photo_8 (1).jpg"))
                 + u'\n' + QStringLiteral("A number in brackets was added where the name is taken.\n")
                 + QStringLiteral("Rename? [y/N] "));
    const bool renamed = exitCode == 0;
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_7.jpg"))), renamed ? QByteArray("a.jpg") : "<missing>");
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_8 (1).jpg"))), renamed ? QByteArray("b.jpg") : "<missing>");
    // The project must differ exactly when the batch was renamed: a confirmed run saves the
    // counter, a declined one leaves the file byte for byte as it was.
    QCOMPARE(ReadFile(m_project) == projectBefore, !renamed);
}

// The vanished item still takes its number, as a failed move does; the next item goes on.
void TestCliRename::failedItemDoesNotStopTheOthers()
{
    MakeFile(QStringLiteral("b.jpg"));

    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                             Path(QStringLiteral("gone.jpg")), Path(QStringLiteral("b.jpg")), QStringLiteral("--yes")});

    QCOMPARE(run.ExitCode, 1);
    // gone.jpg was never created but used up 7, so b.jpg gets 8. Only the move that was made has a
    // line in the output.
    QCOMPARE(run.Out, Renamed({{"b.jpg", "photo_8.jpg"}}));
    QVERIFY(run.Err.contains(QDir::toNativeSeparators(Path(QStringLiteral("gone.jpg")))));
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_8.jpg"))), QByteArray("b.jpg"));
}

// A folder and an item inside it, folder first: both are renamed, the item first, while its path
// holds; the printed log undoes both, the folder first.
void TestCliRename::folderAndAnItemInside()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("A")));
    MakeFile(QStringLiteral("A/x.jpg"));

    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("other"), Path(QStringLiteral("A")),
                             Path(QStringLiteral("A/x.jpg")), QStringLiteral("--yes")});
    QCOMPARE(run.Err, QString());
    QCOMPARE(run.ExitCode, 0);
    // The lines follow the order of the moves, not of the arguments. With the folder moved first,
    // "A/x.jpg" would no longer exist when its turn came.
    QCOMPARE(run.Out, Renamed({{"A/x.jpg", "A/other.jpg"}, {"A", "other"}}));
    QCOMPARE(ReadFile(Path(QStringLiteral("other/other.jpg"))), QByteArray("A/x.jpg"));

    // The output of rename serves unchanged as the log for undo. It lies beside the renamed
    // folder, not inside it, so its path holds while the folder gets its old name back.
    QFile log(Path(QStringLiteral("rename.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(run.Out.toUtf8());
    log.close();
    // Undo has to go through the lines from the last to the first: "other" becomes "A" again, and
    // only then does "A/other.jpg" from the first line exist and can become "A/x.jpg".
    const TRun undo = RunCli({QStringLiteral("undo"), log.fileName(), QStringLiteral("--yes")});
    QCOMPARE(undo.Err, QString());
    QCOMPARE(undo.ExitCode, 0);
    QCOMPARE(ReadFile(Path(QStringLiteral("A/x.jpg"))), QByteArray("A/x.jpg"));
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("other"))));
}

// The items are renamed in the order given, each counter value one item further, and a name
// planned for an earlier item is taken for the later ones.
void TestCliRename::batchInArgumentOrder()
{
    MakeFile(QStringLiteral("IMG_10.jpg"));
    MakeFile(QStringLiteral("IMG_2.jpg"));
    MakeFile(QStringLiteral("c.jpg"));
    MakeFile(QStringLiteral("d.jpg"));

    // IMG_2 is given before IMG_10, although plain text order would put IMG_10 first and hand it
    // photo_7.jpg. The expected lines therefore fail if the names are sorted as text.
    const TRun photos
        = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), Path(QStringLiteral("IMG_2.jpg")),
                  Path(QStringLiteral("IMG_10.jpg")), QStringLiteral("--yes"), QStringLiteral("--save")});
    QCOMPARE(photos.ExitCode, 0);
    QCOMPARE(photos.Out, Renamed({{"IMG_2.jpg", "photo_7.jpg"}, {"IMG_10.jpg", "photo_8.jpg"}}));

    // This pattern has no counter, so both items come to "other.jpg". The first takes it and the
    // second gets "other (1).jpg".
    const TRun others = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("other"),
                                Path(QStringLiteral("c.jpg")), Path(QStringLiteral("d.jpg")), QStringLiteral("--yes")});
    QCOMPARE(others.ExitCode, 0);
    QCOMPARE(others.Out, Renamed({{"c.jpg", "other.jpg"}, {"d.jpg", "other (1).jpg"}}));

    // The saved counter continues after the batch.
    MakeFile(QStringLiteral("e.jpg"));
    // The dry run only reads the counter back. Two photos were renamed and saved from 7, so the
    // next number is 9; the run with "other" in between neither uses the counter nor saves.
    const TRun next = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                              Path(QStringLiteral("e.jpg")), QStringLiteral("--dry-run")});
    QCOMPARE(next.Out, Renamed({{"e.jpg", "photo_9.jpg"}}));
}

void TestCliRename::orderOption_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // The items in the order they take the counter (photo_7, photo_8...); for a refused option,
    // the words of the refusal.
    QTest::addColumn<QStringList>("ordered");
    // Chosen so that the four orders give four different sequences. The folder stands third here,
    // so the rows that put folders first can be told from the ones that keep the given order.
    const QStringList given {"IMG_10.jpg", "a.txt", "sub", "IMG_2.jpg"};
    QTest::newRow("none: as given") << QStringList {} << 0 << given;
    QTest::newRow("given") << QStringList {"--order", "given"} << 0 << given;
    // The folder first although "a.txt" sorts before "sub"; numbers by value.
    QTest::newRow("name, folders before files")
        << QStringList {"--order=name"} << 0 << QStringList {"sub", "a.txt", "IMG_2.jpg", "IMG_10.jpg"};
    // The pictures by their Exif dates (2021), the text by its modification time (2024).
    QTest::newRow("taken") << QStringList {"--order", "taken"} << 0
                           << QStringList {"sub", "IMG_10.jpg", "IMG_2.jpg", "a.txt"};
    // The folder has the latest time, 5 January, and still comes first. The files follow from the
    // oldest: IMG_2.jpg of 1 January, a.txt of the 2nd, IMG_10.jpg of the 3rd.
    QTest::newRow("modified") << QStringList {"--order", "modified"} << 0
                              << QStringList {"sub", "IMG_2.jpg", "a.txt", "IMG_10.jpg"};
    // In the refused rows the last column holds a single string, the message without the program's
    // name in front, instead of a list of items.
    QTest::newRow("bad value") << QStringList {"--order", "date"} << 2
                               << QStringList {"--order: unknown order \"date\"; use given, name, taken or modified"};
    QTest::newRow("no value") << QStringList {"--order"} << 2
                              << QStringList {"--order needs an order: given, name, taken or modified"};
}

// The order decides which item takes which counter value and the order of the lines; preview
// gives the dry run's names in the same order.
void TestCliRename::orderOption()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, ordered);
    const QDateTime january2(QDate(2024, 1, 2), QTime(12, 0));
    const auto write = [&](const QString& name, const QByteArray& bytes, const QDateTime& modified) {
        QFile file(Path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before the time is set, because bytes still buffered would be written on closing
        // and give the file a new modification time.
        file.close();
        QVERIFY(ItemTimes::SetModificationTime(Path(name), modified));
    };
    // The two dates of the pictures run against each other: IMG_10.jpg was taken a day before
    // IMG_2.jpg but modified two days after it. Reading the wrong date would swap them in the
    // "taken" or the "modified" row.
    write(QStringLiteral("IMG_10.jpg"), MediaFixtures::Jpeg("2021:03:04 05:06:07"), january2.addDays(1));
    write(QStringLiteral("IMG_2.jpg"), MediaFixtures::Jpeg("2021:03:05 05:06:07"), january2.addDays(-1));
    write(QStringLiteral("a.txt"), "a", january2);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    QVERIFY(ItemTimes::SetModificationTime(Path(QStringLiteral("sub")), january2.addDays(3)));
    const QStringList paths {Path("IMG_10.jpg"), Path("a.txt"), Path("sub"), Path("IMG_2.jpg")};

    const TRun dryRun = RunCli(QStringList {"rename", m_project, "photo", "--dry-run"} + paths + options);
    const TRun preview = RunCli(QStringList {"preview", m_project, "photo"} + paths + options);

    QCOMPARE(dryRun.ExitCode, exitCode);
    QCOMPARE(preview.ExitCode, exitCode);
    // Both commands must refuse in the same words and print no names. The test ends here, since
    // "ordered" then holds the message and cannot be read as items.
    if (exitCode != 0) {
        QVERIFY2(dryRun.Err.startsWith(QStringLiteral("tarvolin-cli: ") + ordered.first() + u'\n'),
                 qPrintable(dryRun.Err));
        QCOMPARE(preview.Err, dryRun.Err);
        QVERIFY(dryRun.Out.isEmpty() && preview.Out.isEmpty());
        return;
    }
    QList<QPair<QString, QString>> renames;
    QString names;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // The item at place i takes the number 7 + i and keeps its extension from the last dot.
        // "sub" is set apart because it has no dot: lastIndexOf would give -1 and mid(-1) the
        // whole name, making "photo_7sub". For --order=name the result is photo_7, photo_8.txt,
        // photo_9.jpg, photo_10.jpg.
        const QString name = QStringLiteral("photo_%1").arg(7 + i)
            + (ordered[i] == u"sub" ? QString() : ordered[i].mid(ordered[i].lastIndexOf(u'.')));
        renames.append({ordered[i], name});
        names += name + u'\n';
    }
    QCOMPARE(dryRun.Out, Renamed(renames));
    // preview prints the bare new names, one to a line, where the dry run prints pairs of whole
    // paths.
    QCOMPARE(preview.Out, names);
}

void TestCliRename::dryRunGivesTheRealRunsNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("targets");

    // The test puts photo_8.jpg on disk, and here it is not among the items, so it keeps its name.
    // b.jpg gets "photo_8 (1).jpg"; the number in brackets does not disturb the counter, and c.jpg
    // gets 9.
    QTest::newRow("a name taken on disk") << QStringLiteral("photo") << QStringList {"a.jpg", "b.jpg", "c.jpg"}
                                          << QStringList {"photo_7.jpg", "photo_8 (1).jpg", "photo_9.jpg"};
    // photo_8.jpg leaves its name before photo_9.jpg takes it.
    QTest::newRow("renumbered in place") << QStringLiteral("photo") << QStringList {"photo_8.jpg", "photo_9.jpg"}
                                         << QStringList {"photo_7.jpg", "photo_8.jpg"};
    // Windows takes the second name for the first one's: the plan numbers it, as the move would.
    QTest::newRow("extensions apart in case only") << QStringLiteral("写真") << QStringList {"x.JPG", "y.jpg"}
#ifdef Q_OS_WIN
                                                   << QStringList {"写真.JPG", "写真 (1).jpg"};
#else
                                                   << QStringList {"写真.JPG", "写真.jpg"};
#endif
}

void TestCliRename::dryRunGivesTheRealRunsNames()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, items);
    QFETCH(QStringList, targets);
    // In the row "renumbered in place" this file is also the first item. MakeFile then merely
    // writes the same content into it again.
    MakeFile(QStringLiteral("photo_8.jpg"));
    QStringList arguments {QStringLiteral("rename"), m_project, pattern};
    QList<QPair<QString, QString>> renames;
    for (qsizetype i = 0; i < items.size(); ++i) {
        MakeFile(items[i]);
        arguments << Path(items[i]);
        renames.append({items[i], targets[i]});
    }

    // The dry run has to come first, while the items still have their old names. Neither run
    // saves, so both count from 7 and their output can be compared directly.
    const TRun dry = RunCli(arguments + QStringList {QStringLiteral("--dry-run")});
    const TRun real = RunCli(arguments + QStringList {QStringLiteral("--yes")});

    QCOMPARE(dry.ExitCode, 0);
    QCOMPARE(real.ExitCode, 0);
    QCOMPARE(dry.Out, Renamed(renames));
    QCOMPARE(real.Out, dry.Out);
    // Equal output does not prove the moves. The contents do: after renumbering in place,
    // photo_7.jpg must hold "photo_8.jpg" and photo_8.jpg must hold "photo_9.jpg", so neither was
    // overwritten.
    for (qsizetype i = 0; i < items.size(); ++i)
        QCOMPARE(ReadFile(Path(targets[i])), items[i].toUtf8());
}

// A name that cannot be composed for one item ends the batch before anything is moved.
void TestCliRename::compositionErrorRenamesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("Windows takes no control character in a file name, so no such item can be made");
#endif
    MakeFile(QStringLiteral("a.jpg"));
    MakeFile(QStringLiteral("b\x01.jpg"));
    TDataBase store(QStringLiteral("cli-rename-source-name"));
    QSqlQuery query(store.Connection());
    QVERIFY(query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'own')")));
    // The single part with tId 1 stands for the item's own name. That carries the control
    // character of the second item into its new name, where it is not allowed; the patterns made
    // in init() take nothing from the item but its extension.
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 1, '', 0)")));
    const QString project = Path(QStringLiteral("own.tvx"));
    store.SaveToFile(project);

    // The item that can be named comes first, so the run must find the trouble with the second one
    // before it starts to move or print anything.
    const TRun run = RunCli({QStringLiteral("rename"), project, QStringLiteral("own"), Path(QStringLiteral("a.jpg")),
                             Path(QStringLiteral("b\x01.jpg")), QStringLiteral("--yes")});

    QCOMPARE(run.ExitCode, 1);
    QVERIFY(run.Out.isEmpty());
    QVERIFY(run.Err.startsWith(QStringLiteral("tarvolin-cli: ")));
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("a.jpg"))));
    QVERIFY(QFileInfo::exists(Path(QStringLiteral("b\x01.jpg"))));
}

// An empty argument, "." and ".." would name the working folder or its parent.
void TestCliRename::refusesEmptyDotAndDotDot()
{
    QVERIFY(QDir().mkpath(Path(QStringLiteral("work/sub"))));
    // With "work" as the working folder, the arguments name real folders inside the temporary one:
    // "." and "sub/.." are "work", ".." is the temporary folder, "sub/./" is "work/sub". A rename
    // that was not refused would show in the listings below.
    QVERIFY(QDir::setCurrent(Path(QStringLiteral("work"))));
    MakeFile(QStringLiteral("work/b.jpg"));

    const TRun run = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("photo"), QString(),
                             QStringLiteral("."), QStringLiteral(".."), QStringLiteral("sub/.."),
                             QStringLiteral("sub/./"), QStringLiteral("b.jpg"), QStringLiteral("--yes")});
    QDir::setCurrent(QDir::rootPath());

    QCOMPARE(run.ExitCode, 1);
    // Refused arguments take no number, so b.jpg gets 7 although it is the sixth path. This
    // differs from an item that has vanished, which uses up its number.
    QCOMPARE(run.Out, Renamed({{"work/b.jpg", "work/photo_7.jpg"}}));
    const QString refused = QStringLiteral(": a path ending in \".\" or \"..\" names no item to rename\n");
    // One message for each refused argument, in the order given, with the path as it was typed:
    // "sub/./" is not cleaned first. The empty argument has no path to show and gets a sentence of
    // its own.
    QCOMPARE(run.Err,
             QStringLiteral("tarvolin-cli: an empty path names no item to rename\n") + QStringLiteral("tarvolin-cli: .")
                 + refused + QStringLiteral("tarvolin-cli: ..") + refused + QStringLiteral("tarvolin-cli: sub/..")
                 + refused + QStringLiteral("tarvolin-cli: sub/./") + refused);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("project.tvx"), QStringLiteral("work")}));
    QCOMPARE(QDir(Path(QStringLiteral("work"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("photo_7.jpg"), QStringLiteral("sub")}));
}

// The name has 100 characters but 304 bytes: more than the file system takes. The dry run
// says so as the real run does.
void TestCliRename::nameBeyondTheLimit_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("real run") << QStringLiteral("--yes");
    QTest::newRow("dry run") << QStringLiteral("--dry-run");
}

void TestCliRename::nameBeyondTheLimit()
{
    QFETCH(QString, mode);
#ifdef Q_OS_WIN
    QSKIP("Windows counts a name's length in UTF-16 units (at most 255), not bytes: the 100 characters fit");
#endif
    MakeFile(QStringLiteral("a.jpg"));
    // The new name is 100 characters of 3 bytes and ".jpg", 304 bytes in UTF-8, where the usual
    // Linux file systems stop at 255. A dry run makes no move that could fail, so it has to find
    // this out by itself and report it in the system's words.
    const TRun run
        = RunCli({QStringLiteral("rename"), m_project, QStringLiteral("long"), Path(QStringLiteral("a.jpg")), mode});
    QCOMPARE(run.ExitCode, 1);
    QCOMPARE(run.Out, QString());
    QCOMPARE(run.Err,
             QStringLiteral("tarvolin-cli: ") + Path(QStringLiteral("a.jpg"))
                 + QStringLiteral(": File name too long\n"));
    QCOMPARE(ReadFile(Path(QStringLiteral("a.jpg"))), QByteArray("a.jpg"));
}

void TestCliRename::optionThatIsAlsoAFile_data()
{
    QTest::addColumn<QStringList>("files"); // in the working folder
    QTest::addColumn<QStringList>("arguments"); // after the project and the pattern "photo"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err"); // a text standard error must hold
    QTest::addColumn<QStringList>("after");

    // What `tarvolin-cli rename project.tvx photo *` gives the tool.
    const QString refused = QStringLiteral(" is both an option and the item ./%1 in the working folder; nothing done: "
                                           "write -- before the paths to take it as a path");
    // "after" equals "files" in the refused rows: nothing may be renamed, a.jpg included.
    QTest::newRow("--yes from a glob") << QStringList {"--yes", "a.jpg"} << QStringList {"--yes", "a.jpg"} << 2
                                       << QStringLiteral("--yes") + refused.arg(QStringLiteral("--yes"))
                                       << QStringList {"--yes", "a.jpg"};
    // --yes is typed and no file has that name, so the refusal must pick out --save, the one
    // option that is also an item.
    QTest::newRow("--save from a glob, --yes typed")
        << QStringList {"--save", "a.jpg"} << QStringList {"--save", "a.jpg", "--yes"} << 2
        << QStringLiteral("--save") + refused.arg(QStringLiteral("--save")) << QStringList {"--save", "a.jpg"};
    // The whole argument is compared with the names in the folder, its value and the equals sign
    // included.
    QTest::newRow("--at= from a glob") << QStringList {"--at=2024-01-02", "a.jpg"}
                                       << QStringList {"--at=2024-01-02", "a.jpg", "--dry-run"} << 2
                                       << QStringLiteral("--at=2024-01-02")
            + refused.arg(QStringLiteral("--at=2024-01-02"))
                                       << QStringList {"--at=2024-01-02", "a.jpg"};
#ifndef Q_OS_WIN // a Windows user may make no symbolic link without a privilege
    // The link's target does not exist, so a check that follows links would miss it. For the same
    // reason QDir::Files leaves it out of the listing, and "after" holds a.jpg alone.
    QTest::newRow("--yes, a link to nothing")
        << QStringList {"link:--yes", "a.jpg"} << QStringList {"--yes", "a.jpg"} << 2
        << QStringLiteral("--yes") + refused.arg(QStringLiteral("--yes")) << QStringList {"a.jpg"};
#endif
    // The first "--yes" stays an option though a file has that name, because "--" marks where the
    // paths begin. The second is the file: it has no extension and becomes "photo_7", and a.jpg
    // becomes "photo_8.jpg".
    QTest::newRow("-- before the glob: the option and the file each as written")
        << QStringList {"--yes", "a.jpg"} << QStringList {"--yes", "--", "--yes", "a.jpg"} << 0 << QString()
        << QStringList {"photo_7", "photo_8.jpg"};
}

// `touch -- --yes` and a glob: the file would turn the option on.
void TestCliRename::optionThatIsAlsoAFile()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QStringList, after);
    QVERIFY(QDir().mkpath(Path(QStringLiteral("work"))));
    for (const QString& file : files) {
        // "link:" is a mark for this test, not part of the name: mid(5) drops its five characters.
        // The target "gone" is never created, so the link leads nowhere.
        if (file.startsWith(u"link:"))
            QVERIFY(QFile::link(Path(QStringLiteral("gone")), Path(QStringLiteral("work/") + file.mid(5))));
        else
            MakeFile(QStringLiteral("work/") + file);
    }

    // The child inherits this folder. It is where the tool looks for items named like its options,
    // and the arguments are relative to it.
    QVERIFY(QDir::setCurrent(Path(QStringLiteral("work"))));
    const TRun run = RunCli(QStringList {QStringLiteral("rename"), m_project, QStringLiteral("photo")} + arguments);
    QDir::setCurrent(QDir::rootPath());

    QCOMPARE(run.ExitCode, exitCode);
    if (err.isEmpty())
        QCOMPARE(run.Err, QString());
    else
        QVERIFY2(run.Err.startsWith(QStringLiteral("tarvolin-cli: ") + err + u'\n'), qPrintable(run.Err));
    QCOMPARE(QDir(Path(QStringLiteral("work"))).entryList(QDir::Files, QDir::Name), after);
}

// The items are renamed but their counters are not saved: neither success nor bad usage.
void TestCliRename::failedSaveHasItsOwnExitCode()
{
#ifdef Q_OS_WIN
    QSKIP("the save is made to fail by a file size limit, which Windows does not have");
#else
    MakeFile(QStringLiteral("a.jpg"));
    // The shell's unit for "ulimit -f 1" is 512 or 1024 bytes, so a project of more than 1024
    // bytes is beyond the limit either way. Without the check below, a smaller project might be
    // saved and the test would fail for the wrong reason.
    const QByteArray projectBefore = ReadFile(m_project);
    // The project is larger than the limit, and the process is told that a write beyond it
    // fails instead of ending the process.
    QVERIFY(projectBefore.size() > 1024);
    QProcess process;
    // The argument after the script becomes $0 and the others "$@", so paths need no quoting. exec
    // puts the tool in the shell's place, and both the limit and the ignored signal carry over to
    // it. The limit applies to files, not to the pipes that carry the output.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\""),
                   QStringLiteral(TARVOLIN_CLI_PATH), QStringLiteral("rename"), m_project, QStringLiteral("photo"),
                   Path(QStringLiteral("a.jpg")), QStringLiteral("--yes"), QStringLiteral("--save")});
    QVERIFY(process.waitForFinished(60000));

    // The line for the rename is still printed and the item is moved; 3 tells that only the saving
    // failed. The old project must survive the failed write unchanged.
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), Renamed({{"a.jpg", "photo_7.jpg"}}));
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).startsWith(QStringLiteral("tarvolin-cli: ") + m_project));
    QCOMPARE(ReadFile(Path(QStringLiteral("photo_7.jpg"))), QByteArray("a.jpg"));
    QCOMPARE(ReadFile(m_project), projectBefore);
#endif
}

void TestCliRename::failedOutputIsReported_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("after");

    // The full listing of the folder before the run. Commands that only report must leave it like
    // this even though their output is lost.
    const QStringList untouched {"a.jpg", "b.jpg", "c.jpg", "moved.jpg", "project.tvx", "undo.log"};
    // The first line cannot be written: the next move is not made.
    QTest::newRow("rename") << QStringList {"rename", "project.tvx", "photo", "a.jpg", "b.jpg", "c.jpg", "--yes"} << 1
                            << QStringList {"b.jpg", "c.jpg", "moved.jpg", "photo_7.jpg", "project.tvx", "undo.log"};
    QTest::newRow("rename --dry-run") << QStringList {"rename", "project.tvx", "photo", "a.jpg", "b.jpg", "--dry-run"}
                                      << 1 << untouched;
    QTest::newRow("list") << QStringList {"list", "project.tvx"} << 1 << untouched;
    QTest::newRow("preview") << QStringList {"preview", "project.tvx", "photo", "a.jpg"} << 1 << untouched;
    QTest::newRow("--help") << QStringList {"list", "--help"} << 1 << untouched;
    // The items are restored; only the report of it is lost.
    QTest::newRow("undo") << QStringList {"undo", "undo.log", "--yes"} << 1
                          << QStringList {"a.jpg", "b.jpg", "back.jpg", "c.jpg", "project.tvx", "undo.log"};
}

// Standard output on a full disk: the reason on standard error and an exit code that says so.
void TestCliRename::failedOutputIsReported()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, after);
#ifdef Q_OS_WIN
    QSKIP("Windows has no device that refuses every write");
#else
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "moved.jpg"})
        MakeFile(QString::fromLatin1(name));
    QFile log(Path(QStringLiteral("undo.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    // A log line as rename prints it, old path first: moved.jpg is the file on disk and back.jpg
    // the name undo has to give back.
    log.write(QFile::encodeName(Path(QStringLiteral("back.jpg")) + u'\t' + Path(QStringLiteral("moved.jpg")) + u'\n'));
    log.close();

    // Each write to /dev/full fails as on a full disk. The arguments are relative, so the
    // temporary folder is passed along for them to be found in.
    const TRun run = RunCliWithOutputTo(QStringLiteral("/dev/full"), arguments, m_dir->path());

    QCOMPARE(run.ExitCode, exitCode);
    QVERIFY2(run.Err.contains(QStringLiteral("tarvolin-cli: standard output: No space left on device")),
             qPrintable(run.Err));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name), after);
#endif
}

void TestCliRename::previewGivesTheDryRunsNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("names"); // what preview prints
    QTest::addColumn<int>("exitCode"); // preview's

    // photo_8.jpg is on disk in each row, so the second path gets the number in brackets, and the
    // counter goes on to 9, 10 and 11.
    QTest::newRow("each counter one step further for each path")
        << QStringLiteral("photo") << QStringList {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}
        << QStringList {"photo_7.jpg", "photo_8 (1).jpg", "photo_9.jpg", "photo_10.jpg", "photo_11.jpg"} << 0;
    QTest::newRow("a name planned for an earlier path")
        << QStringLiteral("写真") << QStringList {"a.txt", "b.txt"} << QStringList {"写真.txt", "写真 (1).txt"} << 0;
    // No names are expected in a refused row. The test then demands empty output from both
    // commands.
    QTest::newRow("a name no path may hold")
        << QStringLiteral("quote") << QStringList {"a.jpg", "b.jpg"} << QStringList {} << 2;
#ifndef Q_OS_WIN // Windows counts a name's length in UTF-16 units: the 100 characters fit
    QTest::newRow("a name beyond the file system's limit")
        << QStringLiteral("long") << QStringList {"a.jpg"} << QStringList {} << 2;
#endif
}

// preview prints the names rename --dry-run gives the same paths, and refuses what it refuses,
// in the same words.
void TestCliRename::previewGivesTheDryRunsNames()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, items);
    QFETCH(QStringList, names);
    QFETCH(int, exitCode);
    MakeFile(QStringLiteral("photo_8.jpg"));
    QStringList paths;
    for (const QString& item : items) {
        MakeFile(item);
        paths << Path(item);
    }

    const TRun preview = RunCli(QStringList {QStringLiteral("preview"), m_project, pattern} + paths);
    const TRun dryRun
        = RunCli(QStringList {QStringLiteral("rename"), m_project, pattern, QStringLiteral("--dry-run")} + paths);

    // Only preview's exit code is compared with the column, because the two commands differ: for
    // the name that is too long preview ends with 2, the dry run with 1. The messages must be the
    // same.
    QCOMPARE(preview.ExitCode, exitCode);
    QCOMPARE(preview.Err, dryRun.Err);
    // Without names the expected output is empty; join() and the last newline would otherwise ask
    // for one blank line.
    QCOMPARE(preview.Out, names.isEmpty() ? QString() : names.join(u'\n') + u'\n');
    QList<QPair<QString, QString>> renames;
    for (qsizetype i = 0; i < names.size(); ++i)
        renames.append({items[i], names[i]});
    QCOMPARE(dryRun.Out, Renamed(renames));
}

// The guiless main sets up a QCoreApplication, so the tests need no display. The class with
// Q_OBJECT is defined in this source file, which is why the code moc generates for it is included
// at the end.
QTEST_GUILESS_MAIN(TestCliRename)
#include "tst_clirename.moc"
