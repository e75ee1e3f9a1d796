/*
 * Tests saving and loading of project files through TDataBase, down to the bytes on disk. One
 * sample project is saved once, its archive entries are kept, and most load cases are altered
 * copies of them, packed again by the small ZIP builder here. A successful load has to replace the
 * tables and clear Modified; a failed one has to leave tables, lists and Modified as they were and
 * show a single general message. The save tests check that a failed save keeps the old file and
 * that a good one keeps name, link and permissions. The sample has to exist before the load cases
 * are built, since they copy its entries.
 */
#include "../support/SystemTexts.h"
#include "Clock.h"
#include "ProjectArchive.h"
#include "StoreErrors.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sys/stat.h>
#ifndef Q_OS_WIN
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

// This is the text the user sees for a failed load; the precise cause comes back separately
// through the reason argument of LoadFromFile.
const QString LoadFailed = QStringLiteral("ファイルを正しく扱えませんでした。");

bool Exec(TDataBase& db, const QString& sql)
{
    QSqlQuery query(db.Connection());
    return query.exec(sql);
}

// Every row of a SELECT, values separated by "|", rows by ";".
QString Dump(TDataBase& db, const QString& sql)
{
    // NULL and an empty string both come out as empty text here, so queries that must tell them
    // apart wrap the column in quote(). A query that fails yields "error", which matches no
    // expected dump.
    QSqlQuery query(db.Connection());
    if (!query.exec(sql))
        return QStringLiteral("error");
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(u'|');
    }
    return rows.join(u';');
}

// Row counts of variables, patterns and parts, as "v/r/p".
QString Counts(TDataBase& db)
{
    return Dump(db,
                QStringLiteral("SELECT (SELECT count(*) FROM VariablesTable) || '/' || (SELECT count(*) FROM "
                               "RenamesTable) || '/' || (SELECT count(*) FROM PatternsTable)"));
}

void FillSample(TDataBase& db)
{
    // The ids, the Sort values and the order of insertion disagree on purpose: variable 7 has Sort
    // 1 but is inserted second. NULL, an empty string and a character outside the 16-bit range are
    // included because each could be lost on the way through XML.
    QVERIFY(Exec(db,
                 QStringLiteral("INSERT INTO VariablesTable(vId, Sort, Name, Type, Data) VALUES "
                                "(4, 2, '😀変数', 2, NULL), (7, 1, '', 4, '0'), (2, 3, 'n', 2, '')")));
    QVERIFY(Exec(db, QStringLiteral("INSERT INTO RenamesTable(rId, Sort, Name) VALUES (5, 9, 'B😀'), (3, 4, 'A')")));
    // The parts belong to patterns 5 and 3, and one of them refers to variable 4, so a load that
    // renumbered rows would break these references.
    QVERIFY(Exec(db,
                 QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES "
                                "(5, 1, 2, 'x', 0), (5, 2, 3, NULL, 4), (3, 1, 1, NULL, 0)")));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Comparing with the full size turns a short write into a failure. An empty array still
    // creates an empty file, as 0 bytes written equals size 0.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- hand-made archives, for what the program's own writer never produces

struct FixtureEntry
{
    // Crc and Size, when set, go into both headers in place of the true values, which makes an
    // entry that lies about its content; unset, they are computed from Data.
    QByteArray Name;
    QByteArray Data;
    quint16 Method = 0; // 0 stored, 8 deflated, anything else written as stored bytes
    std::optional<quint32> Crc = {};
    std::optional<quint32> Size = {};
};

