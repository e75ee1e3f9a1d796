#include "CliCommon.h"

#include "Clock.h"
#include "ExeVersion.h"
#include "FieldBytes.h"
#include "StoreErrors.h"
#include "SystemPath.h"
#include "TabFields.h"
#include "UnitData.h"
#include "ValueText.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <string>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Cli {

const QString OrderOption = QStringLiteral("--order");

const QString Usage = QStringLiteral(
    "usage: tarvolin-cli list PROJECT.tvx\n"
    "       tarvolin-cli preview [--at DATETIME] [--order ORDER] [--paths-from FILE [--null]] PROJECT.tvx PATTERN\n"
    "                            [--] PATH...\n"
    "       tarvolin-cli rename [--yes] [--dry-run] [--save] [--at DATETIME] [--order ORDER] [--no-journal]\n"
    "                           [--paths-from FILE [--null]] PROJECT.tvx PATTERN [--] PATH...\n"
    "       tarvolin-cli undo [--yes] [--dry-run] [--no-journal] [LOG | --batch ID]\n"
    "       tarvolin-cli history\n"
    "       tarvolin-cli --help | --version\n"
    "Options may stand anywhere after the command; -- ends them: write it before paths a glob gives.\n"
    "PATTERN is a pattern's name or #N, the N-th pattern of the list.\n"
    "DATETIME is \"2024/07/12 9:05:00\" or \"2024-07-12T09:05:00\"; it stands for the time of the run.\n"
    "ORDER is the order in which the PATHs take counters, and the order of the lines: given (as\n"
    "written, the default), name (by folder; in a folder, folders first, then by name, numbers by\n"
    "value), taken (date taken, else modification time, then name), modified (then name).\n"
    "--paths-from FILE (- for standard input) adds the paths of FILE after the PATHs, one a line,\n"
    "or each ended by a NUL byte with --null (find -print0).\n"
    "LOG is what rename printed (OLD, tab, NEW per line), or - for standard input; undo moves\n"
    "each NEW back to OLD, last line first, never replacing. Without LOG, undo reverses the newest\n"
    "batch of the journal not yet undone, or batch ID; history lists the journal's batches\n"
    "(ID, time, items, pattern, state). The journal is kept in $XDG_STATE_HOME/tarvolin.\n"
    "list prints P rId Name, then p Sort tId vId Data per part, and V vId Type Name Data per variable,\n"
    "separated by tabs, with backslash, tab, CR and LF written as \\\\, \\t, \\r and \\n.\n"
    "A pattern that changes the extension has E rId Mode Text after its P (Mode 1 lower case,\n"
    "2 upper case, 3 the Text given; an empty Text removes it). A source-name part with steps\n"
    "has s Sort N KIND FIELDS... after its p, one per step in order: replace OPTIONS FIND REPLACEMENT,\n"
    "characters FORM, normalize NFC, cut keep start|end POSITION COUNT, cut remove start|end COUNT.\n");

namespace {

// The first reason a write to standard output failed; 0 while none did.
int OutputError = 0;

} // namespace

#ifdef _WIN32
namespace {

HANDLE StreamHandle(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// A console reads bytes in its own code page (932 on a Japanese system), not as UTF-8: it is
// handed the UTF-16 text itself.
void WriteToConsole(std::FILE* stream, const QString& text)
{
    std::fflush(stream);
    const HANDLE console = StreamHandle(stream);
    const auto* left = reinterpret_cast<const wchar_t*>(text.utf16());
    qsizetype count = text.size();
    while (count > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, left, DWORD(std::min<qsizetype>(count, 8192)), &written, nullptr) || written == 0)
            return;
        left += written;
        count -= written;
    }
}

} // namespace
#endif

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    // Only a console: _isatty would also take the NUL device for a terminal.
    DWORD mode = 0;
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void Write(std::FILE* stream, const QString& text)
{
#ifdef _WIN32
    if (IsTerminal(stream)) {
        WriteToConsole(stream, text);
        return;
    }
#endif
    // Paths in the text are written as the bytes they stand for.
    const QByteArray bytes = SystemPath::ToNative(text);
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()) && stream == stdout
        && OutputError == 0)
        OutputError = errno != 0 ? errno : EIO;
}

