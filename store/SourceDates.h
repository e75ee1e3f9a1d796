#pragma once

#include "ItemDates.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The dates of the item being composed. The samples of every pattern are composed again on
// each pointer move of a drag, so the item is read once and kept while it stays the same
// file; another item, or this one changed on disk, is read anew.
class TSourceDates
{
public:
    // The date-time a value of the item-date kind (ValueText::IsItemDate) stands for when the
    // item at sourceFileName is composed at runTime. Without an item (an empty name, or the
    // start value shown in the editors' samples), or when the item cannot be asked, it is
    // runTime, as for an empty value.
    QDateTime DateFor(const QString& value, const QString& sourceFileName, const QDateTime& runTime);

private:
    std::optional<TItemDates> m_item;
};