quint32 Crc32(const QByteArray& bytes)
{
    // The CRC-32 of ZIP, one bit at a time with the reflected polynomial. 0 - (crc & 1) is all
    // ones when the low bit is set and 0 otherwise, so it works as a mask that applies the
    // polynomial without a branch. Empty input gives 0.
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray Zip(const QList<FixtureEntry>& entries)
{
    // The local headers with their data collect in out and the central directory in a second
    // buffer, because the directory must follow the last entry but needs the offset of each.
    QByteArray out, directory;
    // ZIP numbers are little-endian: put16 of 0x21 appends 21 00. Higher bits of v are dropped, so
    // put32 can pass its upper half after a shift by 16.
    auto put16 = [](QByteArray& to, quint32 v) { to.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); };
    auto put32 = [&](QByteArray& to, quint32 v) {
        put16(to, v & 0xFFFF);
        put16(to, v >> 16);
    };
    // For a deflated entry, mid(6) drops the four bytes of the size prefix and the two of the zlib
    // header, and chopped(4) drops the checksum at the end.
    for (const FixtureEntry& entry : entries) {
        // qCompress gives a size prefix and a zlib wrapper around the raw deflate stream.
        const QByteArray data = entry.Method == 8 ? qCompress(entry.Data).mid(6).chopped(4) : entry.Data;
        // Taken before the local header is appended, since the directory has to point at the
        // signature of that header.
        const quint32 offset = quint32(out.size());
        // These fields, from the version needed to the length of the extra field, have the same
        // order in the local and the central header, so one lambda serves both and the two cannot
        // disagree.
        auto header = [&](QByteArray& to) {
            put16(to, 20);
            put16(to, 0);
            put16(to, entry.Method);
            put16(to, 0);
            put16(to, 0x21); // 1980-01-01
            put32(to, entry.Crc.value_or(Crc32(entry.Data)));
            // The compressed size is the true one even where the declared Size is not, so the
            // bounds of the stored bytes stay right and a test meets only the lie it set up.
            put32(to, quint32(data.size()));
            put32(to, entry.Size.value_or(quint32(entry.Data.size())));
            put16(to, quint32(entry.Name.size()));
            put16(to, 0);
        };
        put32(out, 0x04034b50);
        header(out);
        out += entry.Name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20);
        header(directory);
        // Only the central header goes on after the shared fields: comment length, disk number,
        // internal and external attributes, then the offset of the local header.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.Name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // The end record: its signature, two disk numbers in one 32-bit zero, the entry count for this
    // disk and in total, the size and offset of the directory, and the length of an empty comment.
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test and each data row, so
// rows never share a database. The temporary folder does live through the whole run, which is why
// the tests use different file names in it.
class TestProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roundTripKeepsIdsOrderAndValues();
    void independentToolsReadTheArchive();
    void loads_data();
    void loads();
    void notRegularFilesFailAtOnce();
    void failedSaveKeepsTheOldFile();
    void unwritableFolderKeepsTheOldFile();
    void saveKeepsTheNameLinkAndPermissions();

private:
    QString Load(const QByteArray& bytes, const QString& name = QStringLiteral("project.tvx"));

    QTemporaryDir m_dir;
    // The order is fixed by initTestCase and used as an index by the load cases: 0 is
    // Information.dat, 1 the variables, 2 the patterns and 3 the parts.
    QList<FixtureEntry> m_sample; // the entries the program writes for FillSample
    std::unique_ptr<TDataBase> m_db;
    // Collects the messages m_db reports through its InformationHandler; init empties it for each
    // row.
    QStringList m_shown;
};

void TestProjectFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A fixed clock makes the entry times predictable; the Python check expects exactly this one.
    // The even second fits the two-second steps of ZIP times.
    Clock::SetNowForTesting([] { return QDateTime(QDate(2024, 7, 12), QTime(22, 59, 0)); });
    TDataBase source(QStringLiteral("source"));
    FillSample(source);
    const QString path = m_dir.filePath(QStringLiteral("sample.tvx"));
    source.SaveToFile(path);
    // Taking the entries from a real save keeps the fixtures in step with the format the program
    // writes, so a change of format needs no edit of hand-written XML here.
    const ProjectArchive::TReader archive(ReadFile(path));
    for (const char* name : {"Information.dat", "VariavlesTable.xml", "RenamesTable.xml", "PatternsTable.xml"})
        m_sample << FixtureEntry {name, archive.ReadEntry(QString::fromLatin1(name))};
}

void TestProjectFile::init()
{
    m_shown.clear();
    m_db = std::make_unique<TDataBase>(QString::fromLatin1(QTest::currentTestFunction()));
    // The handler captures this test object. Databases that a test makes for itself have no such
    // handler, so their messages do not reach m_shown.
    m_db->InformationHandler = [this](const QString& text) { m_shown << text; };
}

void TestProjectFile::cleanup()
{
    m_db.reset();
}

