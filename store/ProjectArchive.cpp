#include "ProjectArchive.h"

#include "ArchiveModule.h"
#include "SpeedDevices.h"
#include "StoreErrors.h"
#ifdef TARVOLIN_LOAD_MODULES
#include "LoadedModule.h"
#endif

#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <zlib.h>

namespace {

// libzip, and libcrypto and bzip2 with it, are loaded only when a project needs it: one the
// reader on zlib declines (projects are written with zlib alone, and read with it as a rule). A
// module that cannot be loaded fails the load like a damaged file does.
const TArchiveModule& Module()
{
#ifdef TARVOLIN_LOAD_MODULES
    try {
        static const TArchiveModule* const module = reinterpret_cast<const TArchiveModule* (*)()>(
            LoadedModule::Entry("archive", TARVOLIN_ARCHIVE_MODULE_ENTRY))();
        return *module;
    } catch (const LoadedModule::TMissing& missing) {
        throw StoreError(QString::fromStdString(missing.what()));
    }
#else
    return *tarvolin_archive_module();
#endif
}

void ThrowIfFailed(const QString& failure)
{
    if (!failure.isEmpty())
        throw StoreError(failure);
}

[[noreturn]] void Fail(const QString& what)
{
    throw StoreError(what);
}

// ---- writing

// What libzip writes in every header of an entry it deflates: made by version 6.3 on Unix,
// version 2.0 needed to extract, no flags (deflate at the normal level), read and write for
// all in the Unix mode of the external attributes.
constexpr quint16 MadeBy = 0x033F;
constexpr quint16 NeededToExtract = 20;
constexpr quint16 Deflated = 8;
constexpr quint32 RegularFileMode = 0100666u << 16;
constexpr qsizetype LocalHeaderSize = 30;
// Where the CRC and the two sizes stand in a local header: they are known only once the
// entry's last byte is deflated.
constexpr qsizetype LocalHeaderCrcAt = 14;

void Put16(QByteArray& to, quint32 value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8 & 0xFF)};
    to.append(bytes, 2);
}

void Put32(QByteArray& to, quint32 value)
{
    Put16(to, value & 0xFFFF);
    Put16(to, value >> 16);
}

void Set32(QByteArray& in, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        in[at + i] = char(value >> (8 * i) & 0xFF);
}

// The local time as a ZIP entry carries it, in two-second steps; years before 1980 become 1980.
void DosTime(const QDateTime& modified, quint16& time, quint16& date)
{
    const QDateTime local = modified.toLocalTime();
    const int year = std::clamp(local.date().year(), 1980, 1980 + 127);
    date = quint16(((year - 1980) << 9) + (local.date().month() << 5) + local.date().day());
    time = quint16((local.time().hour() << 11) + (local.time().minute() << 5) + (local.time().second() >> 1));
}

} // namespace

