#include "RenameLog.h"

#include "ItemPaths.h"
#include "Journal.h"
#include "SystemPath.h"
#include "TabFields.h"

namespace Cli {

namespace {

// The path as undo moves it, or why the line's field is not one rename prints.
QString CheckPath(const QString& field, const char* role, QString& path)
{
    if (!UnescapeField(field, path))
        return QStringLiteral("%1 holds a backslash that starts no escape").arg(QLatin1String(role));
    // The journal's records are checked the same way.
    if (const QString refusal = RecordedPathRefusal(path); !refusal.isEmpty())
        return QLatin1String(role) + u' ' + refusal;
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
        if (error.isEmpty() && !InOneFolder(entry.OldPath, entry.NewPath))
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
