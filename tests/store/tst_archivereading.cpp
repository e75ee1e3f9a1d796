// The archive reader on zlib against libzip: whatever the bytes, reading them the usual way
// (zlib where it is sure, libzip otherwise) must tell exactly what libzip alone tells, and the
// zlib reader must still read the archives the program and libzip write.
#include "../support/LibzipArchive.h"
#include "PlainZipReader.h"
#include "ProjectArchive.h"
#include "StoreErrors.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTest>
#include <zlib.h>

using ProjectArchive::TReader;

namespace {

void Put16(QByteArray& to, quint32 value)
{
    to.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
}

void Put32(QByteArray& to, quint32 value)
{
    Put16(to, value & 0xFFFF);
    Put16(to, value >> 16);
}

quint32 Crc(const QByteArray& bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

QByteArray RawDeflate(const QByteArray& data)
{
    z_stream stream {};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// One entry of a hand-made archive, for what neither the program nor libzip writes.
struct TPart
{
    QByteArray Name;
    QByteArray Data;
    quint16 Method = 8; // deflated; anything else but 0 is written as the bytes of Data
    quint16 Flags = 0;
    bool Descriptor = false; // CRC and sizes after the data, zero in the local header
    QByteArray Extra = {}; // in both headers
    QByteArray Comment = {};
    QByteArray Compressed = {}; // the entry's bytes, when not Data as Method gives them
};

QByteArray HandMade(const QList<TPart>& parts, const QByteArray& archiveComment = {})
{
    QByteArray out, directory;
    for (const TPart& part : parts) {
        const QByteArray stored = !part.Compressed.isNull() ? part.Compressed
            : part.Method == 8                              ? RawDeflate(part.Data)
                                                            : part.Data;
        const quint16 flags = part.Flags | (part.Descriptor ? 8 : 0);
        auto header = [&](QByteArray& to, bool local) {
            const bool later = local && part.Descriptor;
            Put16(to, 20);
            Put16(to, flags);
            Put16(to, part.Method);
            Put16(to, 0);
            Put16(to, 0x21);
            Put32(to, later ? 0 : Crc(part.Data));
            Put32(to, later ? 0 : quint32(stored.size()));
            Put32(to, later ? 0 : quint32(part.Data.size()));
            Put16(to, quint32(part.Name.size()));
            Put16(to, quint32(part.Extra.size()));
        };
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        header(out, true);
        out += part.Name + part.Extra + stored;
        if (part.Descriptor) {
            Put32(out, 0x08074b50);
            Put32(out, Crc(part.Data));
            Put32(out, quint32(stored.size()));
            Put32(out, quint32(part.Data.size()));
        }
        Put32(directory, 0x02014b50);
        Put16(directory, 0x031E);
        header(directory, false);
        Put16(directory, quint32(part.Comment.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += part.Name + part.Extra + part.Comment;
    }
    const quint32 directoryAt = quint32(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put32(out, 0);
    Put16(out, quint32(parts.size()));
    Put16(out, quint32(parts.size()));
    Put32(out, quint32(directory.size()));
    Put32(out, directoryAt);
    Put16(out, quint32(archiveComment.size()));
    return out + archiveComment;
}

QByteArray Document(int rows)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"utf-8\"?><RowList>");
    for (int r = 0; r < rows; ++r)
        text += "<Row RowID=\"" + QByteArray::number(r) + "\"><Data><![CDATA["
            + QByteArray::number(r * 2654435761u % 65536, 16).toUpper() + "]]></Data></Row>";
    return text + "</RowList>";
}

const QByteArray Header("Tarvolin Version=1.0.0\r\nSchema Version=1\r\n");

QByteArray ProgramWritten()
{
    ProjectArchive::TWriter writer(QDateTime(QDate(2024, 7, 12), QTime(22, 59, 1)));
    const QList<std::pair<QString, QByteArray>> entries {{QStringLiteral("Information.dat"), Header},
                                                         {QStringLiteral("VariavlesTable.xml"), Document(3)},
                                                         {QStringLiteral("RenamesTable.xml"), Document(40)},
                                                         {QStringLiteral("PatternsTable.xml"), QByteArray()}};
    for (const auto& [name, data] : entries)
        writer.BeginEntry(name)->write(data);
    return writer.Finish();
}

// What libzip writes with comments on the archive and an entry, and an entry stored.
QByteArray LibzipWritten()
{
    return LibzipArchive::Write({{QStringLiteral("Information.dat"), Header, ZIP_CM_STORE, "the header"},
                                 {QStringLiteral("RenamesTable.xml"), Document(30)}},
                                QDateTime(QDate(2024, 7, 12), QTime(22, 59, 1)), "written by libzip");
}

QList<TPart> Project()
{
    return {{"Information.dat", Header, 0}, {"RenamesTable.xml", Document(20)}, {"PatternsTable.xml", Document(5)}};
}

// Everything a reader tells of an archive: whether it opens, which names it has and what they
// hold, or why not; then what it says of a missing name (libzip words that), of each name under
// a small bound, and of a name beyond ASCII (libzip alone compares those).
QString Outcome(const QByteArray& bytes, TReader::TPath path, bool* usedLibzip = nullptr)
{
    static const QStringList names {QStringLiteral("Information.dat"),    QStringLiteral("INFORMATION.DAT"),
                                    QStringLiteral("renamestable.xml"),   QStringLiteral("PatternsTable.xml"),
                                    QStringLiteral("VariavlesTable.xml"), QStringLiteral("ExtensionsTable.xml")};
    QString told;
    try {
        const TReader reader(bytes, path);
        auto read = [&](const QString& name, qint64 bound) {
            try {
                const QByteArray content = reader.ReadEntry(name, bound);
                told += QStringLiteral("%1: %2 bytes %3\n")
                            .arg(name)
                            .arg(content.size())
                            .arg(QString::fromLatin1(
                                QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()));
            } catch (const StoreError& failure) {
                told += name + QStringLiteral(": failed: ") + failure.Message + u'\n';
            }
        };
        QStringList missing;
        for (const QString& name : names) {
            if (reader.HasEntry(name))
                read(name, ProjectArchive::MaxEntrySize);
            else
                missing << name;
        }
        if (usedLibzip)
            *usedLibzip = reader.UsedLibzip();
        told += QStringLiteral("missing: ") + missing.join(u' ') + u'\n';
        for (const QString& name : names)
            read(name, missing.contains(name) ? ProjectArchive::MaxEntrySize : 100);
        const QString beyondAscii = QStringLiteral("\u00C4.xml");
        told
            += beyondAscii + (reader.HasEntry(beyondAscii) ? QStringLiteral(" there\n") : QStringLiteral(" missing\n"));
        read(beyondAscii, ProjectArchive::MaxEntrySize);
    } catch (const StoreError& failure) {
        told += QStringLiteral("not opened: ") + failure.Message;
        if (usedLibzip)
            *usedLibzip = true;
    }
    return told;
}

// Where the fields of every header of a sound archive stand, with their widths.
QList<std::pair<qsizetype, int>> Fields(const QByteArray& bytes)
{
    static const QList<std::pair<qsizetype, int>> local {{4, 2},  {6, 2},  {8, 2},  {10, 2}, {12, 2},
                                                         {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}};
    static const QList<std::pair<qsizetype, int>> central {{4, 2},  {6, 2},  {8, 2},  {10, 2}, {12, 2}, {14, 2},
                                                           {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2},
                                                           {34, 2}, {36, 2}, {38, 4}, {42, 4}};
    static const QList<std::pair<qsizetype, int>> end {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}};
    QList<std::pair<qsizetype, int>> fields;
    auto add = [&](const char* signature, const QList<std::pair<qsizetype, int>>& layout) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 1))
            for (const auto& [offset, width] : layout)
                fields.append({at + offset, width});
    };
    add("PK\x03\x04", local);
    add("PK\x01\x02", central);
    add("PK\x05\x06", end);
    return fields;
}