// Loads the bytes as a project file (none at all for a null array) over unsaved work of one
// variable, one pattern and one part; returns the table counts and, after a failure, its
// reason, or what of the earlier work a failure did not leave as it was.
QString TestProjectFile::Load(const QByteArray& bytes, const QString& name)
{
    const QString path = m_dir.filePath(name);
    // The file of an earlier row has the same name, so it must go first; otherwise a null array
    // would load the previous bytes instead of finding no file.
    QFile::remove(path);
    if (!bytes.isNull() && !WriteFile(path, bytes))
        return QStringLiteral("unwritten");
    // The part names pattern 1 and variable 1, which are the ids the two rows before it get in a
    // new database. So Load needs an m_db whose tables are still empty.
    if (!Exec(*m_db, QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES ('earlier', 5, '41')"))
        || !Exec(*m_db, QStringLiteral("INSERT INTO RenamesTable(Name) VALUES ('earlier')"))
        || !Exec(*m_db, QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, vId) VALUES (1, 1, 4, 1)")))
        return QStringLiteral("no earlier work");
    m_db->RefreshTarvolinDB();
    m_db->Modified = true;
    // A snapshot of what a failed load must not touch, including sqlite_sequence, so that even the
    // counters for new ids have to return to their old values. UNION ALL wants equally many
    // columns in each part, hence the NULLs that fill up to six.
    const QString everything
        = QStringLiteral("SELECT 'V', vId, Sort, Name, Type, quote(Data) FROM VariablesTable UNION ALL "
                         "SELECT 'R', rId, Sort, Name, NULL, NULL FROM RenamesTable UNION ALL "
                         "SELECT 'P', rId, Sort, tId, vId, quote(Data) FROM PatternsTable UNION ALL "
                         "SELECT 'S', name, seq, NULL, NULL, NULL FROM sqlite_sequence UNION ALL "
                         "SELECT 'T', count(*), NULL, NULL, NULL, NULL FROM TemplateTable");
    const QString before = Dump(*m_db, everything);

    QString reason;
    const bool loaded = m_db->LoadFromFile(path, &reason);
    // A load that worked must also clear Modified; if it did not, the text returned matches no
    // expected counts and the test fails.
    if (loaded)
        return m_db->Modified ? QStringLiteral("still modified") : Counts(*m_db);
    QStringList changed;
    if (Dump(*m_db, everything) != before)
        changed << QStringLiteral("tables");
    // The tables may be restored while a list still shows other rows, so the list is checked
    // separately from the SQL dump.
    if (m_db->Renames->FieldValue(0, QStringLiteral("Name")) != QStringLiteral("earlier"))
        changed << QStringLiteral("list");
    if (!m_db->Modified)
        changed << QStringLiteral("Modified");
    // A clean failure reads like "1/1/1 failed: empty file"; each thing that differs is appended,
    // as in " changed: tables,Modified", and so breaks the comparison.
    return Counts(*m_db) + QStringLiteral(" failed: ") + reason
        + (changed.isEmpty() ? QString() : QStringLiteral(" changed: ") + changed.join(u','));
}

void TestProjectFile::roundTripKeepsIdsOrderAndValues()
{
    FillSample(*m_db);
    m_db->Modified = true;
    const QString path = m_dir.filePath(QStringLiteral("round.tvx"));
    QVERIFY(WriteFile(path, QByteArray(100000, 'x'))); // saving replaces whatever was there
    m_db->SaveToFile(path);
    QVERIFY(!m_db->Modified);

    TDataBase loaded(QStringLiteral("loaded"));
    loaded.Modified = true;
    QVERIFY(loaded.LoadFromFile(path));
    QVERIFY(!loaded.Modified);
    // quote() shows that the NULL of variable 4 and the empty string of variable 2 come back as
    // different values.
    QCOMPARE(Dump(loaded,
                  QStringLiteral("SELECT vId, Sort, quote(Name), Type, quote(Data) FROM VariablesTable ORDER BY Sort")),
             QStringLiteral("7|1|''|4|'0';4|2|'😀変数'|2|NULL;2|3|'n'|2|''"));
    QCOMPARE(Dump(loaded, QStringLiteral("SELECT rId, Sort, Name FROM RenamesTable ORDER BY Sort")),
             QStringLiteral("3|4|A;5|9|B😀"));
    // The parts come back sorted by Sort: both rows with Sort 1 first, 5 before 3 as they were
    // inserted, then the second part of pattern 5.
    QCOMPARE(Dump(loaded, QStringLiteral("SELECT rId, Sort, tId, quote(Data), vId FROM PatternsTable ORDER BY rowid")),
             QStringLiteral("5|1|2|'x'|0;3|1|1|NULL|0;5|2|3|NULL|4"));
    // The lists show the loaded rows, and new rows continue after the highest loaded ids.
    QCOMPARE(loaded.Renames->rowCount(), 2);
    // '0' is the Data of variable 7, which has the lowest Sort and so comes first although its id
    // is the highest.
    QCOMPARE(loaded.Variables->FieldValue(QStringLiteral("Data")).toString(), QStringLiteral("0"));
    QVERIFY(Exec(loaded, QStringLiteral("INSERT INTO RenamesTable(Name) VALUES ('new')")));
    QVERIFY(Exec(loaded, QStringLiteral("INSERT INTO VariablesTable(Name, Type) VALUES ('new', 2)")));
    // The highest loaded ids are 5 and 7, so the new rows get 6 and 8. Sort takes the value of the
    // new id, not one above the highest Sort: the pattern gets 6 although 9 is in use.
    QCOMPARE(Dump(loaded,
                  QStringLiteral("SELECT rId, Sort FROM RenamesTable WHERE Name = 'new' UNION ALL "
                                 "SELECT vId, Sort FROM VariablesTable WHERE Name = 'new'")),
             QStringLiteral("6|6;8|8"));
}

void TestProjectFile::independentToolsReadTheArchive()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const QString path = m_dir.filePath(QStringLiteral("empty.tvx"));
    m_db->SaveToFile(path);
    // Reads the flags of the local header from the raw bytes, 6 bytes in, behind the signature and
    // the version, because zipfile reports those of the central directory. Parsing with
    // ElementTree also proves that the documents are well-formed for another parser.
    const char* script = R"(
import struct, sys, zipfile, xml.etree.ElementTree as ET
raw = open(sys.argv[1], 'rb').read()
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        local_flags = struct.unpack_from('<H', raw, i.header_offset + 6)[0]
        data = z.read(i)
        if i.filename.endswith('.xml'):
            root = ET.fromstring(data)
            content = '%s %d rows' % (root.tag, len(root.findall('./Manager/TableList/Table/RowList/Row')))
        else:
            content = repr(data)
        print(i.filename, i.compress_type, hex(i.flag_bits), hex(local_flags), i.extract_version, i.date_time, content)
)";
    // The flags of central and local header: no data descriptor (bit 3), and bits 1 and 2 clear
    // for deflate at the normal level, not at the maximum or a fast one.
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    QVERIFY(process.waitForFinished());
    // Compared before the output, so that a Python traceback shows up in the test log rather than
    // just a missing result.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.readAllStandardOutput(),
             QByteArray("Information.dat 8 0x0 0x0 20 (2024, 7, 12, 22, 59, 0) "
                        "b'Tarvolin Version=1.0.0\\r\\nSchema Version=1\\r\\n'\n"
                        "VariavlesTable.xml 8 0x0 0x0 20 (2024, 7, 12, 22, 59, 0) FDBS 0 rows\n"
                        "RenamesTable.xml 8 0x0 0x0 20 (2024, 7, 12, 22, 59, 0) FDBS 0 rows\n"
                        "PatternsTable.xml 8 0x0 0x0 20 (2024, 7, 12, 22, 59, 0) FDBS 0 rows\n"));

    // An empty project is a valid file: loading it replaces the earlier 1/1/1 with nothing and
    // shows no message.
    QVERIFY(Load(ReadFile(path)) == QStringLiteral("0/0/0"));
    QCOMPARE(m_shown, QStringList());
}

