#include "DropTarget.h"

#include "ListDrag.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

TDropTarget::TDropTarget(TFormMain* AForm)
    : QObject(AForm)
    , FForm(AForm)
{
    Watch(AForm);
}

void TDropTarget::Watch(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // A drag of the program's own lists is the lists' and the window's business, never a file.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        if (static_cast<QDropEvent*>(event)->mimeData()->hasFormat(QString::fromLatin1(ListDrag::MimeType)))
            return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // Only the first item counts; the others of a multiple drag are left alone.
        const QList<QUrl> urls = enter->mimeData()->urls();
        if (!urls.isEmpty() && urls.constFirst().isLocalFile() && DataBase) {
            DataBase->SourceFileName = SystemPath::FromLocalFileUrl(urls.constFirst());
            FDragging = true;
        }
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        FForm->SetControlListIndex(static_cast<QWidget*>(watched)->mapToGlobal(move->position().toPoint()));
        move->setDropAction(Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        FDragging = false;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const bool dragging = FDragging;
        FDragging = false;
        if (dragging)
            FForm->FileDrop();
        return true;
    }
    default:
        return false;
    }
}
