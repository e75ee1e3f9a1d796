// The dates an item carries: a picture's Exif date, a movie header's creation time, the
// modification time, and what is read from damaged, strange or huge items.
#include "../support/ItemTimes.h"
#include "../support/MediaFixtures.h"
#include "ItemDates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace MediaFixtures;

namespace {

const QDateTime Modification(QDate(2020, 2, 3), QTime(4, 5, 6));
// 2023-11-14 22:13:20 UTC, 2023-11-15 07:13:20 in Tokyo, where these tests run.
constexpr quint64 MovieCreated = Seconds1904To1970 + 1700000000;
const QDateTime MovieCreatedInTokyo(QDate(2023, 11, 15), QTime(7, 13, 20));

void SetModificationTime(const QString& path, const QDateTime& time)
{
    QVERIFY(ItemTimes::SetModificationTime(path, time));
}

QString WriteFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    SetModificationTime(path, Modification);
    return path;
}

// A sparse file of `size` bytes: head at the start, tail at the end, nothing stored between.
QString WriteSparseFile(const QTemporaryDir& folder, const QString& name, const QByteArray& head, qint64 size,
                        const QByteArray& tail = {})
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.resize(size - tail.size())
        || !file.seek(size - tail.size()) || file.write(tail) != tail.size())
        return {};
    file.close();
    SetModificationTime(path, Modification);
    return path;
}

// Names show a date's fields: they are compared whatever zone the value carries.
QString Fields(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

#ifdef Q_OS_LINUX
// The bytes this process has read so far, from files and pipes alike.
qint64 BytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}
#endif

} // namespace

class TestItemDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void takenFromContent_data();
    void takenFromContent();

    void datesOfFiles_data();
    void datesOfFiles();
    void folderAndMissingItem();
    void fifo();
    void hugeFiles();
    void exifTimeInTheHourDaylightSavingSkips();
    void readsFurtherOnlyIntoPictures_data();
    void readsFurtherOnlyIntoPictures();
    void changedItemIsNoLongerCurrent();
};

void TestItemDates::initTestCase()
{
    ItemTimes::UseJapanTime();
}

void TestItemDates::takenFromContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime original(QDate(2021, 3, 4), QTime(5, 6, 7));
    const QDateTime digitized(QDate(2022, 1, 2), QTime(3, 4, 5));
    const QDateTime changed(QDate(2023, 6, 7), QTime(8, 9, 10));
    const QByteArray all = Jpeg("2021:03:04 05:06:07", "2022:01:02 03:04:05", "2023:06:07 08:09:10");
    QTest::newRow("jpeg: DateTimeOriginal first") << all << original;
    QTest::newRow("jpeg: then DateTimeDigitized")
        << Jpeg({}, "2022:01:02 03:04:05", "2023:06:07 08:09:10") << digitized;
    QTest::newRow("jpeg: DateTime alone") << Jpeg({}, {}, "2023:06:07 08:09:10") << changed;
    QTest::newRow("jpeg: an unset date gives way") << Jpeg("    :  :     :  :  ", {}, "2023:06:07 08:09:10") << changed;
    QTest::newRow("jpeg: an impossible date gives way")
        << Jpeg("2021:02:30 05:06:07", {}, "2023:06:07 08:09:10") << changed;
    QTest::newRow("jpeg without Exif") << Jpeg() << QDateTime();
    QTest::newRow("jpeg cut inside its Exif segment") << all.left(60) << QDateTime();
    const int scan = all.indexOf(QByteArray("\xFF\xDA", 2));
    QTest::newRow("jpeg cut after its Exif segment") << all.left(scan) << original;
    QTest::newRow("jpeg of one byte") << all.left(1) << QDateTime();
    QTest::newRow("png: Exif in compressed text") << PngWithCompressedExif("2021:03:04 05:06:07") << original;

    QTest::newRow("mp4, version 0") << Mp4(MovieCreated) << MovieCreatedInTokyo;
    QTest::newRow("mp4, version 1, movie after the media") << Mp4(MovieCreated, 1, true) << MovieCreatedInTokyo;
    QTest::newRow("mov without ftyp") << Box("moov", MovieHeader(MovieCreated)) << MovieCreatedInTokyo;
    QTest::newRow("mp4 with a 64-bit media size") << FileType() + BigEndian<quint32>(1) + QByteArray("mdat")
            + BigEndian<quint64>(24) + QByteArray(8, 'x') + Box("moov", MovieHeader(MovieCreated))
                                                  << MovieCreatedInTokyo;
    QTest::newRow("mp4, time never set") << Mp4(0) << QDateTime();
    QTest::newRow("mp4, time past year 9999") << Mp4(quint64(1) << 62, 1) << QDateTime();
    QTest::newRow("mp4, unknown header version")
        << FileType() + Box("moov", Box("mvhd", BigEndian<quint32>(2u << 24) + BigEndian<quint64>(MovieCreated)))
        << QDateTime();
    QTest::newRow("mp4, header too short")
        << FileType() + Box("moov", Box("mvhd", BigEndian<quint32>(0) + BigEndian<quint16>(1))) << QDateTime();
    QTest::newRow("mp4 cut inside its movie header") << Mp4(MovieCreated).left(24 + 8 + 8 + 6) << QDateTime();
    QTest::newRow("mp4, media claims more than the file")
        << FileType() + BigEndian<quint32>(0x7FFFFFFF) + QByteArray("mdat") + Box("moov", MovieHeader(MovieCreated))
        << QDateTime();
    QTest::newRow("mp4, box smaller than its header") << FileType() + BigEndian<quint32>(4) + QByteArray("free")
            + Box("moov", MovieHeader(MovieCreated)) << QDateTime();
    QTest::newRow("heif brand is no movie") << FileType("heic") + Box("moov", MovieHeader(MovieCreated)) << QDateTime();
    QTest::newRow("text") << QByteArray("2021:03:04 05:06:07 is not a picture\n") << QDateTime();
    QTest::newRow("empty") << QByteArray() << QDateTime();
}