void TestProjectFile::loads_data()
{
    QTest::addColumn<QByteArray>("file"); // a null array: no file at all
    QTest::addColumn<QString>("counts"); // variables/patterns/parts after the load
    // The messages for the user, in order. A warning about a newer file goes with a successful
    // load, LoadFailed with a failed one.
    QTest::addColumn<QStringList>("shown");

    const QList<FixtureEntry>& sample = m_sample;
    const QStringList failed {LoadFailed};
    // Changes one entry in a copy of the sample. Zip computes CRC and size afterwards, so they fit
    // the changed data unless the change sets them itself.
    auto with = [&](int index, const std::function<void(FixtureEntry&)>& change) {
        QList<FixtureEntry> entries = sample;
        change(entries[index]);
        return Zip(entries);
    };
    // Replaces the first match only. The match position is counted in the decoded text but used on
    // the bytes, so a pattern has to match ASCII text with nothing but ASCII before it.
    auto editXml = [&](int index, const QString& pattern, const QByteArray& replacement) {
        return with(index, [&](FixtureEntry& entry) {
            const QRegularExpressionMatch match = QRegularExpression(pattern).match(QString::fromUtf8(entry.Data));
            entry.Data.replace(match.capturedStart(), match.capturedLength(), replacement);
        });
    };
    auto header = [&](const QByteArray& text) { return with(0, [&](FixtureEntry& entry) { entry.Data = text; }); };
    // The name in the text is the default name that Load gives its file. Each case appends the
    // program version it put into the header, which is nothing at all when that line is absent.
    const QString newer = QStringLiteral("project.tvx は、新しいバージョンで作成されたファイルです。\r\n"
                                         "新しい機能の情報が失われる可能性があります。\r\n"
                                         "実行中のバージョン 1.0.0\r\n"
                                         "作成したバージョン ");

    QTest::newRow("stored entries") << Zip(sample) << "3/2/3" << QStringList();
    // Entry names are matched without regard to case, and deflated entries load just like stored
    // ones.
    QTest::newRow("names in capitals, deflated") << [&] {
        QList<FixtureEntry> entries = sample;
        for (FixtureEntry& entry : entries) {
            entry.Name = entry.Name.toUpper();
            entry.Method = 8;
        }
        return Zip(entries);
    }() << "3/2/3" << QStringList();
    // A high program version alone gives no warning; only the schema version decides, and without
    // one the file counts as not newer.
    QTest::newRow("no schema line") << header("Tarvolin Version=9.0.0\r\n") << "3/2/3" << QStringList();
    QTest::newRow("schema 0") << header("Schema Version=0") << "3/2/3" << QStringList();
    // A line without "=" is skipped, so the 2 in it has no effect and the next line supplies the
    // schema version.
    QTest::newRow("line without separator")
        << header("Schema Version 2\r\nSchema Version=1\r\n") << "3/2/3" << QStringList();
    QTest::newRow("schema 2") << header("Tarvolin Version=2.5.1\r\nSchema Version=2\r\n") << "3/2/3"
                              << QStringList {newer + "2.5.1"};
    QTest::newRow("schema 2 without program version") << header("Schema Version=2") << "3/2/3" << QStringList {newer};
    // Keys are matched without regard to case. The later Schema Version=1 must not override the 2
    // before it, or the warning would be missing.
    const QString utf16 = QStringLiteral("tarvolin version=3.0\rSCHEMA VERSION=2\rSchema Version=1");
    QTest::newRow("schema 2, UTF-16 with lone CR, first match wins")
        << header("\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)) << "3/2/3"
        << QStringList {newer + "3.0"};
    QTest::newRow("schema 2, UTF-8 mark and LF")
        << header("\xEF\xBB\xBFSchema Version=2\nTarvolin Version=é") << "3/2/3" << QStringList {newer + "é"};

    // The dot does not match a line break, so this relies on the row list standing on one line. A
    // table without the element loads as empty instead of failing.
    QTest::newRow("parts without a row list")
        << editXml(3, QStringLiteral("<RowList>.*</RowList>"), "") << "3/2/0" << QStringList();

    // QByteArray() is null and makes Load write no file, while QByteArray("") in the next row is
    // empty but not null and makes a file of 0 bytes.
    QTest::newRow("no file") << QByteArray() << QStringLiteral("1/1/1 failed: ") + MissingFileText() << failed;
    QTest::newRow("empty file") << QByteArray("") << "1/1/1 failed: empty file" << failed;
    QTest::newRow("not a ZIP") << QByteArray("Tarvolin Version=1.0.0\r\n")
                               << "1/1/1 failed: the archive cannot be opened: Not a zip archive" << failed;
    QTest::newRow("missing entry") << Zip(sample.mid(0, 3)) << "1/1/1 failed: no entry PatternsTable.xml" << failed;
    // The name of the entry differs from that of the table, and the loader insists on the entry
    // spelling; correcting it would make existing projects unreadable.
    QTest::newRow("variables entry named after the table")
        << with(1, [](FixtureEntry& entry) { entry.Name = "VariablesTable.xml"; })
        << "1/1/1 failed: no entry VariavlesTable.xml" << failed;
    QTest::newRow("CRC mismatch") << with(2, [](FixtureEntry& entry) { entry.Crc = 1234; })
                                  << "1/1/1 failed: CRC mismatch in RenamesTable.xml" << failed;
    QTest::newRow("unsupported method") << with(3, [](FixtureEntry& entry) { entry.Method = 12; })
                                        << "1/1/1 failed: unsupported compression method in PatternsTable.xml"
                                        << failed;
    // 32 * 1024 * 1024 is 33554432, the bound itself, so one more is the smallest size refused.
    // The data stays small: the declared size alone is enough.
    QTest::newRow("declared size one byte over the bound")
        << with(2, [](FixtureEntry& entry) { entry.Size = 32 * 1024 * 1024 + 1; })
        << "1/1/1 failed: an entry is larger than 33554432 bytes: RenamesTable.xml" << failed;
    // A small declared size passes the first bound, so the reader also has to stop when the
    // inflated data grows past what was declared.
    QTest::newRow("inflates beyond its declared size")
        << with(1,
                [](FixtureEntry& entry) {
                    entry.Method = 8;
                    entry.Size = 10;
                })
        << "1/1/1 failed: an entry inflates beyond its declared size: VariavlesTable.xml" << failed;
    // Generated bombs: small files that would inflate or parse into far more than they hold.
    auto deflated = [&](int index, const QByteArray& data) {
        return with(index, [&](FixtureEntry& entry) {
            entry.Data = data;
            entry.Method = 8;
        });
    };
    const QByteArray document = sample[1].Data;
    // The 9 is the length of "<RowList>", so the position is just behind the tag and inserted rows
    // come before those of the sample.
    const qsizetype rowList = document.indexOf("<RowList>") + 9;
    QTest::newRow("entry inflating to 33 MiB")
        << deflated(1, QByteArray(33 * 1024 * 1024, '0'))
        << "1/1/1 failed: an entry is larger than 33554432 bytes: VariavlesTable.xml" << failed;
    // At 31 MiB the entry stays under its own bound of 32 MiB, so what stops it is the parser's
    // limit of 1 MiB for a single text.
    QTest::newRow("one value of 31 MiB within the entry bound")
        << deflated(1,
                    QByteArray(document).insert(rowList,
                                                "<Row><Original><Data><![CDATA[" + QByteArray(31 * 1024 * 1024, '0')
                                                    + "]]></Data></Original></Row>"))
        << "1/1/1 failed: VariavlesTable.xml: Table document: a text or tag longer than 1048576 bytes" << failed;
    // 250001 rows alone are far below 1500000, so the bound must also count the values an empty
    // row lacks: at six for each row that makes 1500006.
    QTest::newRow("rows beyond the bound")
        << deflated(1, QByteArray(document).insert(rowList, QByteArray("<Row/>").repeated(250001)))
        << "1/1/1 failed: VariavlesTable.xml: Table document: more than 1500000 rows and values" << failed;
    // The header has a much lower bound than the tables, 65536 bytes, and 1 MiB of line breaks
    // exceeds it.
    QTest::newRow("header of a million lines")
        << deflated(0, QByteArray(1024 * 1024, '\n'))
        << "1/1/1 failed: an entry is larger than 65536 bytes: Information.dat" << failed;
    QTest::newRow("more entries than the bound") <<
        [&] {
            QList<FixtureEntry> entries = sample;
            // The sample has 4 entries, so 61 more make 65, one above the bound.
            for (int i = 0; i < 61; ++i)
                entries << FixtureEntry {"extra" + QByteArray::number(i), {}};
            return Zip(entries);
        }() << "1/1/1 failed: the archive has more than 64 entries"
                                                 << failed;
    // A schema version that is present but malformed fails the load, unlike a missing one, which
    // is accepted.
    QTest::newRow("bad schema number") << header("Schema Version=1a\r\n")
                                       << "1/1/1 failed: schema version is not a number: 1a" << failed;
    // The CRC is computed after the cut and matches, so the damage is left for the XML parser to
    // find.
    QTest::newRow("broken XML") << with(2, [](FixtureEntry& entry) { entry.Data.chop(8); })
                                << "1/1/1 failed: RenamesTable.xml: Table document: Premature end of document."
                                << failed;
    QTest::newRow("missing column") << editXml(3, QStringLiteral("<Column Name=\"vId\"[^>]*>"), "")
                                    << "1/1/1 failed: PatternsTable.xml: no column vId" << failed;
    QTest::newRow("bad hex") << editXml(1, QStringLiteral("CDATA\\[[0-9A-F]{4}"), "CDATA[3D0Z")
                             << "1/1/1 failed: VariavlesTable.xml: Table document: bad hexadecimal digit" << failed;
    // Only the first part moves to pattern 99; a single bad reference is enough to undo the whole
    // load.
    QTest::newRow("part whose pattern is missing")
        << editXml(3, QStringLiteral("rId=\"5\""), "rId=\"99\"")
        << "1/1/1 failed: PatternsTable.xml: FOREIGN KEY constraint failed" << failed;
    // Adds a fifth entry that the other cases do without, so it is optional. Its option belongs to
    // the given pattern id: 5 exists in the sample, 99 does not.
    auto withExtension = [&](const QByteArray& pattern) {
        QList<FixtureEntry> entries = sample;
        entries << FixtureEntry {
            "ExtensionsTable.xml",
            "<FDBS><Manager><TableList><Table Name=\"ExtensionsTable\"><ColumnList>"
            "<Column Name=\"rId\" DataType=\"Int32\"/><Column Name=\"Mode\" DataType=\"Int32\"/>"
            "<Column Name=\"Data\" DataType=\"WideMemo\"/></ColumnList><RowList><Row><Original rId=\""
                + pattern + "\" Mode=\"1\"/></Row></RowList></Table></TableList></Manager></FDBS>"};
        return Zip(entries);
    };
    QTest::newRow("extension option") << withExtension("5") << "3/2/3" << QStringList();
    QTest::newRow("extension option of a missing pattern")
        << withExtension("99") << "1/1/1 failed: ExtensionsTable.xml: FOREIGN KEY constraint failed" << failed;
    QTest::newRow("variable of an unknown type")
        << editXml(1, QStringLiteral("Type=\"2\""), "Type=\"9\"")
        << "1/1/1 failed: VariavlesTable.xml: FOREIGN KEY constraint failed" << failed;
}

void TestProjectFile::loads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, counts);
    QFETCH(QStringList, shown);
    QCOMPARE(Load(file), counts);
    QCOMPARE(m_shown, shown);
    // The middle field of the counts is the number of patterns: "3/2/3" gives 2 and "1/1/1 failed:
    // ..." gives 1. The list must agree with the table after success and failure alike.
    QCOMPARE(QString::number(m_db->Renames->rowCount()), counts.section(u'/', 1, 1).section(u' ', 0, 0));
    // A load checks the foreign keys of its rows at once; afterwards every change is checked again.
    QCOMPARE(Dump(*m_db, QStringLiteral("PRAGMA foreign_keys")), QStringLiteral("1"));
}

