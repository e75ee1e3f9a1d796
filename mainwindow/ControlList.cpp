#include "ControlList.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QToolTip>

TControlList::TControlList(QWidget* parent)
    : QListView(parent)
{
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TControlList::SetButton(const QIcon& icon, const QString& hint)
{
    FButtonIcon = icon;
    FButtonHint = hint;
}

int TControlList::SelectedIndex() const
{
    // The models have several columns; the list shows and selects the first one only.
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void TControlList::SetSelectedIndex(int row)
{
    if (!model() || !selectionModel())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QRect TControlList::ButtonRect(const QRect& itemRect)
{
    return QRect(itemRect.right() - ButtonSize - 6, itemRect.top() + (itemRect.height() - ButtonSize) / 2, ButtonSize,
                 ButtonSize);
}

void TControlList::SetHotIndex(int row)
{
    if (row == FHotIndex)
        return;
    FHotIndex = row;
    viewport()->update();
}

void TControlList::mouseMoveEvent(QMouseEvent* event)
{
    SetHotIndex(indexAt(event->position().toPoint()).row());
    QListView::mouseMoveEvent(event);
}

void TControlList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    SetHotIndex(index.row());
    if (event->button() == Qt::LeftButton && index.isValid() && !FButtonIcon.isNull()
        && ButtonRect(visualRect(index)).contains(event->position().toPoint())) {
        SetSelectedIndex(index.row());
        event->accept();
        Q_EMIT ButtonClicked(index.row());
        return;
    }
    QListView::mousePressEvent(event);
}

bool TControlList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            Q_EMIT PointerEntered();
        break;
    case QEvent::Leave:
        SetHotIndex(-1);
        break;
    case QEvent::ToolTip: {
        // Over an item's button the button's own hint, elsewhere the list's.
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && ButtonRect(visualRect(index)).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), FButtonHint.section(u'|', 0, 0), this);
            return true;
        }
        QToolTip::showText(help->globalPos(), toolTip(), this);
        return true;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}
