// tarvolin-cli rename: renames each PATH in place after one pattern, as a drop on the
// pattern would, asking on the terminal unless told --yes.
#include "Commands.h"
#include "DropRename.h"
#include "ProjectFile.h"
#include "UnitData.h"

#include <QDir>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

struct TRenameArguments
{
    QString Project;
    QString Pattern;
    QStringList Paths;
    QString At;
    bool Yes = false;
    bool DryRun = false;
    bool Save = false;
};

void Write(std::FILE* stream, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, utf8.size(), stream);
}

void PrintError(const QString& text)
{
    Write(stderr, QStringLiteral("tarvolin-cli: ") + text + u'\n');
}

QString EscapeField(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
}

bool ParseArguments(const QStringList& arguments, TRenameArguments& parsed)
{
    QStringList positional;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == u"--yes")
            parsed.Yes = true;
        else if (argument == u"--dry-run")
            parsed.DryRun = true;
        else if (argument == u"--save")
            parsed.Save = true;
        else if (argument == u"--at" && i + 1 < arguments.size())
            parsed.At = arguments[++i];
        else if (argument.startsWith(u"--"))
            return false;
        else
            positional << argument;
    }
    if (positional.size() < 3)
        return false;
    parsed.Project = positional.takeFirst();
    parsed.Pattern = positional.takeFirst();
    parsed.Paths = positional;
    return true;
}

// The confirmation goes to standard error and the answer comes from the terminal, so that
// standard output carries nothing but the renames.
bool AskOnTerminal(const QString& text)
{
    Write(stderr, text + QStringLiteral("\nRename? [y/N] "));
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

// PATTERN is a pattern's name, the first in list order with it, or #N, the N-th pattern.
int FindPattern(const TDataBase& store, const QString& pattern)
{
    const int rows = store.Renames->rowCount();
    bool numbered = false;
    const int position = pattern.startsWith(u'#') ? pattern.mid(1).toInt(&numbered) : 0;
    for (int row = 0; row < rows; ++row) {
        if (numbered ? row + 1 == position
                     : store.Renames->FieldValue(row, QStringLiteral("Name")).toString() == pattern)
            return store.Renames->FieldValue(row, QStringLiteral("rId")).toInt();
    }
    return -1;
}

} // namespace

int RunRename(const QStringList& arguments)
{
    TRenameArguments parsed;
    if (!ParseArguments(arguments, parsed)) {
        PrintError(QStringLiteral(
            "usage: tarvolin-cli rename PROJECT.tvx PATTERN PATH... [--yes] [--dry-run] [--save] [--at DATETIME]"));
        return 2;
    }
    const bool asking = !parsed.Yes && !parsed.DryRun;
    if (asking && !isatty(STDIN_FILENO)) {
        PrintError(QStringLiteral("nothing renamed: there is no terminal to confirm on; pass --yes to confirm all"));
        return 2;
    }

    TDataBase store;
    bool loaded = true;
    store.InformationHandler = [&](const QString& text) {
        loaded = loaded && text != ProjectFile::LoadFailedMessage;
        PrintError(text);
    };
    store.LoadFromFile(parsed.Project);
    if (!loaded)
        return 2;
    const int rId = FindPattern(store, parsed.Pattern);
    if (rId < 0) {
        PrintError(QStringLiteral("no pattern %1 in %2").arg(parsed.Pattern, parsed.Project));
        return 2;
    }

    const TRenameConfirm confirm = asking ? TRenameConfirm(AskOnTerminal) : TRenameConfirm();
    const TRenameMode mode = parsed.DryRun ? TRenameMode::DryRun : TRenameMode::Move;
    const QDir workingFolder = QDir::current();
    bool allRenamed = true;
    for (const QString& path : parsed.Paths) {
        store.SourceFileName = QDir::cleanPath(workingFolder.absoluteFilePath(path));
        try {
            const TRenameResult result = RenameDropped(rId, confirm, mode);
            if (!result.Confirmed) {
                allRenamed = false;
            } else if (result.Moved || mode == TRenameMode::DryRun) {
                Write(stdout, EscapeField(store.SourceFileName) + u'\t' + EscapeField(result.Target) + u'\n');
            } else {
                allRenamed = false;
                PrintError(store.SourceFileName + QStringLiteral(": ") + result.Reason);
            }
        } catch (const StoreError& error) {
            allRenamed = false;
            PrintError(store.SourceFileName + QStringLiteral(": ") + error.Message);
        }
    }

    if (parsed.Save && !parsed.DryRun && store.Modified) {
        try {
            store.SaveToFile(parsed.Project);
        } catch (const StoreError& error) {
            PrintError(parsed.Project + QStringLiteral(": ") + error.Message);
            return 2;
        }
    }
    return allRenamed ? 0 : 1;
}
