#include "FocusFrame.h"

#include "ErrorReport.h"
#include "ItemColours.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPen>

namespace {

constexpr int FrameWidth = 2;
// What a line that marks something needs against what lies beside it, as the web's
// accessibility guidelines ask of parts of controls.
constexpr double FrameContrast = 3.0;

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
            // A line in the highlight colour round the edge; where the theme's highlight hardly
            // differs from the list's base (some dark themes), in its text colour. Not filled:
            // the frame lies over the items and must not change their colours.
            const QPalette& palette = FView->palette();
            const QColor base = palette.color(QPalette::Base);
            QColor colour = palette.color(QPalette::Highlight);
            if (ItemColours::ContrastRatio(colour, base) < FrameContrast)
                colour = palette.color(QPalette::Text);
            QPainter painter(this);
            painter.setPen(QPen(colour, FrameWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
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
