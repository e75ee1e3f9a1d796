#include "PathList.h"

#include "CliCommon.h"
#include "InputBytes.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <algorithm>
#include <utility>

namespace Cli {

namespace {

// More than any list of paths a folder tree gives: a million paths of a few hundred bytes.
constexpr qint64 MaxListBytes = qint64(1) << 30;

// Whether the entry's bytes, decoded as an argument is, come back exactly.
bool NamedExactly(const QByteArray& entry)
{
#ifdef _WIN32
    // Names are UTF-16 there: the list is UTF-8, and a byte that is not has no name to stand for.
    return QString::fromUtf8(entry).toUtf8() == entry;
#else
    // Only a byte beyond ASCII can fail to come back.
    const bool ascii
        = std::all_of(entry.begin(), entry.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || SystemPath::ToNative(SystemPath::FromNative(entry)) == entry;
#endif
}

// The path of an entry that is named exactly.
QString DecodedPath(const QByteArray& entry)
{
#ifdef _WIN32
    return QString::fromUtf8(entry);
#else
    return SystemPath::FromNative(entry);
#endif
}

// The start of an entry too long to be said whole, readable on a terminal.
QString Beginning(const QByteArray& entry)
{
    QString text = QString::fromUtf8(entry.left(40));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// Empties the entry under way once its end has been dealt with, its room kept for the next.
struct TEntryDone
{
    QByteArray& Entry;
    ~TEntryDone() { Entry.resize(0); }
};

} // namespace

void TPathList::TakePaths(QStringList& paths)
{
    paths.reserve(paths.size() + Count);
    for (QByteArray& block : Entries) {
        for (qsizetype start = 0; start < block.size();) {
            const qsizetype end = block.indexOf('\0', start);
            paths << DecodedPath(QByteArray::fromRawData(block.constData() + start, end - start));
            start = end + 1;
        }
        block = QByteArray();
    }
    Entries.clear();
    Count = 0;
}

TPathListSplitter::TPathListSplitter(bool nulSeparated, QString source)
    : FNulSeparated(nulSeparated)
    , FSource(std::move(source))
{ }

void TPathListSplitter::Refuse(const QString& reason)
{
    if (FList.Refusals.size() >= MaxListRefusals) {
        ++FList.RefusalsNotKept;
        return;
    }
    FList.Refusals << QStringLiteral("%1: %2 %3: ")
                          .arg(FSource, FNulSeparated ? QStringLiteral("path") : QStringLiteral("line"))
                          .arg(FNumber)
            + reason;
}

void TPathListSplitter::Add(QByteArrayView bytes)
{
    const char separator = FNulSeparated ? '\0' : '\n';
    while (!bytes.isEmpty() && FList.Failure.isEmpty()) {
        if (!FOpen) {
            // Empty entries in a row (a list of zeros read with --null), each refused, without
            // a message of its own once MaxListRefusals are said.
            qsizetype empty = 0;
            while (empty < bytes.size() && bytes[empty] == separator)
                ++empty;
            bytes = bytes.sliced(empty);
            for (; empty > 0 && FList.Refusals.size() < MaxListRefusals; --empty) {
                ++FNumber;
                Refuse(QStringLiteral("an empty path names no item to rename"));
            }
            FNumber += empty;
            FList.RefusalsNotKept += empty;
            if (bytes.isEmpty())
                return;
            FOpen = true;
            ++FNumber;
        }
        const qsizetype end = bytes.indexOf(separator);
        const QByteArrayView part = bytes.first(end < 0 ? bytes.size() : end);
        if (!FTooLong && FEntry.size() + part.size() > MaxListPathBytes) {
            FTooLong = true;
            Refuse(
                QStringLiteral("longer than %1 bytes, more than a path holds (it begins \"%2\"); not renamed")
                    .arg(MaxListPathBytes)
                    .arg(Beginning(FEntry.left(40) + part.first(std::min<qsizetype>(part.size(), 40)).toByteArray())));
            FEntry = QByteArray();
        }
        if (end < 0) {
            if (!FTooLong)
                FEntry += part;
            return;
        }
        // An entry that lies whole in these bytes is taken from them, without a copy of its own.
        if (FTooLong || FEntry.isEmpty()) {
            EndEntry(part, true);
        } else {
            FEntry += part;
            EndEntry(FEntry, true);
        }
        bytes = bytes.sliced(end + 1);
    }
}

void TPathListSplitter::EndEntry(QByteArrayView entry, bool ended)
{
    FOpen = false;
    const TEntryDone done {FEntry};
    if (std::exchange(FTooLong, false))
        return;
    if (entry.isEmpty()) {
        Refuse(QStringLiteral("an empty path names no item to rename"));
        return;
    }
    if (!FNulSeparated && entry.contains('\0')) {
        Refuse(QStringLiteral("a path holds no NUL byte (is the list NUL-separated: --null?)"));
        return;
    }
    if (!NamedExactly(entry.toByteArray())) {
        Refuse(QStringLiteral("the bytes of this path cannot be named exactly; not renamed"));
        return;
    }
    if (!ended && FNulSeparated && !SafeRename::HoldsName(DecodedPath(entry.toByteArray()))) {
        FList.Failure = QStringLiteral("%1: the list ends inside a path (the last path has no NUL and names no "
                                       "item): it was cut short; nothing done")
                            .arg(FSource);
        return;
    }
    if (FList.Count == MaxListPaths) {
        FList.Failure = QStringLiteral("%1: more than %2 paths; nothing done").arg(FSource).arg(MaxListPaths);
        return;
    }
    if (FList.Entries.empty() || FList.Entries.back().size() + entry.size() + 1 > EntryBlockBytes) {
        FList.Entries.emplace_back();
        FList.Entries.back().reserve(std::max(EntryBlockBytes, entry.size() + 1));
    }
    FList.Entries.back().append(entry).append('\0');
    ++FList.Count;
}

TPathList TPathListSplitter::Finish()
{
    if (FOpen && FList.Failure.isEmpty())
        EndEntry(FEntry, false);
    if (!FList.Failure.isEmpty())
        return {{}, 0, {}, 0, FList.Failure};
    return std::move(FList);
}

TPathList ReadPathList(const QString& source, bool nulSeparated)
{
    TPathListSplitter splitter(nulSeparated, source);
    bool tooLarge = false;
    const bool read = ReadInputPieces(
        source, MaxListBytes,
        [&splitter](QByteArrayView piece) {
            splitter.Add(piece);
            return !splitter.Failed();
        },
        tooLarge);
    if (!read)
        return {{}, 0, {}, 0, QStringLiteral("%1: the list could not be read; nothing done").arg(source)};
    if (tooLarge && !splitter.Failed())
        return {
            {}, 0, {}, 0, QStringLiteral("%1: larger than %2 MiB; nothing done").arg(source).arg(MaxListBytes >> 20)};
    return splitter.Finish();
}

const QString PathsFromOption = QStringLiteral("--paths-from");
const QString NullFlag = QStringLiteral("--null");

QString PathOptionsError(const TOptions& options, const QString& command)
{
    const bool listed = options.Values.contains(PathsFromOption);
    if (options.Flags.contains(NullFlag) && !listed)
        return QStringLiteral("--null goes with --paths-from");
    if (options.Positional.size() < (listed ? 2 : 3))
        return command + QStringLiteral(" takes a project file, a pattern and at least one path");
    return {};
}

std::optional<QStringList> GivenPaths(const TOptions& options, bool& allTaken)
{
    allTaken = true;
    if (!options.Values.contains(PathsFromOption))
        return options.Positional;
    const QString& source = options.Values.value(PathsFromOption);
    TPathList list = ReadPathList(source, options.Flags.contains(NullFlag));
    if (!list.Failure.isEmpty()) {
        PrintError(list.Failure);
        return std::nullopt;
    }
    // An empty list is most likely a search that found nothing: said rather than passed over.
    if (list.Count == 0 && list.Refusals.isEmpty() && options.Positional.isEmpty()) {
        PrintError(source + QStringLiteral(": the list holds no path; nothing done"));
        return std::nullopt;
    }
    for (const QString& refusal : list.Refusals)
        PrintError(refusal);
    if (list.RefusalsNotKept > 0)
        PrintError(QStringLiteral("%1: %2 more entries refused").arg(source).arg(list.RefusalsNotKept));
    allTaken = list.Refusals.isEmpty();
    // Decoded only now, each path once, straight into the list the command takes.
    QStringList paths = options.Positional;
    list.TakePaths(paths);
    return paths;
}

bool PathsOnStandardInput(const TOptions& options)
{
    return options.Values.value(PathsFromOption) == u"-";
}

} // namespace Cli
