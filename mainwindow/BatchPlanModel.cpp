#include "BatchPlanModel.h"

#include "BatchTexts.h"
#include "PathPieces.h"
#include "SystemPath.h"

#include <algorithm>
#include <utility>

TBatchPlanModel::TBatchPlanModel(TBatchPlan plan, QObject* parent)
    : QAbstractTableModel(parent)
    , FPlan(std::move(plan))
{ }

void TBatchPlanModel::SetPlan(TBatchPlan plan)
{
    beginResetModel();
    FPlan = std::move(plan);
    endResetModel();
}

void TBatchPlanModel::SetOrder(TItemOrder order, TOrderDates dates)
{
    beginResetModel();
    FOrder = order;
    FDates = std::move(dates);
    endResetModel();
}

bool TBatchPlanModel::ShowsDates() const
{
    return FDates && (FOrder == TItemOrder::Taken || FOrder == TItemOrder::Modified);
}

int TBatchPlanModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FPlan.Items.size());
}

int TBatchPlanModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TBatchPlanModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TBatchItem& item = FPlan.Items[static_cast<size_t>(index.row())];
    // Names are shown, never edited: a byte that is not UTF-8 shows as U+FFFD.
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case MarkColumn:
            return item.Numbered ? BatchNumberedMark() : QString();
        case NameColumn:
            return SystemPath::ForDisplay(PathPieces::Name(item.Source));
        case NewNameColumn:
            return SystemPath::ForDisplay(PathPieces::Name(item.Target));
        case FolderColumn:
            return SystemPath::ForDisplay(PathPieces::Folder(item.Source));
        case DateColumn: {
            if (!ShowsDates())
                return QString();
            const QDateTime date = FDates(FOrder, item.Source);
            // An item whose date could not be read went last.
            return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                  : QStringLiteral("不明");
        }
        }
        break;
    case Qt::ToolTipRole:
        switch (index.column()) {
        case MarkColumn:
            return item.Numbered ? BatchNumberedNote() : QVariant();
        case NameColumn:
            return SystemPath::ForDisplay(item.Source);
        case NewNameColumn:
            return SystemPath::ForDisplay(item.Target);
        case FolderColumn:
            return SystemPath::ForDisplay(PathPieces::Folder(item.Source));
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == MarkColumn)
            return Qt::AlignCenter;
        break;
    default:
        break;
    }
    return {};
}

QVariant TBatchPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("現在の名前");
    case NewNameColumn:
        return QStringLiteral("変更後の名前");
    case FolderColumn:
        return QStringLiteral("フォルダ");
    case DateColumn:
        return FOrder == TItemOrder::Taken ? QStringLiteral("撮影日時") : QStringLiteral("更新日時");
    default:
        return QString();
    }
}

bool TBatchPlanModel::AnyNumbered() const
{
    return std::any_of(FPlan.Items.cbegin(), FPlan.Items.cend(), [](const TBatchItem& item) { return item.Numbered; });
}
