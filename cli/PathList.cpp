#include "PathList.h"

#include "CliCommon.h"
#include "InputBytes.h"
#include "SafeRename.h"
#include "SystemPath.h"

#include <algorithm>

namespace Cli {

namespace {

// More than any list of paths a folder tree gives: a million paths of a few hundred bytes.
constexpr qint64 MaxListBytes = qint64(1) << 30;

// The entry decoded as an argument is; false when its bytes have no text that gives them back.
bool DecodePath(const QByteArray& entry, QString& path)
{
#ifdef _WIN32
    // Names are UTF-16 there: the list is UTF-8, and a byte that is not has no name to stand for.
    path = QString::fromUtf8(entry);
    return path.toUtf8() == entry;
#else
    path = SystemPath::FromNative(entry);
    // Only a byte beyond ASCII can fail to come back.
    const bool ascii
        = std::all_of(entry.begin(), entry.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii || SystemPath::ToNative(path) == entry;
#endif
}

} // namespace

TPathList SplitPathList(const QByteArray& bytes, bool nulSeparated, const QString& source)
{
    TPathList list;
    const char separator = nulSeparated ? '\0' : '\n';
    const QString what = nulSeparated ? QStringLiteral("path") : QStringLiteral("line");
    qsizetype start = 0;
    int number = 0;
    while (start < bytes.size()) {
        ++number;
        qsizetype end = bytes.indexOf(separator, start);
        const bool ended = end >= 0;
        if (!ended)
            end = bytes.size();
        const QByteArray entry = bytes.sliced(start, end - start);
        start = end + 1;
        const QString where = QStringLiteral("%1: %2 %3: ").arg(source, what).arg(number);
        if (entry.isEmpty()) {
            list.Refusals << where + QStringLiteral("an empty path names no item to rename");
            continue;
        }
        if (!nulSeparated && entry.contains('\0')) {
            list.Refusals << where + QStringLiteral("a path holds no NUL byte (is the list NUL-separated: --null?)");
            continue;
        }
        QString path;
        if (!DecodePath(entry, path)) {
            list.Refusals << where + QStringLiteral("the bytes of this path cannot be named exactly; not renamed");
            continue;
        }
        if (!ended && nulSeparated && !SafeRename::HoldsName(path)) {
            list.Failure = QStringLiteral("%1: the list ends inside a path (the last path has no NUL and names no "
                                          "item): it was cut short; nothing done")
                               .arg(source);
            list.Paths.clear();
            return list;
        }
        list.Paths << path;
    }
    return list;
}

TPathList ReadPathList(const QString& source, bool nulSeparated)
{
    QByteArray bytes;
    if (!ReadInputBytes(source, MaxListBytes, bytes))
        return {{}, {}, QStringLiteral("%1: the list could not be read; nothing done").arg(source)};
    if (bytes.size() > MaxListBytes)
        return {{}, {}, QStringLiteral("%1: larger than %2 MiB; nothing done").arg(source).arg(MaxListBytes >> 20)};
    return SplitPathList(bytes, nulSeparated, source);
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
    const TPathList list = ReadPathList(options.Values.value(PathsFromOption), options.Flags.contains(NullFlag));
    if (!list.Failure.isEmpty()) {
        PrintError(list.Failure);
        return std::nullopt;
    }
    // An empty list is most likely a search that found nothing: said rather than passed over.
    if (list.Paths.isEmpty() && list.Refusals.isEmpty() && options.Positional.isEmpty()) {
        PrintError(options.Values.value(PathsFromOption) + QStringLiteral(": the list holds no path; nothing done"));
        return std::nullopt;
    }
    for (const QString& refusal : list.Refusals)
        PrintError(refusal);
    allTaken = list.Refusals.isEmpty();
    return options.Positional + list.Paths;
}

bool PathsOnStandardInput(const TOptions& options)
{
    return options.Values.value(PathsFromOption) == u"-";
}

} // namespace Cli
