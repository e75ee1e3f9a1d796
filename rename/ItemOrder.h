#pragma once

#include "BatchRename.h"

#include <QCollatorSortKey>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

// The order in which the items of a batch take their counters.
enum class TItemOrder
{
    // As they came: the command line's arguments, a drag's own order.
    Given,
    // As a file manager lists them: by folder; in a folder, folders before files, then by name,
    // numbers inside names counting by their value (IMG_2 before IMG_10) and letter case not
    // separating names.
    Name,
    // By the date taken (a picture's Exif date, a movie's creation time; for an item without
    // one, its modification time, as the date-taken field of a name gives it), then by name.
    Taken,
    // By the modification time, then by name.
    Modified,
};

// An order's word on the command line ("given", "name", "taken", "modified"), and back.
QString ItemOrderWord(TItemOrder order);
std::optional<TItemOrder> ItemOrderFromWord(const QString& word);

// The items of one batch, put in the orders a user can choose. What an order needs of an item
// (whether it is a folder, its dates) is asked of the system once, when an order first needs
// it, and kept for the other orders: a batch of 100,000 photos reads each date once however
// often the order is changed. Items equal by an order keep the order they came in. In the date
// orders, folders come before files and items whose date cannot be read (gone meanwhile) go
// last, by name.
class TItemOrdering
{
public:
    explicit TItemOrdering(const QStringList& paths);

    const QStringList& Paths() const { return m_paths; }
    // The paths in order. progress is told of each item whose dates are read; when it answers
    // false the reading stops with PlanCancelled, and what was read is kept.
    QStringList Ordered(TItemOrder order, const TPlanProgress& progress = {});
    // The path that comes first in order, without sorting the rest; empty for no paths.
    // progress as for Ordered.
    QString First(TItemOrder order, const TPlanProgress& progress = {});
    // The date a date order (Taken or Modified) put path by, as far as that order read it;
    // invalid when it could not be read, was not read yet, or path is not one of the items.
    QDateTime Date(TItemOrder order, const QString& path);

private:
    struct TKey;
    // The keys of order, item by item in the order given.
    std::vector<TKey> Keys(TItemOrder order, const TPlanProgress& progress);
    static bool Before(TItemOrder order, const TKey& left, const TKey& right);
    void ReadNames();
    void ReadKinds();
    void ReadDates(TItemOrder order, const TPlanProgress& progress);

    QStringList m_paths;
    // Per item: the rank of its folder among the batch's folders, the sort key of its name,
    // whether it is a folder, and its dates in milliseconds (NoDate when unknown).
    std::vector<int> m_folderRanks;
    std::vector<QCollatorSortKey> m_names;
    std::vector<bool> m_folders;
    std::vector<qint64> m_taken;
    std::vector<qint64> m_modified;
    // Each path's place among the items, made when a date is first asked of a path.
    QHash<QString, int> m_indexes;
};

// The paths in order, each item asked of the system as that order needs.
QStringList InItemOrder(const QStringList& paths, TItemOrder order);
// The paths as a file manager lists them (TItemOrder::Name).
QStringList InFileManagerOrder(const QStringList& paths);
