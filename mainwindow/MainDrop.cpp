// Items dragged in from the desktop: marking the pattern under the pointer, scrolling the
// list, and the rename or open on release.
#include "ControlList.h"
#include "DropRename.h"
#include "MessageBox.h"
#include "PathPieces.h"
#include "UnitData.h"
#include "UnitMain.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineF>
#include <QScrollBar>
#include <QStyleHints>

void TFormMain::SetControlListIndex(const QPoint& pt)
{
    TControlList* list = ControlListPatterns;
    if (list->rect().contains(list->mapFromGlobal(pt))) {
        const QPoint point = list->viewport()->mapFromGlobal(pt);
        const int count = list->model() ? list->model()->rowCount() : 0;
        for (int i = 0; i < count; ++i) {
            if (list->visualRect(list->model()->index(i, 0)).contains(point)) {
                DropIndex = i;
                DropRenameId = DataBase->Renames->FieldValue(i, QStringLiteral("rId")).toInt();
            }
        }
        list->viewport()->update();
        DragTarget = list;
    } else if (DragTarget) {
        // The item marked last stays marked: a drop elsewhere in the window still uses it.
        DragScroll();
    }
}

void TFormMain::DragScroll()
{
    if (!DragTarget)
        return;
    const QPoint p = DragTarget->viewport()->mapFromGlobal(QCursor::pos());
    const bool moved = QLineF(DragPrevPos, p).length() > QGuiApplication::styleHints()->startDragDistance();
    int action = 0;
    if (p.y() <= 0 && moved)
        action = QAbstractSlider::SliderSingleStepSub;
    else if (p.y() > DragTarget->viewport()->height() && moved)
        action = QAbstractSlider::SliderSingleStepAdd;
    if (action == 0)
        return;
    DragPrevPos = p;
    DragTarget->verticalScrollBar()->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
}

void TFormMain::FileDrop()
{
    ResetDrag();
    const QString source = DataBase->SourceFileName;
    if (PathPieces::Extension(source).compare(QStringLiteral(".tvx"), Qt::CaseInsensitive) == 0) {
        OpenDialog.FileName = source;
        OpenDialog.InitialDir = PathPieces::Folder(source);
        FileOpen1Accept();
        return;
    }
    if (DropIndex == -1)
        return;
    ControlListPatterns->SetSelectedIndex(DropIndex);
    ControlListPatterns->viewport()->repaint();

    const TRenameResult result = RenameDropped(SelectedRenameId, [this](const QString& text) {
        return ShowMessageCentered(this, text, TMsgDlgType::Confirmation, TMsgDlgBtn::OK | TMsgDlgBtn::Cancel,
                                   TMsgDlgBtn::OK)
            == TModalResult::OK;
    });
    if (!result.Confirmed)
        return;
    RefreshLists();
    if (!result.Moved)
        ShowInformation(
            this,
            QStringLiteral("「%1」の名前を変更できませんでした。\n%2").arg(PathPieces::Name(source), result.Reason));
}
