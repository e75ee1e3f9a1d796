#include "FocusFrame.h"

#include "ErrorReport.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Lies over the view's viewport, lets every event through to it, and paints the frame while
// the view has the focus. It is the view's child, not the viewport's: scrolling moves the
// viewport's children along with its contents.
class TFocusFrame : public QWidget
{
public:
    explicit TFocusFrame(QAbstractScrollArea* view)
        : QWidget(view)
        , FView(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        setGeometry(view->viewport()->geometry());
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched == FView)
                update();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == FView->viewport())
                setGeometry(FView->viewport()->geometry());
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!FView->hasFocus())
            return;
        RunReportingErrors([this] {
            QPainter painter(this);
            QStyleOptionFocusRect frame;
            frame.initFrom(FView);
            frame.rect = rect().adjusted(1, 1, -1, -1);
            frame.backgroundColor = FView->palette().color(QPalette::Base);
            frame.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
            FView->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, FView);
        });
    }

private:
    QAbstractScrollArea* FView;
};

} // namespace

void ShowFocusFrame(QAbstractScrollArea* view)
{
    new TFocusFrame(view);
}
