#include "PathPieces.h"

const PathSyntax& PathSyntax::Linux()
{
    static const PathSyntax syntax {QStringLiteral("/"), false, u'/'};
    return syntax;
}

const PathSyntax& PathSyntax::Windows()
{
    static const PathSyntax syntax {QStringLiteral("\\/"), true, u'\\'};
    return syntax;
}

const PathSyntax& PathSyntax::Native()
{
#ifdef Q_OS_WIN
    return Windows();
#else
    return Linux();
#endif
}

namespace {

// Asked for every character of a path scanned from its end: a plain loop over the one or two
// separators, not a string search per character.
bool IsFolderSeparator(const PathSyntax& syntax, QChar c)
{
    for (const QChar separator : syntax.FolderSeparators) {
        if (c == separator)
            return true;
    }
    return false;
}

qsizetype LastFolderSeparator(QStringView path, const PathSyntax& syntax)
{
    // One separator: one comparison per character. A name is short, and the search stops at its start.
    if (syntax.FolderSeparators.size() == 1) {
        const char16_t separator = syntax.FolderSeparators.front().unicode();
        const QChar* units = path.constData();
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            if (units[i].unicode() == separator)
                return i;
        }
        return -1;
    }
    for (int i = path.size() - 1; i >= 0; --i) {
        if (IsFolderSeparator(syntax, path[i]))
            return i;
    }
    return -1;
}

qsizetype LastNameSeparator(QStringView path, const PathSyntax& syntax)
{
    if (!syntax.DriveColon)
        return LastFolderSeparator(path, syntax);
    for (int i = path.size() - 1; i >= 0; --i) {
        if (IsFolderSeparator(syntax, path[i]) || (syntax.DriveColon && path[i] == u':'))
            return i;
    }
    return -1;
}

} // namespace

namespace PathPieces {

QString Folder(const QString& path, const PathSyntax& syntax)
{
    const qsizetype size = FolderSize(path, syntax);
    return size < 0 ? QString() : path.left(size);
}

qsizetype FolderSize(const QString& path, const PathSyntax& syntax)
{
    const qsizetype separator = LastFolderSeparator(path, syntax);
    if (separator < 0)
        return -1;
    const bool afterDrive = syntax.DriveColon && separator == 2 && path[1] == u':' && path[0].isLetter();
    return afterDrive ? separator + 1 : separator;
}

QString Name(const QString& path, const PathSyntax& syntax)
{
    return path.mid(LastNameSeparator(path, syntax) + 1);
}

qsizetype NameSize(QStringView path, const PathSyntax& syntax)
{
    return path.size() - (LastNameSeparator(path, syntax) + 1);
}

QString Extension(const QString& path, const PathSyntax& syntax)
{
    const qsizetype size = ExtensionSize(path, syntax);
    return size == 0 ? QString() : path.right(size);
}

qsizetype ExtensionSize(QStringView path, const PathSyntax& syntax)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path[i] == u'.')
            return path.size() - i;
        if (IsFolderSeparator(syntax, path[i]))
            break;
    }
    return 0;
}

QString NameWithoutExtension(const QString& path, const PathSyntax& syntax)
{
    const QStringView name = QStringView(path).sliced(LastNameSeparator(path, syntax) + 1);
    return name.first(name.size() - ExtensionSize(name, syntax)).toString();
}

QString ParentPath(const QString& path, const PathSyntax& syntax)
{
    // Windows takes only the backslash and the drive colon here, not the slash.
    const QChar separator = syntax.Separator;
    for (int i = path.size() - 1; i >= 0; --i) {
        if (path[i] == separator || (syntax.DriveColon && path[i] == u':'))
            return path.left(i + 1);
    }
    return {};
}

bool HasInvalidCharacters(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == u'"' || c == u'<' || c == u'>' || c == u'|')
            return true;
    }
    return false;
}

} // namespace PathPieces
