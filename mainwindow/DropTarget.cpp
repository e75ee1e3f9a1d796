#include "DropTarget.h"

#include "ErrorReport.h"
#include "ListDrag.h"
#include "SystemPath.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace {

// The path of the dragged item: the first local file of the drag's list. Remote entries
// before it (a browser's link) are skipped; an empty text when there is none.
QString FirstLocalFile(const QMimeData* mime)
{
    const QList<QUrl> urls = mime->urls();
    const auto local = std::find_if(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    return local == urls.cend() ? QString() : SystemPath::FromLocalFileUrl(*local);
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
        // Only the first local item counts; the others of a multiple drag are left alone.
        const QString path = FirstLocalFile(enter->mimeData());
        if (!path.isEmpty() && DataBase) {
            DataBase->SourceFileName = path;
            FDragging = true;
        }
        enter->setDropAction(Qt::CopyAction);
        enter->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        FForm->SetControlListIndex(static_cast<QWidget*>(watched)->mapToGlobal(move->position().toPoint()));
        // A source without copy keeps its own action here, or it would never drop.
        move->setDropAction(Qt::CopyAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        FDragging = false;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool dragging = FDragging;
        FDragging = false;
        // The effect is told once the rename or open has run, also when it failed.
        RunReportingErrors([&] {
            if (dragging)
                FForm->FileDrop();
        });
        ReportCopy(drop);
        return true;
    }
    default:
        return false;
    }
}
