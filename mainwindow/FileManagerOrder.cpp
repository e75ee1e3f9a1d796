#include "FileManagerOrder.h"

#include "PathPieces.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

QStringList InFileManagerOrder(const QStringList& paths)
{
    // A fixed locale: under the C locale Qt compares code points and ignores the numeric mode,
    // and the names of this program's users are Japanese as often as not.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // Sort keys are built once per path: a drop of thousands of items compares each many times.
    struct TKeyed
    {
        QCollatorSortKey Folder;
        QCollatorSortKey Name;
        QString Path;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(paths.size());
    for (const QString& path : paths)
        keyed.push_back({collator.sortKey(PathPieces::Folder(path)), collator.sortKey(PathPieces::Name(path)), path});
    std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& left, const TKeyed& right) {
        const int folder = left.Folder.compare(right.Folder);
        return folder != 0 ? folder < 0 : left.Name.compare(right.Name) < 0;
    });

    QStringList ordered;
    ordered.reserve(paths.size());
    for (const TKeyed& item : keyed)
        ordered << item.Path;
    return ordered;
}
