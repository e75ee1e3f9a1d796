#include "ItemList.h"

#include "ErrorReport.h"
#include "FocusFrame.h"
#include "ListDragData.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QToolTip>
#include <algorithm>

TItemList::TItemList(QWidget* parent)
    : QListView(parent)
{
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowFocusFrame(this);
}

int TItemList::LineHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QRect ink = metrics.boundingRect(QStringLiteral("撮影日_連番Ágjy"));
    return std::max(metrics.height() + std::max(0, metrics.leading()), ink.height() + 1);
}

int TItemList::RowHeight(const QFont& font)
{
    return std::max(ItemHeight, 2 * LineHeight(font) + 4);
}

int TItemList::AddButton(TItemButton button)
{
    FButtons.push_back(std::move(button));
    return static_cast<int>(FButtons.size()) - 1;
}

bool TItemList::ButtonShown(int button, int row) const
{
    return row != -1 && row == FHotIndex && FButtons.at(button).Has(row);
}

int TItemList::SelectedIndex() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void TItemList::SetSelectedIndex(int row)
{
    if (!model() || !selectionModel())
        return;
    if (row < 0 || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void TItemList::BeginDrag()
{
    FDragPending = true;
}

void TItemList::SetDragHandlers(std::function<void(QDragMoveEvent*)> dragOver,
                                std::function<void(QDropEvent*)> dragDrop)
{
    FDragOver = std::move(dragOver);
    FDragDrop = std::move(dragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void TItemList::SetHotIndex(int row)
{
    if (row == FHotIndex)
        return;
    FHotIndex = row;
    viewport()->update();
}

int TItemList::ButtonAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    for (int button = 0; button < static_cast<int>(FButtons.size()); ++button) {
        if (ButtonShown(button, index.row()) && ButtonRect(button, visualRect(index)).contains(point))
            return button;
    }
    return -1;
}

void TItemList::mouseMoveEvent(QMouseEvent* event)
{
    RunReportingErrors([&] {
        const QPoint point = event->position().toPoint();
        SetHotIndex(indexAt(point).row());
        // Over a button the status bar tells what the button does, elsewhere what the list does.
        const int button = ButtonAt(point);
        QStatusTipEvent tip(button == -1 ? statusTip() : FButtons.at(button).Hint.section(u'|', 1));
        QCoreApplication::sendEvent(this, &tip);
        if (event->buttons() & Qt::LeftButton)
            Q_EMIT PointerMoved();
        if (!FDragPending) {
            QListView::mouseMoveEvent(event);
            return;
        }
        // While a drag is pending the selection stays on the pressed item.
        if (!(event->buttons() & Qt::LeftButton)) {
            FDragPending = false;
            return;
        }
        if (QLineF(FPressPos, point).length() <= ListDrag::Threshold)
            return;
        FDragPending = false;
        auto* drag = new QDrag(this);
        drag->setMimeData(ListDrag::NewMimeData(this));
        drag->exec(Qt::MoveAction);
    });
}

void TItemList::mousePressEvent(QMouseEvent* event)
{
    RunReportingErrors([&] {
        const QPoint point = event->position().toPoint();
        SetHotIndex(indexAt(point).row());
        FDragPending = false;
        const int button = event->button() == Qt::LeftButton ? ButtonAt(point) : -1;
        if (button == -1) {
            QListView::mousePressEvent(event);
            if (event->button() == Qt::LeftButton) {
                FPressPos = point;
                Q_EMIT Pressed(indexAt(point).isValid());
            }
            return;
        }
        const int row = indexAt(point).row();
        SetSelectedIndex(row);
        event->accept();
        Q_EMIT ButtonClicked(button, row);
    });
}

void TItemList::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunReportingErrors([&] {
        // A quick second click on a button is one more click on it, not a double-click on the item.
        if (ButtonAt(event->position().toPoint()) != -1) {
            mousePressEvent(event);
            return;
        }
        QListView::mouseDoubleClickEvent(event);
    });
}

void TItemList::mouseReleaseEvent(QMouseEvent* event)
{
    RunReportingErrors([&] {
        FDragPending = false;
        QListView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            Q_EMIT Released();
    });
}

// The view's own drag handling (model MIME types, its auto-scroll timer) is not used: the
// window decides, through its handlers, and scrolls a line at a time itself.
bool TItemList::TakesDrag(const QDropEvent* event) const
{
    return FDragOver && event->mimeData()->hasFormat(QString::fromLatin1(ListDrag::MimeType));
}

void TItemList::dragEnterEvent(QDragEnterEvent* event)
{
    RunReportingErrors([&] {
        if (!TakesDrag(event)) {
            event->ignore();
            return;
        }
        FDragOver(event);
        // Qt sends the moves only to a widget that took the enter (a refused enter would go on
        // to the window); the moves that follow at once tell the source whether it may drop.
        event->accept();
    });
}

void TItemList::dragMoveEvent(QDragMoveEvent* event)
{
    RunReportingErrors([&] {
        if (!TakesDrag(event)) {
            event->ignore();
            return;
        }
        FDragOver(event);
    });
}

void TItemList::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void TItemList::dropEvent(QDropEvent* event)
{
    RunReportingErrors([&] {
        if (!FDragDrop || !TakesDrag(event)) {
            event->ignore();
            return;
        }
        FDragDrop(event);
    });
}

void TItemList::keyPressEvent(QKeyEvent* event)
{
    RunReportingErrors([&] {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT EnterPressed();
            event->accept();
            return;
        case Qt::Key_Delete:
            Q_EMIT DeletePressed();
            event->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // With nothing selected the first arrow chooses the first item: no item shows a
            // mark, so a step from the one the list stands on would skip it unseen.
            if (SelectedIndex() == -1 && model() && model()->rowCount() > 0) {
                SetSelectedIndex(0);
                event->accept();
                return;
            }
            QListView::keyPressEvent(event);
            return;
        default:
            QListView::keyPressEvent(event);
        }
    });
}

bool TItemList::viewportEvent(QEvent* event)
{
    return RunReportingErrorsOr(true, [&] {
        switch (event->type()) {
        case QEvent::Enter:
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
                Q_EMIT PointerEntered();
            break;
        case QEvent::Leave:
            SetHotIndex(-1);
            break;
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            const int button = ButtonAt(help->pos());
            QToolTip::showText(help->globalPos(),
                               button == -1 ? toolTip() : FButtons.at(button).Hint.section(u'|', 0, 0), this);
            return true;
        }
        default:
            break;
        }
        return QListView::viewportEvent(event);
    });
}

// The delegate draws the selection by the list's focus: the whole list is drawn anew.
void TItemList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    viewport()->update();
}

void TItemList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}
