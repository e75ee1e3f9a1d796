#include "IsoMediaTime.h"

#include <QIODevice>
#include <QtEndian>
#include <optional>

namespace {

constexpr quint32 FourCc(const char (&code)[5])
{
    return quint32(uchar(code[0])) << 24 | quint32(uchar(code[1])) << 16 | quint32(uchar(code[2])) << 8
        | quint32(uchar(code[3]));
}

// A movie has a handful of top-level boxes and a few dozen in its 'moov'; far more means a
// damaged file, which is then given up rather than walked box by box.
constexpr int MaxBoxesVisited = 4096;

// The movie header counts seconds from 1904-01-01 00:00 UTC.
constexpr qint64 SecondsFrom1904To1970 = 2082844800;
// 9999-12-31 23:59:59 UTC: later years do not fit the four digits a name shows.
constexpr qint64 LastSecondSince1970 = 253402300799;

struct TBox
{
    quint32 Type = 0;
    qint64 Payload = 0; // where its contents start
    qint64 End = 0;
};

bool ReadAt(QIODevice& device, qint64 offset, uchar* buffer, qint64 size)
{
    return device.seek(offset) && device.read(reinterpret_cast<char*>(buffer), size) == size;
}

// The box whose header starts at offset, inside a parent ending at limit. A box that claims
// more than its parent holds is cut at the parent's end: a truncated file still shows what
// it has.
std::optional<TBox> ReadBox(QIODevice& device, qint64 offset, qint64 limit)
{
    uchar header[16];
    if (limit - offset < 8 || !ReadAt(device, offset, header, 8))
        return std::nullopt;
    quint64 size = qFromBigEndian<quint32>(header);
    const quint32 type = qFromBigEndian<quint32>(header + 4);
    qint64 headerSize = 8;
    if (size == 1) {
        if (limit - offset < 16 || !ReadAt(device, offset + 8, header + 8, 8))
            return std::nullopt;
        size = qFromBigEndian<quint64>(header + 8);
        headerSize = 16;
    } else if (size == 0) {
        // The last box of a file may run to its end.
        size = quint64(limit - offset);
    }
    if (size < quint64(headerSize))
        return std::nullopt;
    const qint64 end = size > quint64(limit - offset) ? limit : offset + qint64(size);
    return TBox {type, offset + headerSize, end};
}

std::optional<TBox> FindBox(QIODevice& device, qint64 begin, qint64 end, quint32 type, int& budget)
{
    for (qint64 offset = begin; offset < end && budget > 0; --budget) {
        const std::optional<TBox> box = ReadBox(device, offset, end);
        if (!box)
            return std::nullopt;
        if (box->Type == type)
            return box;
        offset = box->End;
    }
    return std::nullopt;
}

} // namespace

namespace IsoMediaTime {

bool LooksLikeMovie(const QByteArray& head)
{
    if (head.size() < 12)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const quint32 first = qFromBigEndian<quint32>(bytes + 4);
    if (first == FourCc("ftyp")) {
        // Brands of still pictures in the same container: HEIF, AVIF, Canon's CR3.
        static constexpr quint32 pictureBrands[]
            = {FourCc("heic"), FourCc("heix"), FourCc("heim"), FourCc("heis"), FourCc("hevc"), FourCc("hevx"),
               FourCc("mif1"), FourCc("msf1"), FourCc("avif"), FourCc("avis"), FourCc("crx ")};
        const quint32 brand = qFromBigEndian<quint32>(bytes + 8);
        for (quint32 picture : pictureBrands) {
            if (brand == picture)
                return false;
        }
        return true;
    }
    // Older QuickTime movies start without 'ftyp'.
    for (quint32 box : {FourCc("moov"), FourCc("mdat"), FourCc("wide"), FourCc("free"), FourCc("skip")}) {
        if (first == box)
            return true;
    }
    return false;
}

QDateTime CreationTime(QIODevice& device)
{
    const qint64 size = device.size();
    int budget = MaxBoxesVisited;
    const std::optional<TBox> movie = FindBox(device, 0, size, FourCc("moov"), budget);
    if (!movie)
        return {};
    const std::optional<TBox> header = FindBox(device, movie->Payload, movie->End, FourCc("mvhd"), budget);
    if (!header)
        return {};

    // version (1 byte), flags (3), then the creation time: 32 bits in version 0, 64 in version 1.
    uchar fields[12];
    if (header->End - header->Payload < 8 || !ReadAt(device, header->Payload, fields, 1))
        return {};
    quint64 created = 0;
    if (fields[0] == 1) {
        if (header->End - header->Payload < 12 || !ReadAt(device, header->Payload + 4, fields, 8))
            return {};
        created = qFromBigEndian<quint64>(fields);
    } else if (fields[0] == 0) {
        if (!ReadAt(device, header->Payload + 4, fields, 4))
            return {};
        created = qFromBigEndian<quint32>(fields);
    } else {
        return {};
    }
    if (created == 0 || created > quint64(LastSecondSince1970 + SecondsFrom1904To1970))
        return {};
    const qint64 sinceEpoch = qint64(created) - SecondsFrom1904To1970;
    return QDateTime::fromSecsSinceEpoch(sinceEpoch, Qt::UTC).toLocalTime();
}

} // namespace IsoMediaTime
