#include "DropTarget.h"

#include "ErrorReport.h"
#include "ListDrag.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The paths of the dragged items: the local files of the drag's list, in its order. Remote
// entries (a browser's link) are skipped.
QStringList LocalFiles(const QMimeData* mime)
{
    QStringList paths;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << SystemPath::FromLocalFileUrl(url);
    }
    return paths;
}

// The effect told to the drag source is copy: the item stays where the rename put it. A
// source that offers no copy is told that nothing happened, so it never finishes a move by
// deleting what it thinks is its original.
void ReportCopy(QDropEvent* event)
{
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace

TDropTarget::TDropTarget(QWidget* window, IDropSite* site)
    : QObject(window)
    , FSite(site)
{
    Watch(window);
}

void TDropTarget::Watch(QWidget* widget)
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // A failure is reported here: it must not unwind through Qt's drag handling.
    bool handled = true;
    RunReportingErrors([&] { handled = Filter(watched, event); });
    return handled;
}

bool TDropTarget::Filter(QObject* watched, QEvent* event)
{
    // A drag of the program's own lists is the lists' and the window's business, never a file.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        if (static_cast<QDropEvent*>(event)->mimeData()->hasFormat(QString::fromLatin1(ListDrag::MimeType)))
            return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        // The item that takes the first counter is the one every sample shows; the others are
        // renamed with it on a drop.
        const QStringList paths = LocalFiles(enter->mimeData());
        if (!paths.isEmpty() && DataBase) {
            FSite->DragEntered();
            DataBase->SourceFileName = FSite->SampleItem(paths);
            FItems = paths;
            FDragging = true;
        }
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        FSite->DragMovedTo(static_cast<QWidget*>(watched)->mapToGlobal(move->position().toPoint()));
        // A source without copy keeps its own action here, or it would never drop.
        move->setDropAction(Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        StopDragging();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool dragging = FDragging;
        StopDragging();
        // The effect is told once the rename or open has run, also when it failed.
        RunReportingErrors([&] {
            if (dragging)
                FSite->ItemsDropped();
        });
        ReportCopy(drop);
        return true;
    }
    default:
        return false;
    }
}

void TDropTarget::StopDragging()
{
    FDragging = false;
    FSite->DragEnded();
}
