#include "ItemOrder.h"

#include "ItemDates.h"
#include "PathPieces.h"
#include "SafeRename.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

// Unknown dates sort after every real one.
constexpr qint64 NoDate = std::numeric_limits<qint64>::max();

QCollator FileManagerCollator()
{
    // A fixed locale: under the C locale Qt compares code points and ignores the numeric mode,
    // and the names of this program's users are Japanese as often as not.
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

qint64 Milliseconds(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : NoDate;
}

} // namespace

QString ItemOrderWord(TItemOrder order)
{
    switch (order) {
    case TItemOrder::Given:
        return QStringLiteral("given");
    case TItemOrder::Name:
        return QStringLiteral("name");
    case TItemOrder::Taken:
        return QStringLiteral("taken");
    case TItemOrder::Modified:
        return QStringLiteral("modified");
    }
    return {};
}

std::optional<TItemOrder> ItemOrderFromWord(const QString& word)
{
    for (const TItemOrder order : {TItemOrder::Given, TItemOrder::Name, TItemOrder::Taken, TItemOrder::Modified}) {
        if (word == ItemOrderWord(order))
            return order;
    }
    return std::nullopt;
}

struct TItemOrdering::TKey
{
    bool File;
    qint64 Date;
    int Folder;
    const QCollatorSortKey* Name;
    int Index;
};

TItemOrdering::TItemOrdering(const QStringList& paths)
    : m_paths(paths)
{ }

void TItemOrdering::ReadNames()
{
    if (!m_names.empty() || m_paths.isEmpty())
        return;
    const QCollator collator = FileManagerCollator();
    // Sort keys are built once per item and once per folder: a batch of thousands compares
    // each many times, and most of its items share a few folders.
    QHash<QString, int> folderRanks;
    for (const QString& path : m_paths)
        folderRanks.insert(PathPieces::Folder(path), 0);
    std::vector<std::pair<QCollatorSortKey, QString>> folders;
    folders.reserve(static_cast<size_t>(folderRanks.size()));
    for (auto it = folderRanks.cbegin(); it != folderRanks.cend(); ++it)
        folders.emplace_back(collator.sortKey(it.key()), it.key());
    std::sort(folders.begin(), folders.end(),
              [](const auto& left, const auto& right) { return left.first.compare(right.first) < 0; });
    // Folders the collator holds equal share a rank.
    int rank = 0;
    for (size_t index = 0; index < folders.size(); ++index) {
        if (index > 0 && folders[index - 1].first.compare(folders[index].first) != 0)
            ++rank;
        folderRanks[folders[index].second] = rank;
    }
    m_folderRanks.reserve(static_cast<size_t>(m_paths.size()));
    m_names.reserve(static_cast<size_t>(m_paths.size()));
    for (const QString& path : m_paths) {
        m_folderRanks.push_back(folderRanks.value(PathPieces::Folder(path)));
        m_names.push_back(collator.sortKey(PathPieces::Name(path)));
    }
}

void TItemOrdering::ReadKinds()
{
    if (!m_folders.empty())
        return;
    // A link to a folder is listed among the folders, as file managers list it.
    m_folders.reserve(static_cast<size_t>(m_paths.size()));
    for (const QString& path : m_paths)
        m_folders.push_back(SafeRename::IsExistingFolder(path));
}

void TItemOrdering::ReadDates(TItemOrder order, const TPlanProgress& progress)
{
    std::vector<qint64>& dates = order == TItemOrder::Taken ? m_taken : m_modified;
    const int total = static_cast<int>(m_paths.size());
    // A read stopped by the user goes on from where it stopped when the order is asked again.
    dates.reserve(static_cast<size_t>(total));
    for (int index = static_cast<int>(dates.size()); index < total; ++index) {
        if (progress && !progress(index, total))
            throw PlanCancelled();
        TItemDates item(m_paths[index]);
        dates.push_back(Milliseconds(order == TItemOrder::Taken ? item.Taken() : item.Modified()));
    }
}

std::vector<TItemOrdering::TKey> TItemOrdering::Keys(TItemOrder order, const TPlanProgress& progress)
{
    const bool byDate = order == TItemOrder::Taken || order == TItemOrder::Modified;
    if (byDate)
        ReadDates(order, progress);
    ReadKinds();
    ReadNames();
    const std::vector<qint64>* dates = order == TItemOrder::Taken ? &m_taken : byDate ? &m_modified : nullptr;
    std::vector<TKey> keys;
    keys.reserve(static_cast<size_t>(m_paths.size()));
    for (size_t index = 0; index < static_cast<size_t>(m_paths.size()); ++index)
        keys.push_back({!m_folders[index], dates ? (*dates)[index] : 0, m_folderRanks[index], &m_names[index],
                        static_cast<int>(index)});
    return keys;
}

bool TItemOrdering::Before(TItemOrder order, const TKey& left, const TKey& right)
{
    const auto name = [&] {
        const int byName = left.Name->compare(*right.Name);
        return byName != 0 ? byName < 0 : left.Index < right.Index;
    };
    if (order == TItemOrder::Name) {
        if (left.Folder != right.Folder)
            return left.Folder < right.Folder;
        if (left.File != right.File)
            return right.File;
        return name();
    }
    if (left.File != right.File)
        return right.File;
    if (left.Date != right.Date)
        return left.Date < right.Date;
    if (left.Folder != right.Folder)
        return left.Folder < right.Folder;
    return name();
}

QStringList TItemOrdering::Ordered(TItemOrder order, const TPlanProgress& progress)
{
    if (order == TItemOrder::Given)
        return m_paths;
    std::vector<TKey> keys = Keys(order, progress);
    std::sort(keys.begin(), keys.end(),
              [order](const TKey& left, const TKey& right) { return Before(order, left, right); });
    QStringList ordered;
    ordered.reserve(m_paths.size());
    for (const TKey& key : keys)
        ordered << m_paths[key.Index];
    return ordered;
}

QString TItemOrdering::First(TItemOrder order, const TPlanProgress& progress)
{
    if (m_paths.isEmpty())
        return {};
    if (order == TItemOrder::Given)
        return m_paths.constFirst();
    const std::vector<TKey> keys = Keys(order, progress);
    return m_paths[std::min_element(keys.cbegin(), keys.cend(), [order](const TKey& left, const TKey& right) {
                       return Before(order, left, right);
                   })->Index];
}

QDateTime TItemOrdering::Date(TItemOrder order, const QString& path)
{
    if (m_indexes.isEmpty()) {
        for (int index = 0; index < m_paths.size(); ++index)
            m_indexes.insert(m_paths[index], index);
    }
    const std::vector<qint64>& dates = order == TItemOrder::Taken ? m_taken : m_modified;
    const int index = m_indexes.value(path, -1);
    if ((order != TItemOrder::Taken && order != TItemOrder::Modified) || index < 0
        || static_cast<size_t>(index) >= dates.size() || dates[static_cast<size_t>(index)] == NoDate)
        return {};
    return QDateTime::fromMSecsSinceEpoch(dates[static_cast<size_t>(index)]);
}

QStringList InItemOrder(const QStringList& paths, TItemOrder order)
{
    return TItemOrdering(paths).Ordered(order);
}

QStringList InFileManagerOrder(const QStringList& paths)
{
    return InItemOrder(paths, TItemOrder::Name);
}