// One seeded change of a sound archive: bytes flipped (in a header or anywhere), cut off, added
// at either end, or a header field set to a value that sits on a boundary.
QByteArray Mutated(QByteArray bytes, const QList<std::pair<qsizetype, int>>& fields, QRandomGenerator& random)
{
    const int kind = random.bounded(6);
    if (kind == 0 || kind == 1) {
        for (int flips = 1 + random.bounded(3); flips > 0; --flips) {
            const qsizetype at = kind == 0 ? fields[random.bounded(fields.size())].first + random.bounded(2)
                                           : random.bounded(bytes.size());
            bytes[at] = char(bytes[at] ^ (1 + random.bounded(255)));
        }
    } else if (kind == 2) {
        bytes.truncate(random.bounded(bytes.size()));
    } else if (kind == 3) {
        const QByteArray extra
            = random.bounded(2) ? QByteArray("PK\x05\x06", 4) : QByteArray(1 + random.bounded(30), 'x');
        bytes = random.bounded(2) ? bytes + extra : extra + bytes;
    } else {
        const auto [at, width] = fields[random.bounded(fields.size())];
        quint32 old = 0;
        for (int i = 0; i < width; ++i)
            old |= quint32(quint8(bytes[at + i])) << (8 * i);
        const quint32 values[]
            = {0, 1, 0xFFFFFFFFu, old + 1, old - 1, old + 2, old - 46, quint32(bytes.size()), random.generate()};
        const quint32 value = values[random.bounded(int(std::size(values)))];
        for (int i = 0; i < width; ++i)
            bytes[at + i] = char(value >> (8 * i) & 0xFF);
    }
    return bytes;
}

} // namespace

class TestArchiveReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tellsWhatLibzipTells_data();
    void tellsWhatLibzipTells();
    void mutationsTellWhatLibzipTells();
};

void TestArchiveReading::tellsWhatLibzipTells_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("onZlibAlone"); // read to the end without asking libzip

    auto with = [](int index, const std::function<void(TPart&)>& change) {
        QList<TPart> parts = Project();
        change(parts[index]);
        return HandMade(parts);
    };
    const QByteArray sound = HandMade(Project());
    QTest::newRow("written by the program") << ProgramWritten() << true;
    QTest::newRow("written by libzip, with comments, one entry stored") << LibzipWritten() << true;
    QTest::newRow("hand-made") << sound << true;
    QTest::newRow("data descriptors") << [] {
        QList<TPart> parts = Project();
        for (TPart& part : parts)
            part.Descriptor = true;
        return HandMade(parts);
    }() << true;
    QTest::newRow("names in UTF-8 by their flag") << with(0, [](TPart& part) { part.Flags = 0x800; }) << true;
    QTest::newRow("same name twice in other letters: the first is read")
        << HandMade(Project() << TPart {"INFORMATION.DAT", "second"}) << true;
    QTest::newRow("name in UTF-8 before")
        << HandMade(QList<TPart> {{"\xC3\x84.xml", "a", 0, 0x800}} + Project()) << false;
    QTest::newRow("name in code page 437") << HandMade(Project() << TPart {"\x8E.xml", "a"}) << false;
    QTest::newRow("name with a control character") << HandMade(Project() << TPart {"x\x01.xml", "a"}) << false;
    QTest::newRow("name that is not UTF-8 though flagged")
        << HandMade(Project() << TPart {"\xC3.xml", "a", 0, 0x800}) << false;
    QTest::newRow("extra field") << with(1, [](TPart& part) {
        part.Extra = QByteArray("UT\x05\x00\x01\x00\x00\x00\x00", 9);
    }) << false;
    QTest::newRow("extra field cut short") << with(1, [](TPart& part) { part.Extra = "UT\x09"; }) << false;
    QTest::newRow("encrypted") << with(1, [](TPart& part) { part.Flags = 1; }) << false;
    QTest::newRow("another method") << with(2, [](TPart& part) { part.Method = 12; }) << false;
    QTest::newRow("empty name") << HandMade(Project() << TPart {"", "a"}) << false;
    QTest::newRow("CRC mismatch") << [&] {
        QByteArray bytes = sound;
        const qsizetype central = bytes.indexOf("PK\x01\x02", bytes.indexOf("PK\x01\x02") + 1);
        bytes[central + 16] = char(bytes[central + 16] ^ 1);
        return bytes;
    }() << false;
    const QByteArray renames = Document(20);
    QTest::newRow("bytes after the deflate stream")
        << with(1, [&](TPart& part) { part.Compressed = RawDeflate(renames) + "junk"; }) << false;
    QTest::newRow("deflate stream without its end") << with(1, [&](TPart& part) {
        part.Compressed = RawDeflate(renames);
        part.Compressed.chop(2);
    }) << false;
    QTest::newRow("stored, sizes differ")
        << with(0, [](TPart& part) { part.Compressed = part.Data + "more"; }) << false;
    QTest::newRow("bytes after the archive comment") << HandMade(Project(), "comment") + "tail" << false;
    QTest::newRow("an end record in the comment")
        << HandMade(Project(), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')) << false;
    // libzip weighs both directories and keeps the one that covers more of the file.
    QTest::newRow("a second directory of one entry in the comment") << [&] {
        const qsizetype secondAt = sound.indexOf("PK\x01\x02", sound.indexOf("PK\x01\x02") + 1);
        const QByteArray second = sound.mid(secondAt, 46 + 16);
        QByteArray comment = second;
        Put32(comment, 0x06054b50);
        Put32(comment, 0);
        Put16(comment, 1);
        Put16(comment, 1);
        Put32(comment, quint32(second.size()));
        Put32(comment, quint32(sound.size()));
        Put16(comment, 0);
        return HandMade(Project(), comment);
    }() << false;
    QTest::newRow("only an end record") << HandMade({}) << false;
    QTest::newRow("65 entries") << [] {
        QList<TPart> parts = Project();
        for (int i = 0; i < 62; ++i)
            parts << TPart {"extra" + QByteArray::number(i), {}};
        return HandMade(parts);
    }() << false;
    QTest::newRow("not an archive") << QByteArray("Tarvolin Version=1.0.0\r\n") << false;
}