void TestItemDates::takenFromContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, expected);
    QCOMPARE(Fields(MediaTime::TakenFromBytes(bytes)), Fields(expected));
}

void TestItemDates::datesOfFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("taken");

    QTest::newRow("jpeg with DateTimeOriginal")
        << Jpeg("2021:03:04 05:06:07") << QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    QTest::newRow("jpeg without Exif: modified") << Jpeg() << Modification;
    QTest::newRow("truncated jpeg: modified") << Jpeg("2021:03:04 05:06:07").left(40) << Modification;
    QTest::newRow("mp4") << Mp4(MovieCreated) << MovieCreatedInTokyo;
    QTest::newRow("text: modified") << QByteArray("text\n") << Modification;
    QTest::newRow("empty file: modified") << QByteArray() << Modification;
}

void TestItemDates::datesOfFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, taken);
    QTemporaryDir folder;
#ifdef Q_OS_WIN
    // Windows names are UTF-16: a picture named in Japanese is reached by its wide name.
    const QString path = WriteFile(folder, QStringLiteral("写真 東京.jpg"), bytes);
    TItemDates dates(path);
    QCOMPARE(dates.Modified(), Modification);
    QCOMPARE(Fields(dates.Taken()), Fields(taken));
#else
    // A name that is not UTF-8 reaches the file by its own bytes.
    const QString path = WriteFile(folder, QStringLiteral("item"), bytes);
    const QString odd = folder.path() + u'/' + QChar(0xDC82) + QStringLiteral("0.bin");
    QVERIFY(
        ::rename(QFile::encodeName(path).constData(), (QFile::encodeName(folder.path()) + "/\x82\x30.bin").constData())
        == 0);

    TItemDates dates(odd);
    const QDateTime modified = dates.Modified();
    const QDateTime read = dates.Taken();
    // QTemporaryDir removes only names it can decode.
    ::unlink((QFile::encodeName(folder.path()) + "/\x82\x30.bin").constData());
    QCOMPARE(modified, Modification);
    QCOMPARE(Fields(read), Fields(taken));
#endif
}

void TestItemDates::folderAndMissingItem()
{
    QTemporaryDir folder;
    const QString sub = folder.filePath(QStringLiteral("sub"));
    QVERIFY(QDir().mkdir(sub));
    SetModificationTime(sub, Modification);
    TItemDates folderDates(sub);
    QCOMPARE(folderDates.Modified(), Modification);
    QCOMPARE(folderDates.Taken(), Modification);

    TItemDates missing(folder.filePath(QStringLiteral("gone.jpg")));
    QVERIFY(!missing.Modified().isValid());
    QVERIFY(!missing.Taken().isValid());
}

