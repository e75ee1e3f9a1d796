#include "ExifModule.h"
#include "ModuleEntry.h"

#include <QRegularExpression>
#include <exception>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace {

void InitializeOnce()
{
    static const bool initialized = [] {
        // A damaged file is an ordinary case here: exiv2 must not write its warnings to the terminal.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        // HEIF, AVIF and CR3 are read only when asked for.
        Exiv2::enableBMFF(true);
        return true;
    }();
    Q_UNUSED(initialized);
}

// Only picture formats are opened: exiv2's readers of video containers are not meant for
// untrusted input, and videos are read by their own reader.
bool IsPictureType(int type)
{
    switch (type) {
    case Exiv2::ImageType::jpeg:
    case Exiv2::ImageType::exv:
    case Exiv2::ImageType::tiff: // DNG, NEF, ARW, PEF, SRW too
    case Exiv2::ImageType::cr2:
    case Exiv2::ImageType::crw:
    case Exiv2::ImageType::mrw:
    case Exiv2::ImageType::orf:
    case Exiv2::ImageType::raf:
    case Exiv2::ImageType::rw2:
    case Exiv2::ImageType::png:
    case Exiv2::ImageType::psd:
    case Exiv2::ImageType::jp2:
    case Exiv2::ImageType::webp:
    case Exiv2::ImageType::bmff: // HEIF, AVIF, CR3
        return true;
    default:
        return false;
    }
}

// Exif writes "2024:07:12 22:59:00"; some writers use dashes or a "T", or add fractions.
QDateTime ReadExifDateTime(const std::string& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{4})[:-](\d{2})[:-](\d{2})[ T](\d{2}):(\d{2}):(\d{2}))"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(text.c_str()));
    if (!match.hasMatch())
        return {};
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QDateTime TakenFrom(const Exiv2::ExifData& exif)
{
    for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        if (found == exif.end())
            continue;
        // An unset date ("    :  :     ") gives way to the next one.
        const QDateTime value = ReadExifDateTime(found->toString());
        if (value.isValid())
            return value;
    }
    return {};
}

bool IsPicture(const QByteArray& head)
{
    InitializeOnce();
    try {
        return IsPictureType(
            Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(head.constData()), head.size()));
    } catch (const std::exception&) {
        return false;
    }
}

QDateTime TakenFromBytes(const QByteArray& bytes)
{
    InitializeOnce();
    try {
        const auto* data = reinterpret_cast<const Exiv2::byte*>(bytes.constData());
        if (!IsPictureType(Exiv2::ImageFactory::getType(data, bytes.size())))
            return {};
        const auto image = Exiv2::ImageFactory::open(data, bytes.size());
        if (!image.get())
            return {};
        try {
            image->readMetadata();
        } catch (const std::exception&) {
            // Whatever was decoded before the damage is still there.
        }
        return TakenFrom(image->exifData());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TARVOLIN_MODULE_ENTRY const TExifModule* tarvolin_exif_module()
{
    static const TExifModule module {IsPicture, TakenFromBytes};
    return &module;
}
