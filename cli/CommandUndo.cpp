// tarvolin-cli undo: gives the items a rename moved their old names back, from the lines the
// rename printed, last line first, never replacing what stands at an old name.
#include "CliCommon.h"
#include "Commands.h"
#include "FreeTarget.h"
#include "RenameLog.h"
#include "SafeRename.h"
#include "SystemPath.h"
#include "TerminalQuestion.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString YesFlag = QStringLiteral("--yes");
const QString DryRunFlag = QStringLiteral("--dry-run");

// The system's codes for what the real move meets: the item gone, its old name taken.
#ifdef _WIN32
constexpr int ItemGone = ERROR_FILE_NOT_FOUND;
constexpr int NameTaken = ERROR_ALREADY_EXISTS;
#else
constexpr int ItemGone = ENOENT;
constexpr int NameTaken = EEXIST;
#endif

// Reads LOG, "-" standard input. False after saying why it could not be read.
bool ReadLogBytes(const QString& log, QByteArray& bytes)
{
    if (log == u"-") {
        // Through the C stream: a QFile over stdin reports an error at the end of a Windows pipe.
        char buffer[65536];
        while (const size_t count = std::fread(buffer, 1, sizeof buffer, stdin))
            bytes.append(buffer, qsizetype(count));
        if (!std::ferror(stdin))
            return true;
        Cli::PrintError(log + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
#ifdef _WIN32
    // Names are UTF-16 there, as the argument came; the bytes would be read in the ANSI code page.
    QFile file(log);
    const bool opened = file.open(QIODevice::ReadOnly);
#else
    // Opened by its bytes: a name that is not UTF-8 has no QString that Qt would turn back into
    // them. A FIFO (a shell's process substitution) is read as well.
    QFile file;
    const int descriptor = open(SystemPath::ToNative(log).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Cli::PrintError(log + QStringLiteral(": ") + qt_error_string(errno));
        return false;
    }
    const bool opened = file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!opened)
        close(descriptor);
#endif
    if (opened) {
        bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return true;
    }
    Cli::PrintError(log + QStringLiteral(": ") + file.errorString());
    return false;
}

// What the dry run has done so far, on top of what stands on disk: a later line of the log
// undone first may free the old name of an earlier one.
class TDryRunState
{
public:
    bool Exists(const QString& path) const
    {
        const auto known = FItems.constFind(SameItemKey(path));
        return known != FItems.constEnd() ? *known : SafeRename::IsExistingItem(path);
    }
    void Move(const QString& from, const QString& to)
    {
        FItems[SameItemKey(from)] = false;
        FItems[SameItemKey(to)] = true;
    }

private:
    // Keyed as the file system tells names apart.
    QHash<QString, bool> FItems;
};

// The move the real run makes, or the check the dry run makes; the reason when it fails.
QString MoveBack(const Cli::TRenameLogLine& line, bool dryRun, TDryRunState& dryRunState)
{
    if (!dryRun) {
        const SafeRename::TMoveResult moved = SafeRename::MoveWithoutReplacing(line.NewPath, line.OldPath);
        return moved.Succeeded ? QString() : moved.Reason;
    }
    if (!dryRunState.Exists(line.NewPath))
        return qt_error_string(ItemGone);
    if (dryRunState.Exists(line.OldPath))
        return qt_error_string(NameTaken);
    dryRunState.Move(line.NewPath, line.OldPath);
    return {};
}

QString ConfirmationText(const std::vector<Cli::TRenameLogLine>& lines)
{
    QString text;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        text += SystemPath::ForDisplay(line->NewPath) + QStringLiteral(" -> ") + SystemPath::ForDisplay(line->OldPath)
            + u'\n';
    return text + QStringLiteral("%1 item(s) get their old names back.").arg(lines.size());
}

} // namespace

int RunUndo(const QStringList& arguments)
{
    Cli::TOptions options;
    QString error = Cli::ParseOptions(arguments, {YesFlag, DryRunFlag}, options);
    if (error.isEmpty() && options.At)
        error = QStringLiteral("undo takes no --at");
    if (error.isEmpty() && (options.Positional.size() != 1 || options.Positional.constFirst().isEmpty()))
        error = QStringLiteral("undo takes one log: the lines rename printed, or - for standard input");
    if (const std::optional<int> exitCode = Cli::AnswerOptions(options, error))
        return *exitCode;

    const QString log = options.Positional.constFirst();
    QByteArray bytes;
    if (!ReadLogBytes(log, bytes))
        return 2;
    Cli::TRenameLog lines = Cli::ReadRenameLog(bytes);
    if (!lines.Error.isEmpty()) {
        Cli::PrintError(log + QStringLiteral(": ") + lines.Error + QStringLiteral("; nothing restored"));
        return 2;
    }

    const bool dryRun = options.Flags.contains(DryRunFlag);
    if (!dryRun && !options.Flags.contains(YesFlag) && !lines.Lines.empty()) {
        // With the log on standard input the answer comes from the terminal itself.
        std::ifstream terminal;
        const bool onTerminal = log == u"-" ? Cli::OpenTerminal(terminal) : Cli::IsTerminal(stdin);
        if (!onTerminal) {
            Cli::PrintError(
                QStringLiteral("nothing restored: there is no terminal to confirm on; pass --yes to confirm all"));
            return 2;
        }
        if (!Cli::AskYesNo(ConfirmationText(lines.Lines), QStringLiteral("Undo?"),
                           log == u"-" ? static_cast<std::istream&>(terminal) : std::cin))
            return 1;
    }

    bool allRestored = true;
    TDryRunState dryRunState;
    for (auto line = lines.Lines.rbegin(); line != lines.Lines.rend(); ++line) {
        const QString reason = MoveBack(*line, dryRun, dryRunState);
        if (reason.isEmpty()) {
            Cli::Write(stdout, Cli::Record(line->NewPath, line->OldPath));
        } else {
            allRestored = false;
            Cli::PrintError(line->NewPath + QStringLiteral(": not moved back to ") + line->OldPath
                            + QStringLiteral(": ") + reason);
        }
    }
    return Cli::FinishOutput(allRestored ? 0 : 1);
}