void TestItemDates::fifo()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no FIFOs in folders");
#else
    // Nobody writes to this FIFO: opening it to read would wait forever.
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.jpg"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    SetModificationTime(fifo, Modification);
    QCOMPARE(TItemDates(fifo).Taken(), Modification);
#endif
}

// Sparse files of 6 GiB: a movie whose header lies beyond a 64-bit sized media box is found
// by its box sizes, and pictures that are nothing but zeros after their first segment are
// given up after a bounded read.
void TestItemDates::hugeFiles()
{
    QTemporaryDir folder;
    const qint64 size = qint64(6) << 30;
    const QByteArray movie = Box("moov", MovieHeader(MovieCreated, 1));
    const QByteArray mediaHeader
        = BigEndian<quint32>(1) + QByteArray("mdat") + BigEndian<quint64>(quint64(size) - 24 - movie.size());
    const QString mp4 = WriteSparseFile(folder, QStringLiteral("huge.mp4"), FileType() + mediaHeader, size, movie);
    QVERIFY(!mp4.isEmpty());
    QCOMPARE(TItemDates(mp4).Taken(), MovieCreatedInTokyo);

    const QByteArray jpegStart = Jpeg().left(20);
    const QByteArray pngStart("\x89PNG\r\n\x1A\n", 8);
    for (const QByteArray& start : {jpegStart, pngStart, QByteArray("II*\0\x08\0\0\0", 8)}) {
        const QString path = WriteSparseFile(folder, QStringLiteral("huge.picture"), start, size);
        QVERIFY(!path.isEmpty());
        QCOMPARE(TItemDates(path).Taken(), Modification);
    }
}

// Exif times carry no zone: in Berlin's zone 2024-03-31 02:30 is no local time at all, yet the
// photo was taken then by its camera's clock.
void TestItemDates::exifTimeInTheHourDaylightSavingSkips()
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("skipped.jpg"), Jpeg("2024:03:31 02:30:00"));
    const QString taken = Fields(TItemDates(path).Taken());
    const QString read = Fields(MediaTime::TakenFromBytes(Jpeg("2024:03:31 02:30:00")));
    ItemTimes::UseJapanTime();
    QCOMPARE(taken, QStringLiteral("2024-03-31 02:30:00"));
    QCOMPARE(read, QStringLiteral("2024-03-31 02:30:00"));
}

void TestItemDates::readsFurtherOnlyIntoPictures_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("readFurther");

    QTest::newRow("jpeg without a date: its Exif may come later") << Jpeg().left(20) << true;
    QTest::newRow("avi") << QByteArray("RIFF\x00\x00\x40\x01"
                                       "AVI LIST",
                                       16)
                         << false;
    QTest::newRow("mkv") << QByteArray("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01", 9) << false;
    QTest::newRow("mpeg transport stream") << QByteArray("\x47\x40\x00\x10\x00", 5) << false;
    QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << false;
    QTest::newRow("zip") << QByteArray("PK\x03\x04\x14\x00", 6) << false;
}

// A large file that is no picture is read no further than its first part for "撮影日時".
void TestItemDates::readsFurtherOnlyIntoPictures()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, readFurther);
#ifndef Q_OS_LINUX
    QSKIP("the bytes a process read are counted by Linux's /proc/self/io");
#else
    QTemporaryDir folder;
    const QString path = WriteSparseFile(folder, QStringLiteral("large"), head, qint64(20) << 20);
    QVERIFY(!path.isEmpty());
    TItemDates dates(path);
    const qint64 before = BytesRead();
    QVERIFY(before >= 0);
    QCOMPARE(dates.Taken(), Modification);
    const qint64 read = BytesRead() - before;
    QVERIFY2(readFurther ? read >= (qint64(16) << 20) : read <= (qint64(1) << 20), qPrintable(QString::number(read)));
#endif
}

void TestItemDates::changedItemIsNoLongerCurrent()
{
    QTemporaryDir folder;
    const QString path = WriteFile(folder, QStringLiteral("a.jpg"), Jpeg("2021:03:04 05:06:07"));
    TItemDates dates(path);
    QVERIFY(dates.IsCurrent());
    SetModificationTime(path, Modification.addSecs(1));
    QVERIFY(!dates.IsCurrent());
}

QTEST_GUILESS_MAIN(TestItemDates)
#include "tst_itemdates.moc"