namespace ProjectArchive {

// Deflates what is written to it onto the end of the archive, counting the CRC and the size.
// The deflating runs on a thread of its own, so that it overlaps the making of the next
// pieces (the rows of a document): it was as much as a third of a large project's save. The
// writer touches the archive only before the entry starts and after Finish.
class TWriter::TEntryDevice : public QIODevice
{
public:
    TEntryDevice(QByteArray& archive, QString name, qsizetype headerAt)
        : Name(std::move(name))
        , HeaderAt(headerAt)
        , DataAt(archive.size())
        , m_archive(archive)
    {
        // The level, window and memory of libzip's deflate, so that the bytes are the same.
        if (deflateInit2(&m_stream, DeflateLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail(Name + QStringLiteral(": the compressor cannot start"));
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~TEntryDevice() override
    {
        Finish();
        deflateEnd(&m_stream);
    }

    // Deflates the rest and waits until it is done; false when the compressor failed.
    bool Finish()
    {
        if (m_finished)
            return !m_failed;
        m_finished = true;
        if (m_worker.joinable()) {
            Hand({std::move(m_gathered), true});
            m_worker.join();
        } else if (!Deflate(m_gathered, true)) {
            // An entry smaller than a piece is deflated here: a thread would cost more than it.
            m_failed = true;
        }
        m_gathered.clear();
        return !m_failed;
    }

    const QString Name;
    const qsizetype HeaderAt;
    const qsizetype DataAt;
    // Valid once Finish has returned.
    quint32 Crc = quint32(crc32(0, nullptr, 0));
    quint64 Size = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_failed) {
            setErrorString(Name + QStringLiteral(": the entry cannot be compressed"));
            return -1;
        }
        // The markup comes a few bytes at a time: it is gathered into pieces, each handed to the
        // compressor's thread once, which starts with the first of them.
        m_gathered.append(data, qsizetype(size));
        Size += quint64(size);
        if (m_gathered.size() >= PieceSize) {
            if (!m_worker.joinable())
                m_worker = std::thread([this] { Work(); });
            Hand({std::move(m_gathered), false});
            m_gathered = QByteArray();
            m_gathered.reserve(PieceSize + 1024);
        }
        return size;
    }

private:
    struct TPiece
    {
        QByteArray Bytes;
        bool Last;
    };

    // Waits while the compressor is that many pieces behind, which bounds the memory taken.
    void Hand(TPiece piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_pieces.size() < 8; });
        m_pieces.push_back(std::move(piece));
        m_ready.notify_one();
    }

    void Work()
    {
        for (;;) {
            TPiece piece;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_pieces.empty(); });
                piece = std::move(m_pieces.front());
                m_pieces.pop_front();
                m_room.notify_one();
            }
            // After a failure the pieces are still taken, so that the writer never waits for ever.
            if (!m_failed) {
                try {
                    if (!Deflate(piece.Bytes, piece.Last))
                        m_failed = true;
                } catch (...) {
                    m_failed = true;
                }
            }
            if (piece.Last)
                return;
        }
    }

    bool Deflate(const QByteArray& bytes, bool last)
    {
        // zlib counts in 32 bits.
        constexpr qsizetype most = 1 << 30;
        for (qsizetype done = 0; done < bytes.size() || (last && done == 0); done += most) {
            const uInt count = uInt(std::min(most, bytes.size() - done));
            m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData() + done));
            m_stream.avail_in = count;
            Crc = quint32(crc32(Crc, m_stream.next_in, count));
            const int flush = last && done + count == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
            Bytef out[64 * 1024];
            for (;;) {
                m_stream.next_out = out;
                m_stream.avail_out = sizeof out;
                const int result = deflate(&m_stream, flush);
                if (result == Z_STREAM_ERROR)
                    return false;
                m_archive.append(reinterpret_cast<const char*>(out), qsizetype(sizeof out - m_stream.avail_out));
                if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out != 0)
                    break;
            }
        }
        return true;
    }

    static constexpr qsizetype PieceSize = 64 * 1024;

    QByteArray& m_archive;
    QByteArray m_gathered;
    bool m_finished = false;
    z_stream m_stream {};
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<TPiece> m_pieces;
    std::atomic<bool> m_failed {false};
};

TWriter::TWriter(const QDateTime& modified)
{
    DosTime(modified, m_dosTime, m_dosDate);
}

TWriter::~TWriter() = default;

QIODevice* TWriter::BeginEntry(const QString& name)
{
    EndEntry();
    if (m_entryCount == 0xFFFF)
        Fail(QStringLiteral("The archive cannot hold more entries"));
    const QByteArray encoded = name.toUtf8();
    const qsizetype headerAt = m_bytes.size();
    Put32(m_bytes, 0x04034b50);
    Put16(m_bytes, NeededToExtract);
    Put16(m_bytes, 0);
    Put16(m_bytes, Deflated);
    Put16(m_bytes, m_dosTime);
    Put16(m_bytes, m_dosDate);
    Put32(m_bytes, 0); // CRC, compressed size and size follow the data
    Put32(m_bytes, 0);
    Put32(m_bytes, 0);
    Put16(m_bytes, quint32(encoded.size()));
    Put16(m_bytes, 0);
    m_bytes += encoded;
    m_entry = std::make_unique<TEntryDevice>(m_bytes, name, headerAt);
    return m_entry.get();
}