// Opening a FIFO for reading would wait for a writer for ever.
void TestProjectFile::notRegularFilesFailAtOnce()
{
    const QString folder = m_dir.filePath(QStringLiteral("folder.tvx"));
    QVERIFY(QDir().mkpath(folder));
    QStringList paths {folder};
#ifndef Q_OS_WIN // Windows has no FIFOs
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.tvx"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    paths << fifo;
#endif
    for (const QString& path : paths) {
        // Both paths run within one test, so init does not clear the messages between them.
        m_shown.clear();
        QString reason;
        QVERIFY(!m_db->LoadFromFile(path, &reason));
        QCOMPARE(reason, QStringLiteral("not a regular file"));
        QCOMPARE(m_shown, QStringList {LoadFailed});
    }
}

void TestProjectFile::failedSaveKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("kept.tvx"));
    FillSample(*m_db);
    m_db->SaveToFile(path);
    const QByteArray before = ReadFile(path);
    // Without this row a save that wrongly went through would leave the same content, and the
    // comparison below could not notice it.
    QVERIFY(Exec(*m_db, QStringLiteral("INSERT INTO RenamesTable(Name) VALUES ('unsaved')")));
    m_db->Modified = true;

    // The last table cannot be read: the archive is never finished.
    QVERIFY(Exec(*m_db, QStringLiteral("DROP TABLE PatternsTable")));
    QVERIFY_THROWS_EXCEPTION(StoreError, m_db->SaveToFile(path));
    QCOMPARE(ReadFile(path), before);
    QVERIFY(m_db->Modified);
    // The pattern and the Hidden filter also catch a temporary file left beside the project under
    // a similar name.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("kept.tvx")});
}

