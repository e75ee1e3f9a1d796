#include "PopupMenuStyle.h"

int TPopupMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SmallIconSize)
        return IconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
