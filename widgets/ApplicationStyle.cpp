#include "ApplicationStyle.h"

#include "SpeedDevices.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <optional>

namespace {

// An icon of a style read when it is first drawn or measured, from the style that would have
// given it at once. Only the direction of the style option is kept: a copy of the option would
// hold the widget's palette and object beyond the call.
class TDeferredStandardIcon : public QIconEngine
{
public:
    TDeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction,
                          const QWidget* widget)
        : FStyle(style)
        , FWhich(which)
        , FDirection(direction)
        , FWidget(widget)
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString iconName() override { return Icon().name(); }
    QString key() const override { return QStringLiteral("TarvolinDeferredStandardIcon"); }
    QIconEngine* clone() const override
    {
        auto* copy = new TDeferredStandardIcon(FStyle, FWhich, FDirection, FWidget);
        copy->FIcon = FIcon;
        return copy;
    }

private:
    const QIcon& Icon()
    {
        if (!FIcon) {
            QStyleOption option;
            option.direction = FDirection;
            // A style replaced meanwhile gives way to the one in use.
            QStyle* const style = FStyle ? FStyle.data() : QApplication::style();
            FIcon = style->standardIcon(FWhich, &option, FWidget);
        }
        return *FIcon;
    }

    QPointer<QStyle> FStyle;
    QStyle::StandardPixmap FWhich;
    Qt::LayoutDirection FDirection;
    QPointer<const QWidget> FWidget;
    std::optional<QIcon> FIcon;
};

} // namespace

TApplicationStyle::TApplicationStyle(QStyle* base)
    : QProxyStyle(base)
{ }

QIcon TApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if ((standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        || !SpeedDevices::isOn(SpeedDevices::Device::DeferredStylePictures))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
    return QIcon(new TDeferredStandardIcon(baseStyle(), standardIcon, direction, widget));
}