void TestProjectFile::unwritableFolderKeepsTheOldFile()
{
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/kept.tvx");
    m_db->SaveToFile(path);
    const QByteArray before = ReadFile(path);
    // Without write permission nothing can be created or renamed in the folder, though the file in
    // it can still be read for the comparison.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Permissions do not hold back every user, root for one, so the test tries to create a file
    // before it relies on them.
    const bool stillWritable
        = QFileInfo(folder).isWritable() && QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    if (stillWritable) {
        QFile::remove(folder + QStringLiteral("/probe"));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("folder permissions do not bind this user");
    }
    FillSample(*m_db);
    m_db->Modified = true;
    QVERIFY_THROWS_EXCEPTION(StoreError, m_db->SaveToFile(path));
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and the
    // temporary folder could then not be emptied.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(ReadFile(path), before);
    QVERIFY(m_db->Modified);
}

#ifndef Q_OS_WIN
// The names in a folder as the system keeps them (QDir leaves out those that are not UTF-8).
QList<QByteArray> NamesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    // A folder that cannot be opened gives an empty list, which fails the comparison in the test.
    if (DIR* directory = opendir(folder.constData())) {
        while (const dirent* entry = readdir(directory))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        closedir(directory);
    }
    return names;
}
#endif

// A save lands on the very file that was opened: a name that is not UTF-8 stays that name, a
// symbolic link stays a link with its target saved, and the file keeps its permissions.
void TestProjectFile::saveKeepsTheNameLinkAndPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names are UTF-16, and its links and permissions are not these");
#else
    // A folder of its own, so that the listing below holds nothing from other tests.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    FillSample(*m_db);

    // A Latin-1 name: saved, opened and saved again under the same bytes, and nothing else made.
    const QByteArray latin1 = folder + "/caf\xe9.tvx";
    const QString latin1Path = SystemPath::FromNative(latin1);
    m_db->SaveToFile(latin1Path);
    TDataBase reopened(QStringLiteral("reopened"));
    QVERIFY(reopened.LoadFromFile(latin1Path));
    reopened.SaveToFile(latin1Path);
    QCOMPARE(access(latin1.constData(), F_OK), 0);
    // Exactly one name: a save under a converted spelling of the byte E9 would show up as a second
    // file.
    QCOMPARE(NamesIn(folder), QList<QByteArray> {"caf\xe9.tvx"});

    // Permissions of the file that was there.
    QCOMPARE(chmod(latin1.constData(), 0640), 0);
    m_db->SaveToFile(latin1Path);
    struct stat status;
    QCOMPARE(stat(latin1.constData(), &status), 0);
    // The mask removes the file type bits, which st_mode holds together with the permissions.
    QCOMPARE(status.st_mode & 07777, mode_t(0640));

    // A link to the project: still a link, its target saved.
    const QByteArray link = folder + "/link.tvx";
    QCOMPARE(symlink(latin1.constData(), link.constData()), 0);
    QVERIFY(Exec(*m_db, QStringLiteral("INSERT INTO RenamesTable(Name) VALUES ('through the link')")));
    m_db->SaveToFile(SystemPath::FromNative(link));
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    QCOMPARE(lstat(link.constData(), &status), 0);
    QVERIFY(S_ISLNK(status.st_mode));
    TDataBase throughTarget(QStringLiteral("through the target"));
    // Loaded by the path of the target, so finding the new row proves that the save went through
    // the link.
    QVERIFY(throughTarget.LoadFromFile(latin1Path));
    QCOMPARE(Dump(throughTarget, QStringLiteral("SELECT COUNT(*) FROM RenamesTable WHERE Name = 'through the link'")),
             QStringLiteral("1"));
#endif
}

// The test class is declared in this source, so its generated meta-object code has to be included
// at the end, after the class is complete.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
