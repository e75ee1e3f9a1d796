#pragma once

#include <QProxyStyle>

// The style of the lists' pop-up menus: the application's style with the 24-pixel icons of
// the tool bars and list buttons, where menus would otherwise show the small 16-pixel ones.
class TPopupMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int IconSize = 24;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
