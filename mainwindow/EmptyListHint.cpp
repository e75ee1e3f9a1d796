#include "EmptyListHint.h"

#include "ItemColours.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace {
constexpr int Margin = 12;
} // namespace

TEmptyListHint::TEmptyListHint(QAbstractItemView* list, const QString& text)
    : QObject(list)
    , FList(list)
    , FText(text)
{
    list->viewport()->installEventFilter(this);
}

bool TEmptyListHint::Showing() const
{
    return !FList->model() || FList->model()->rowCount() == 0;
}

bool TEmptyListHint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || watched != FList->viewport())
        return false;
    const bool showing = Showing();
    const QString description = showing ? FText : QString();
    if (FList->accessibleDescription() != description)
        FList->setAccessibleDescription(description);
    if (!showing)
        return false;
    // The list paints its (empty) background first; the text goes over it.
    FList->viewport()->removeEventFilter(this);
    QCoreApplication::sendEvent(watched, event);
    FList->viewport()->installEventFilter(this);
    QPainter painter(FList->viewport());
    // The theme's grey, as far toward its text colour as it must go to read on the list.
    const QPalette& palette = FList->palette();
    painter.setPen(ItemColours::GreyText(palette, palette.color(QPalette::Base), palette.color(QPalette::Text)));
    painter.drawText(FList->viewport()->rect().adjusted(Margin, Margin, -Margin, -Margin),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FText);
    return true;
}
