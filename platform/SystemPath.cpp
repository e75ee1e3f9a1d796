#include "SystemPath.h"

#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#ifdef _WIN32
#include <QCoreApplication>
#include <QDir>
#else
#include <unistd.h>
#endif

namespace {

constexpr char16_t EscapeBase = 0xDC00; // an escaped byte b (0x80..0xFF) is EscapeBase + b
constexpr char16_t FirstEscape = 0xDC80;
constexpr char16_t LastEscape = 0xDCFF;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 when the byte there starts none.
// Overlong forms, encoded surrogates and code points above U+10FFFF are not valid.
int ValidSequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // The second byte's range is narrowed for the leads where a full range would let in an
    // overlong form, a surrogate or a code point beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (!IsContinuation(at(i + k)))
            return 0;
    }
    return length;
}

void AppendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool IsValidUtf8(const QByteArray& bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = ValidSequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Each of the four 16-bit units of the word that is a surrogate (top five bits 11011) becomes
// a zero unit; the rest do not.
constexpr quint64 SurrogateMask = 0xF800F800F800F800;
constexpr quint64 SurrogateBits = 0xD800D800D800D800;

// Whether any 16-bit unit of the word is zero (the classic test: only a zero unit borrows
// into its own top bit).
bool HasZeroUnit(quint64 word)
{
    return ((word - 0x0001000100010001) & ~word & 0x8000800080008000) != 0;
}

enum class TUnits
{
    Ascii,
    NoSurrogates,
    Surrogates,
};

// What the path's units hold, four at a time: asked of every path on its way to the system,
// thousands in a batch.
TUnits ClassifyUnits(const QString& text)
{
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    // The bits of every unit seen, for the bits above ASCII.
    quint64 seen = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        if (HasZeroUnit((word & SurrogateMask) ^ SurrogateBits))
            return TUnits::Surrogates;
        seen |= word;
    }
    for (; i < size; ++i) {
        if (units[i].isSurrogate())
            return TUnits::Surrogates;
        seen |= units[i].unicode();
    }
    return (seen & 0xFF80FF80FF80FF80) != 0 ? TUnits::NoSurrogates : TUnits::Ascii;
}

// Plain ASCII is valid UTF-8 as it stands; eight bytes are asked at a time.
bool IsAscii(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080)
            return false;
    }
    return std::none_of(data + i, data + size, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The path's units narrowed into bytes, when every one is ASCII: the same bytes as in UTF-8.
// False at the first unit that is not; bytes then holds nothing of use. Four units are asked at a
// time, in the pass that narrows them.
bool NarrowAscii(const QString& path, char* bytes)
{
    const QChar* units = path.constData();
    const qsizetype size = path.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        if (word & 0xFF80FF80FF80FF80)
            return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // The low byte of each unit, the four packed into one store.
        const quint32 packed
            = quint32((word & 0xFF) | ((word >> 8) & 0xFF00) | ((word >> 16) & 0xFF0000) | ((word >> 24) & 0xFF000000));
        std::memcpy(bytes + i, &packed, sizeof packed);
#else
        for (qsizetype k = i; k < i + 4; ++k)
            bytes[k] = char(units[k].unicode());
#endif
    }
    for (; i < size; ++i) {
        if (units[i].unicode() >= 0x80)
            return false;
        bytes[i] = char(units[i].unicode());
    }
    return true;
}

} // namespace

namespace SystemPath {

QString FromNative(const QByteArray& bytes)
{
    // Nearly every path is valid UTF-8: decoding it at once is what the command's thousands of
    // paths need.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            // Only this byte is escaped: the next one may start a valid sequence again.
            text += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        }
    }
    return text;
}

QByteArray ToNative(const QString& path)
{
    // Nearly every path is ASCII: narrowed at once, without a pass to find out first.
    if (QByteArray bytes(path.size(), Qt::Uninitialized); NarrowAscii(path, bytes.data()))
        return bytes;
    switch (ClassifyUnits(path)) {
    case TUnits::Ascii:
        // The same bytes as in UTF-8; Qt narrows them with less work than it encodes.
        return path.toLatin1();
    case TUnits::NoSurrogates:
        // Without escaped bytes and surrogate pairs the path is plain UTF-8.
        return path.toUtf8();
    case TUnits::Surrogates:
        break;
    }
    QByteArray bytes;
    bytes.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= FirstEscape && unit <= LastEscape) {
            bytes += char(unit - EscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, QChar::ReplacementCharacter);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString ForDisplay(const QString& path)
{
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (QChar::isSurrogate(unit))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

#ifdef _WIN32
QStringList Arguments(int, const char* const*)
{
    // argv holds the arguments in the ANSI code page, which cannot spell every name. Qt reads
    // them from the wide command line, less the options it has taken.
    return QCoreApplication::arguments();
}

QString CurrentFolder()
{
    // Names are UTF-16 there, which Qt reads as they are.
    return QDir::currentPath();
}
#else
QStringList Arguments(int argc, const char* const* argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << FromNative(QByteArray::fromRawData(argv[i], qstrlen(argv[i])));
    return arguments;
}

QString CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return FromNative(QByteArray(buffer.data()));
}
#endif

QString FromLocalFileUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
#ifdef _WIN32
    // Windows names are UTF-16, so there is no byte to keep; QUrl also takes the slash before a
    // drive letter away ("file:///C:/a" is "C:/a"). The path is given in Windows' own form, as
    // the system hands a dropped file over and as the confirmation shows its folder.
    return QDir::toNativeSeparators(url.toLocalFile());
#else
    // QUrl keeps a percent-encoded byte encoded when it is not part of valid UTF-8; its fully
    // decoded forms would turn it into U+FFFD.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    const QString host = url.host();
    return host.isEmpty() ? FromNative(path) : QStringLiteral("//") + host + FromNative(path);
#endif
}

} // namespace SystemPath