void WriteRecord(std::FILE* stream, const QString& first, const QByteArray& firstNative, const QString& second,
                 const QByteArray& secondNative)
{
#ifdef _WIN32
    const bool console = IsTerminal(stream);
#else
    const bool console = false;
#endif
    if (console || firstNative.isEmpty() || secondNative.isEmpty() || !FieldBytes::ArePlain(firstNative)
        || !FieldBytes::ArePlain(secondNative)) {
        Write(stream, Record(first, second));
        return;
    }
    // One line per item of a batch: the bytes go into one buffer kept for the next line.
    static thread_local std::string line;
    line.assign(firstNative.constData(), size_t(firstNative.size()));
    line += '\t';
    line.append(secondNative.constData(), size_t(secondNative.size()));
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), stream) != line.size() && stream == stdout && OutputError == 0)
        OutputError = errno != 0 ? errno : EIO;
}

QString FlushOutput()
{
    errno = 0;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && OutputError == 0)
        OutputError = errno != 0 ? errno : EIO;
    return OutputError == 0 ? QString() : qt_error_string(OutputError);
}

bool TOutputPace::LineWritten()
{
    ++FPending;
    return !FAnyFlushed || FSinceFlushed.hasExpired(50);
}

int TOutputPace::Flushed()
{
    const int lines = FPending;
    FPending = 0;
    FAnyFlushed = true;
    FSinceFlushed.start();
    return lines;
}

int FinishOutput(int exitCode)
{
    const QString reason = FlushOutput();
    if (reason.isEmpty())
        return exitCode;
    PrintError(QStringLiteral("standard output: ") + reason);
    return 1;
}

void PrintError(const QString& text)
{
    Write(stderr, QStringLiteral("tarvolin-cli: ") + text + u'\n');
}

QString EscapeField(const QVariant& value)
{
    if (value.isNull())
        return {};
    return EscapeField(value.toString());
}

QString EscapeField(const QString& plain)
{
    return TabFields::Escape(plain);
}

QString Record(const QVariantList& fields)
{
    QString record;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += u'\t';
        record += EscapeField(fields[i]);
    }
    return record += u'\n';
}

QString Record(const QString& first, const QString& second)
{
    const QString firstField = EscapeField(first);
    const QString secondField = EscapeField(second);
    QString record;
    record.reserve(firstField.size() + secondField.size() + 2);
    record += firstField;
    record += u'\t';
    record += secondField;
    return record += u'\n';
}

namespace {

// The option an argument "--name=VALUE" names, or the argument itself.
QString OptionName(const QString& argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    return equals < 0 ? argument : argument.first(equals);
}

bool IsOption(const QString& argument, const QSet<QString>& commandFlags, const QSet<QString>& commandValues)
{
    return argument == u"--help" || argument == u"--version" || argument == u"--at" || argument.startsWith(u"--at=")
        || commandFlags.contains(argument)
        || (commandFlags.contains(OrderOption) && argument.startsWith(OrderOption + u'='))
        || commandValues.contains(OptionName(argument));
}

// The value of an option written "--name VALUE" or "--name=VALUE" at arguments[i]; i moves past
// a separate value. None when nothing follows.
std::optional<QString> OptionValue(const QString& name, const QStringList& arguments, int& i)
{
    const QString& argument = arguments[i];
    if (argument != name)
        return argument.mid(name.size() + 1);
    if (i + 1 < arguments.size())
        return arguments[++i];
    return std::nullopt;
}

// `touch -- --yes; tarvolin-cli rename p.tvx '#1' *` would otherwise rename without asking.
// Where "--" is written the options before it were written as options.
QString OptionAlsoAnItem(const QStringList& arguments, const QSet<QString>& commandFlags,
                         const QSet<QString>& commandValues)
{
    if (arguments.contains(QStringLiteral("--")))
        return {};
    for (const QString& argument : arguments) {
        // Only an option is looked for on disk: the items of a batch are thousands of paths.
        if (!argument.startsWith(u"--") || !IsOption(argument, commandFlags, commandValues))
            continue;
        // A link counts whether or not its target exists: a glob brings it in either way.
        const QFileInfo item(argument);
        if (item.exists() || item.isSymLink())
            return QStringLiteral("%1 is both an option and the item ./%1 in the working folder; nothing done: "
                                  "write -- before the paths to take it as a path")
                .arg(argument);
    }
    return {};
}

} // namespace

