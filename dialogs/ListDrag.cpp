#include "ListDrag.h"

#include "ErrorReport.h"
#include "ItemList.h"

#include <QCoreApplication>
#include <QLineF>
#include <QMimeData>
#include <QScrollBar>

namespace ListDrag {

// The data is "process id/list key/list name"; the key only ever identifies, it is never
// turned back into a pointer.
QMimeData* NewMimeData(const TItemList* list)
{
    auto* mime = new QMimeData;
    const QString text = QStringLiteral("%1/%2/%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(reinterpret_cast<quintptr>(list))
                             .arg(list->objectName());
    mime->setData(QString::fromLatin1(MimeType), text.toUtf8());
    return mime;
}

bool TSource::Is(const TItemList* list) const
{
    return IsList() && Key == reinterpret_cast<quintptr>(list);
}

TSource SourceOf(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(MimeType)))
        return {};
    const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(MimeType)));
    bool pidOk = false;
    bool keyOk = false;
    const qint64 pid = text.section(u'/', 0, 0).toLongLong(&pidOk);
    const quintptr key = text.section(u'/', 1, 1).toULongLong(&keyOk);
    // A list of another running copy of the program is not one of ours: its current rows
    // are not this store's.
    if (!pidOk || !keyOk || pid != QCoreApplication::applicationPid())
        return {};
    return {text.section(u'/', 2), key};
}

int ItemIndexAt(const TItemList* list, const QPoint& point)
{
    // Items do not overlap, so the item the view finds under the point is the first one whose
    // rectangle holds it (left and top edges inside, right and bottom outside). Asking the
    // view keeps a drag over a long list from walking every item on each move.
    const QModelIndex index = list->indexAt(point);
    if (!index.isValid())
        return -1;
    const QRect rect = list->visualRect(index);
    const bool inside = point.x() >= rect.x() && point.x() < rect.x() + rect.width() && point.y() >= rect.y()
        && point.y() < rect.y() + rect.height();
    return inside ? index.row() : -1;
}

} // namespace ListDrag

void TListDragState::ResetDrag()
{
    DragFlag = false;
    DragTarget = nullptr;
    DragPrevPos = QPoint(0, 0);
}

void TListDragState::DragScroll(const QPoint& pointer)
{
    if (!DragTarget)
        return;
    const QPoint p = DragTarget->viewport()->mapFromGlobal(pointer);
    const bool moved = QLineF(DragPrevPos, p).length() > ListDrag::Threshold;
    QAbstractSlider::SliderAction step = QAbstractSlider::SliderNoAction;
    if (p.y() <= 0 && moved)
        step = QAbstractSlider::SliderSingleStepSub;
    else if (p.y() > DragTarget->viewport()->height() && moved)
        step = QAbstractSlider::SliderSingleStepAdd;
    if (step == QAbstractSlider::SliderNoAction)
        return;
    DragPrevPos = p;
    DragTarget->verticalScrollBar()->triggerAction(step);
}

void TListDragState::AttachList(TItemList* list)
{
    QObject::connect(list, &TItemList::Pressed, list, [this](bool onItem) {
        RunReportingErrors([&] {
            ResetDrag();
            DragFlag = onItem;
        });
    });
    QObject::connect(list, &TItemList::PointerMoved, list, [this, list] {
        RunReportingErrors([&] {
            if (!DragFlag)
                return;
            list->BeginDrag();
            ResetDrag();
        });
    });
    QObject::connect(list, &TItemList::Released, list, [this] { RunReportingErrors([this] { ResetDrag(); }); });
    QObject::connect(list, &TItemList::PointerEntered, list, [this, list] {
        RunReportingErrors([&] {
            DropIndex = -1;
            list->viewport()->update();
        });
    });
}
