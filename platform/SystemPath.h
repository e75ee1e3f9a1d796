#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QUrl;

// File names on Linux are bytes, not text: a name made on another system (an archive from
// Windows with Shift_JIS names) need not be valid UTF-8. Every path that comes from the system
// is decoded here and every path handed back is encoded here, so that a name survives its way
// through the program unchanged.
namespace SystemPath {

// UTF-8 as far as the bytes are valid UTF-8; every other byte becomes the lone surrogate
// U+DC80 + (byte - 0x80), which no valid UTF-8 can produce.
QString FromNative(const QByteArray& bytes);
// The inverse: a lone surrogate U+DC80..U+DCFF becomes its byte again, everything else UTF-8.
// Other lone surrogates have no bytes of their own; they are written as U+FFFD.
QByteArray ToNative(const QString& path);

// The path as the user reads it: each byte that is not UTF-8 (and any other lone surrogate)
// shows as U+FFFD.
QString ForDisplay(const QString& path);

// The program's arguments after QCoreApplication has taken its own, decoded as paths.
QStringList Arguments(int argc, const char* const* argv);
// The process's working folder.
QString CurrentFolder();
// The path of a file:// URL from its percent-encoded bytes; a host gives "//host/path" as
// QUrl::toLocalFile does. Empty for any other scheme.
QString FromLocalFileUrl(const QUrl& url);

} // namespace SystemPath