void TestArchiveReading::tellsWhatLibzipTells()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, onZlibAlone);
    bool usedLibzip = false;
    QCOMPARE(Outcome(archive, TReader::TPath::Any, &usedLibzip), Outcome(archive, TReader::TPath::LibzipAlone));
    QCOMPARE(!usedLibzip, onZlibAlone);
}

void TestArchiveReading::mutationsTellWhatLibzipTells()
{
    const QList<QByteArray> seeds {ProgramWritten(), LibzipWritten(), [] {
                                       QList<TPart> parts = Project();
                                       parts[1].Descriptor = true;
                                       return HandMade(parts, "comment");
                                   }()};
    QRandomGenerator random(28);
    int onZlibAlone = 0;
    int askedLibzip = 0;
    for (const QByteArray& seed : seeds) {
        const QList<std::pair<qsizetype, int>> fields = Fields(seed);
        for (int run = 0; run < 10000; ++run) {
            const QByteArray mutated = Mutated(seed, fields, random);
            bool usedLibzip = false;
            const QString told = Outcome(mutated, TReader::TPath::Any, &usedLibzip);
            const QString expected = Outcome(mutated, TReader::TPath::LibzipAlone);
            if (told != expected)
                QFAIL(qPrintable(QStringLiteral("mutation %1 of seed %2 (%3):\n%4\nlibzip:\n%5")
                                     .arg(run)
                                     .arg(seeds.indexOf(seed))
                                     .arg(QString::fromLatin1(mutated.toBase64()), told, expected)));
            ++(usedLibzip ? askedLibzip : onZlibAlone);
        }
    }
    // Both readers must have had their say often enough for the comparison to mean something.
    qInfo("read on zlib alone: %d, libzip asked: %d", onZlibAlone, askedLibzip);
    QVERIFY(onZlibAlone > 3000);
    QVERIFY(askedLibzip > 10000);
}

QTEST_GUILESS_MAIN(TestArchiveReading)
#include "tst_archivereading.moc"