QString ParseOptions(const QStringList& arguments, const QSet<QString>& commandFlags, TOptions& options,
                     const QSet<QString>& commandValues)
{
    if (QString ambiguity = OptionAlsoAnItem(arguments, commandFlags, commandValues); !ambiguity.isEmpty())
        return ambiguity;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u"--")) {
            options.Positional << argument;
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help") {
            options.Help = true;
        } else if (argument == u"--version") {
            options.Version = true;
        } else if (argument == u"--at" || argument.startsWith(u"--at=")) {
            QString text;
            if (argument != u"--at")
                text = argument.mid(5);
            else if (i + 1 < arguments.size())
                text = arguments[++i];
            else
                return QStringLiteral("--at needs a date and time");
            try {
                options.At = ValueText::ReadDateTime(text);
            } catch (const ConversionError& error) {
                return QStringLiteral("--at: ") + error.Message;
            }
        } else if (commandFlags.contains(OrderOption)
                   && (argument == OrderOption || argument.startsWith(OrderOption + u'='))) {
            const std::optional<QString> word = OptionValue(OrderOption, arguments, i);
            if (!word)
                return QStringLiteral("--order needs an order: given, name, taken or modified");
            const std::optional<TItemOrder> order = ItemOrderFromWord(*word);
            if (!order)
                return QStringLiteral("--order: unknown order \"%1\"; use given, name, taken or modified").arg(*word);
            options.Order = *order;
        } else if (commandFlags.contains(argument)) {
            options.Flags.insert(argument);
        } else if (const QString name = OptionName(argument); commandValues.contains(name)) {
            const std::optional<QString> value = OptionValue(name, arguments, i);
            if (!value)
                return argument + QStringLiteral(" needs a value");
            options.Values.insert(name, *value);
        } else {
            return QStringLiteral("unknown option ") + argument;
        }
    }
    return {};
}

std::optional<int> AnswerOptions(const TOptions& options, const QString& parseError)
{
    if (options.Help) {
        Write(stdout, Usage);
        return FinishOutput(0);
    }
    if (options.Version) {
        const TExeVersion version = GetExeVersion();
        Write(stdout, QString::asprintf("tarvolin-cli %d.%d.%d\n", version.Major, version.Minor, version.Release));
        return FinishOutput(0);
    }
    if (!parseError.isEmpty()) {
        PrintError(parseError);
        Write(stderr, Usage);
        return 2;
    }
    return std::nullopt;
}

bool LoadProject(TDataBase& store, const QString& fileName)
{
    store.InformationHandler = [](const QString& text) { Write(stderr, text + u'\n'); };
    // The store's message says only that the file could not be handled; the next line says why.
    QString reason;
    if (store.LoadFromFile(fileName, &reason))
        return true;
    PrintError(fileName + QStringLiteral(": ") + reason);
    return false;
}

void ApplyAt(TDataBase& store, const TOptions& options)
{
    if (!options.At)
        return;
    // A rename renews the run-time date and time from the clock, so the clock itself stands still.
    const QDateTime at = *options.At;
    Clock::SetNowForTesting([at] { return at; });
    store.DateTime = at;
}

int FindPattern(const TDataBase& store, const QString& pattern)
{
    bool numbered = false;
    const int position = pattern.startsWith(u'#') ? pattern.mid(1).toInt(&numbered) : 0;
    for (int row = 0; row < store.Renames->rowCount(); ++row) {
        if (numbered ? row + 1 == position
                     : store.Renames->FieldValue(row, QStringLiteral("Name")).toString() == pattern)
            return store.Renames->FieldValue(row, QStringLiteral("rId")).toInt();
    }
    return -1;
}

int OpenProjectPattern(TDataBase& store, TOptions& options)
{
    const QString project = options.Positional.takeFirst();
    const QString pattern = options.Positional.takeFirst();
    if (!LoadProject(store, project))
        return -1;
    const int rId = FindPattern(store, pattern);
    if (rId < 0) {
        PrintError(QStringLiteral("no pattern %1 in %2").arg(pattern, project));
        return -1;
    }
    ApplyAt(store, options);
    return rId;
}

} // namespace Cli