void TWriter::EndEntry()
{
    if (!m_entry)
        return;
    const std::unique_ptr<TEntryDevice> entry = std::move(m_entry);
    if (!entry->Finish())
        Fail(entry->Name + QStringLiteral(": the entry cannot be compressed"));
    const quint64 compressed = quint64(m_bytes.size() - entry->DataAt);
    if (entry->Size > 0xFFFFFFFFu || compressed > 0xFFFFFFFFu || quint64(entry->HeaderAt) > 0xFFFFFFFFu)
        Fail(QStringLiteral("The archive cannot be written: %1 is too large").arg(entry->Name));
    Set32(m_bytes, entry->HeaderAt + LocalHeaderCrcAt, entry->Crc);
    Set32(m_bytes, entry->HeaderAt + LocalHeaderCrcAt + 4, quint32(compressed));
    Set32(m_bytes, entry->HeaderAt + LocalHeaderCrcAt + 8, quint32(entry->Size));

    const QByteArray encoded = entry->Name.toUtf8();
    Put32(m_directory, 0x02014b50);
    Put16(m_directory, MadeBy);
    m_directory.append(m_bytes.constData() + entry->HeaderAt + 4, LocalHeaderSize - 4 - 2); // up to the name's length
    Put16(m_directory, 0); // extra fields
    Put16(m_directory, 0); // comment
    Put16(m_directory, 0); // disk
    Put16(m_directory, 0); // internal attributes
    Put32(m_directory, RegularFileMode);
    Put32(m_directory, quint32(entry->HeaderAt));
    m_directory += encoded;
    ++m_entryCount;
}

QByteArray TWriter::Finish()
{
    EndEntry();
    const qsizetype directoryAt = m_bytes.size();
    if (quint64(directoryAt) + quint64(m_directory.size()) > 0xFFFFFFFFu)
        Fail(QStringLiteral("The archive cannot be written: it is too large"));
    m_bytes += m_directory;
    Put32(m_bytes, 0x06054b50);
    Put32(m_bytes, 0); // this disk, the directory's disk
    Put16(m_bytes, m_entryCount);
    Put16(m_bytes, m_entryCount);
    Put32(m_bytes, quint32(m_directory.size()));
    Put32(m_bytes, quint32(directoryAt));
    Put16(m_bytes, 0); // comment
    m_directory.clear();
    m_entryCount = 0;
    return std::exchange(m_bytes, QByteArray());
}

TReader::TReader(QByteArray bytes, TPath path)
    : m_bytes(std::move(bytes))
{
    if (path == TPath::Any && SpeedDevices::isOn(SpeedDevices::Device::PlainZipReader))
        m_plain = TPlainZipReader::Open(m_bytes, MaxEntryCount);
    if (!m_plain)
        LibzipArchive();
}

TReader::~TReader()
{
    if (m_archive)
        m_module->Close(m_archive);
}

void* TReader::LibzipArchive() const
{
    if (!m_archive) {
        const TArchiveModule& module = Module();
        QString failure;
        void* archive = module.Open(m_bytes, &failure);
        ThrowIfFailed(failure);
        m_module = &module;
        m_archive = archive;
    }
    return m_archive;
}

bool TReader::HasEntry(const QString& name) const
{
    if (m_plain) {
        if (const std::optional<int> index = m_plain->Find(name))
            return *index >= 0;
    }
    void* const archive = LibzipArchive();
    return m_module->HasEntry(archive, name);
}

QByteArray TReader::ReadEntry(const QString& name, qint64 maxSize) const
{
    if (m_plain) {
        const std::optional<int> index = m_plain->Find(name);
        if (index && *index >= 0) {
            if (std::optional<QByteArray> content = m_plain->Read(*index, maxSize))
                return *std::move(content);
        }
    }
    void* const archive = LibzipArchive();
    QByteArray content;
    ThrowIfFailed(m_module->ReadEntry(archive, name, maxSize, &content));
    return content;
}

} // namespace ProjectArchive
