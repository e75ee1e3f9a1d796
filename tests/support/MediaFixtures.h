#pragma once

// Pictures and movies built byte by byte, just large enough to carry the dates their readers
// look for: a JPEG with an Exif segment, a PNG with compressed Exif text, an ISO media file with
// a movie header.
#include <QByteArray>
#include <QtEndian>
#include <vector>

namespace MediaFixtures {

// The bytes of an unsigned integer, least or most significant first.
template<typename T> QByteArray LittleEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template<typename T> QByteArray BigEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A little-endian TIFF structure: IFD0 (DateTime, the pointer to the Exif IFD), the Exif IFD
// (DateTimeOriginal, DateTimeDigitized), then the strings. Dates as Exif writes them
// ("2021:03:04 05:06:07"); an empty one is left out.
inline QByteArray ExifTiff(const QByteArray& original, const QByteArray& digitized, const QByteArray& dateTime)
{
    struct TEntry
    {
        quint16 Tag;
        QByteArray Text; // ASCII; empty for the Exif IFD pointer
    };
    std::vector<TEntry> ifd0;
    std::vector<TEntry> exifIfd;
    if (!dateTime.isEmpty())
        ifd0.push_back({0x0132, dateTime});
    if (!original.isEmpty())
        exifIfd.push_back({0x9003, original});
    if (!digitized.isEmpty())
        exifIfd.push_back({0x9004, digitized});
    if (!exifIfd.empty())
        ifd0.push_back({0x8769, {}});

    const auto ifdSize
        = [](const std::vector<TEntry>& ifd) { return ifd.empty() ? 0 : quint32(2 + 12 * ifd.size() + 4); };
    const quint32 ifd0Offset = 8;
    const quint32 exifOffset = ifd0Offset + ifdSize(ifd0);
    quint32 dataOffset = exifOffset + ifdSize(exifIfd);

    QByteArray data;
    const auto writeIfd = [&](const std::vector<TEntry>& ifd) {
        QByteArray bytes = LittleEndian<quint16>(quint16(ifd.size()));
        for (const TEntry& entry : ifd) {
            bytes += LittleEndian<quint16>(entry.Tag);
            if (entry.Text.isEmpty()) {
                bytes
                    += LittleEndian<quint16>(4) + LittleEndian<quint32>(1) + LittleEndian<quint32>(exifOffset); // LONG
            } else {
                const QByteArray text = entry.Text + '\0';
                bytes += LittleEndian<quint16>(2) + LittleEndian<quint32>(quint32(text.size()))
                    + LittleEndian<quint32>(dataOffset);
                data += text;
                dataOffset += quint32(text.size());
            }
        }
        return bytes + LittleEndian<quint32>(0);
    };
    QByteArray tiff = QByteArray("II*\0", 4) + LittleEndian<quint32>(ifd0Offset);
    tiff += writeIfd(ifd0);
    if (!exifIfd.empty())
        tiff += writeIfd(exifIfd);
    return tiff + data;
}

// SOI, an APP1 "Exif" segment unless every date is empty (then a JFIF APP0 segment), a
// start of scan with one byte of scan data, EOI.
inline QByteArray Jpeg(const QByteArray& original = {}, const QByteArray& digitized = {},
                       const QByteArray& dateTime = {})
{
    QByteArray jpeg("\xFF\xD8", 2);
    if (original.isEmpty() && digitized.isEmpty() && dateTime.isEmpty()) {
        const QByteArray jfif = QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
        jpeg += QByteArray("\xFF\xE0", 2) + BigEndian<quint16>(quint16(2 + jfif.size())) + jfif;
    } else {
        const QByteArray exif = QByteArray("Exif\0\0", 6) + ExifTiff(original, digitized, dateTime);
        jpeg += QByteArray("\xFF\xE1", 2) + BigEndian<quint16>(quint16(2 + exif.size())) + exif;
    }
    jpeg += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + QByteArray("\x2A\xFF\xD9", 3);
    return jpeg;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    const QByteArray checked = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : checked) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return BigEndian<quint32>(quint32(data.size())) + checked + BigEndian<quint32>(~crc);
}

// A one-pixel grey PNG whose Exif (DateTimeOriginal only) is kept the way image tools write it
// into a PNG: hex text in a zlib-compressed "Raw profile type exif" chunk, so that reading it
// takes zlib.
inline QByteArray PngWithCompressedExif(const QByteArray& original)
{
    const QByteArray exif = QByteArray("Exif\0\0", 6) + ExifTiff(original, {}, {});
    const QByteArray profile
        = "\nexif\n" + QByteArray::number(exif.size()).rightJustified(8, ' ') + '\n' + exif.toHex() + '\n';
    // qCompress puts the length before the zlib stream.
    const auto zlib = [](const QByteArray& bytes) { return qCompress(bytes).mid(4); };
    const QByteArray header = BigEndian<quint32>(1) + BigEndian<quint32>(1) + QByteArray("\x08\0\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header)
        + PngChunk("zTXt", QByteArray("Raw profile type exif\0\0", 23) + zlib(profile))
        + PngChunk("IDAT", zlib(QByteArray(2, '\0'))) + PngChunk("IEND", {});
}

inline QByteArray Box(const char* type, const QByteArray& payload)
{
    return BigEndian<quint32>(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// A movie header of version 0 (32-bit times) or 1 (64-bit), created `created` seconds after
// 1904-01-01 00:00 UTC; the rest as a one-second movie at 1000 units per second.
inline QByteArray MovieHeader(quint64 created, int version = 0)
{
    QByteArray payload = BigEndian<quint32>(quint32(version) << 24);
    if (version == 1)
        payload += BigEndian<quint64>(created) + BigEndian<quint64>(created) + BigEndian<quint32>(1000)
            + BigEndian<quint64>(1000);
    else
        payload += BigEndian<quint32>(quint32(created)) + BigEndian<quint32>(quint32(created))
            + BigEndian<quint32>(1000) + BigEndian<quint32>(1000);
    payload += BigEndian<quint32>(0x00010000) + BigEndian<quint16>(0x0100) + QByteArray(10, '\0');
    const quint32 matrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
    for (quint32 value : matrix)
        payload += BigEndian<quint32>(value);
    payload += QByteArray(24, '\0') + BigEndian<quint32>(2);
    return Box("mvhd", payload);
}

inline QByteArray FileType(const char* brand = "isom")
{
    return Box("ftyp", QByteArray(brand, 4) + BigEndian<quint32>(0x200) + QByteArray(brand, 4) + QByteArray("mp41", 4));
}

// ftyp, then moov (with mvhd) before or after an mdat of a few bytes.
inline QByteArray Mp4(quint64 created, int version = 0, bool movieLast = false)
{
    const QByteArray movie = Box("moov", MovieHeader(created, version));
    const QByteArray media = Box("mdat", QByteArray(16, '\x11'));
    return FileType() + (movieLast ? media + movie : movie + media);
}

// Seconds from 1904-01-01 00:00 UTC to 1970-01-01 00:00 UTC.
constexpr quint64 Seconds1904To1970 = 2082844800;

} // namespace MediaFixtures
