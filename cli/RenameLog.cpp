#include "RenameLog.h"

#include "FreeTarget.h"
#include "ItemPaths.h"
#include "PathPieces.h"
#include "SystemPath.h"
#include "TabFields.h"

namespace Cli {

namespace {

// A path that names no item of its own: renaming it would move the working folder or its parent.
bool NamesNoItem(const QString& path)
{
    const QString last = PathPieces::Name(path);
    return last.isEmpty() || last == u"." || last == u"..";
}

// A ".." anywhere: rename prints clean paths, so such a line was made by hand, and the move
// it asks for may leave the folder.
bool Climbs(const QString& path)
{
    const QString& separators = PathSyntax::Native().FolderSeparators;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !separators.contains(path[i]))
            continue;
        if (QStringView(path).sliced(start, i - start) == u"..")
            return true;
        start = i + 1;
    }
    return false;
}

// The path as undo moves it, or why the line's field is not one rename prints.
QString CheckPath(const QString& field, const char* role, QString& path)
{
    if (!UnescapeField(field, path))
        return QStringLiteral("%1 holds a backslash that starts no escape").arg(QLatin1String(role));
    if (NamesNoItem(path))
        return QStringLiteral("%1 names no file or folder").arg(QLatin1String(role));
    // The system would read the path only up to the byte 0 and move another item.
    if (path.contains(QChar(0)))
        return QStringLiteral("%1 holds a NUL byte").arg(QLatin1String(role));
    if (Climbs(path))
        return QStringLiteral("%1 climbs with \"..\"").arg(QLatin1String(role));
    path = ItemPath(path);
    return {};
}

} // namespace

bool UnescapeField(const QString& field, QString& text)
{
    return TabFields::Unescape(field, text);
}

TRenameLog ReadRenameLog(const QByteArray& bytes)
{
    TRenameLog log;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray line = lines[index];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QString lineNumber = QStringLiteral("line %1: ").arg(index + 1);
        const QStringList fields = SystemPath::FromNative(line).split(u'\t');
        if (fields.size() != 2) {
            log.Lines.clear();
            log.Error = lineNumber
                + QStringLiteral("expected OLD and NEW separated by one tab, found %1 field(s)").arg(fields.size());
            return log;
        }
        TRenameLogLine entry;
        QString error = CheckPath(fields[0], "OLD", entry.OldPath);
        if (error.isEmpty())
            error = CheckPath(fields[1], "NEW", entry.NewPath);
        // A rename gives an item a new name in its own folder, never moves it to another.
        if (error.isEmpty()
            && SameItemKey(PathPieces::Folder(entry.OldPath)) != SameItemKey(PathPieces::Folder(entry.NewPath)))
            error = QStringLiteral("OLD and NEW lie in different folders");
        if (!error.isEmpty()) {
            log.Lines.clear();
            log.Error = lineNumber + error;
            return log;
        }
        log.Lines.push_back(entry);
    }
    return log;
}

} // namespace Cli
