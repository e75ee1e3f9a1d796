#include "WindowsApi.h"

#include <QDir>
#include <windows.h>

namespace WindowsApi {

QString ErrorText(unsigned long error)
{
    wchar_t* buffer = nullptr;
    // Language 0: the system picks its text in the user's language where that language is
    // installed (the thread's, then the user's, then the system's), and English last.
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // The system ends its texts with a line break; the program puts the text into its own lines.
    const QString text
        = length > 0 ? QString::fromWCharArray(buffer, length).trimmed() : QStringLiteral("error %1").arg(error);
    LocalFree(buffer);
    return text;
}

namespace {

// Windows' own clean-up of an ordinary path, which the extended form skips: the path cleaned of
// "." and ".." and doubled separators, a single period ending a folder's name dropped, and the
// periods and spaces ending the last name dropped. Names deep in folders then come out as they
// do near the root.
QString CleanAsWindowsDoes(const QString& path)
{
    QStringList segments = QDir::toNativeSeparators(QDir::cleanPath(path)).split(u'\\');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QString& segment = segments[i];
        if (i + 1 < segments.size()) {
            if (segment.endsWith(u'.') && !segment.endsWith(QLatin1String("..")))
                segment.chop(1);
        } else {
            while (segment.endsWith(u'.') || segment.endsWith(u' '))
                segment.chop(1);
        }
    }
    return segments.join(u'\\');
}

} // namespace

std::wstring WidePath(const QString& path)
{
    // Long paths reach the file system only in the extended form, "\\?\C:\..." or
    // "\\?\UNC\server\share\...", which Windows takes as it stands, so the path is cleaned
    // first as Windows cleans an ordinary one. Shorter paths keep the ordinary form. Folders are
    // limited a little below MAX_PATH.
    const QString native = QDir::toNativeSeparators(path);
    constexpr qsizetype LongPathLength = MAX_PATH - 12;
    const QString extendedPrefix = QStringLiteral("\\\\?\\");
    if (native.size() < LongPathLength || native.startsWith(extendedPrefix)
        || native.startsWith(QLatin1String("\\\\.\\")))
        return native.toStdWString();
    const QString clean = CleanAsWindowsDoes(path);
    if (clean.size() >= 3 && clean.at(0).isLetter() && clean.at(1) == u':' && clean.at(2) == u'\\')
        return (extendedPrefix + clean).toStdWString();
    if (clean.startsWith(QLatin1String("\\\\")))
        return (extendedPrefix + QStringLiteral("UNC") + clean.mid(1)).toStdWString();
    return native.toStdWString(); // relative: only the ordinary form can name it
}

FileHandle::~FileHandle()
{
    if (IsOpen())
        CloseHandle(Handle);
}

bool FileHandle::IsOpen() const
{
    return Handle != INVALID_HANDLE_VALUE;
}

} // namespace WindowsApi
