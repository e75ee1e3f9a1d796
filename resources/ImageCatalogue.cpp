#include "ImageCatalogue.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#ifdef TARVOLIN_HAVE_SVG
#include <QSvgRenderer>
#endif

#include <algorithm>

// Resources of a static library must be registered by hand, outside any namespace.
static void InitTarvolinResources()
{
    Q_INIT_RESOURCE(tarvolin);
#ifdef TARVOLIN_HAVE_RENDERED_PICTURES
    Q_INIT_RESOURCE(tarvolin_rendered);
#endif
}

namespace {

const char* const CatalogueNames[TImageCatalogue::Count] = {
    "Item1",
    "Item2",
    "Item3",
    "Item4",
    "Item5",
    "Item6",
    "Item7",
    "File\\Open",
    "File\\Save",
    "Item10",
    "Item11",
    "Item12",
    "Item13",
    "Item14",
    "Item15",
    "Item16",
    "Item17",
    "Item18",
    "File\\Information",
    "File\\SaveAs",
    "ArrowDown",
    "ArrowUp",
    "Pattern\\Pattern",
    "Pattern\\PatternNew",
    "Pattern\\PatternEdit",
    "Pattern\\PatternDelete",
    "Pattern\\PatternRollback",
    "Pattern\\PatternDup",
    "Variable\\Variable",
    "Variable\\VariableNew",
    "Variable\\VariableEdit",
    "Variable\\VariableDelete",
    "Variable\\VariableRollback",
    "Variable\\VariableUnLink",
    "Partial\\Partial",
    "Partial\\PartialNew",
    "Partial\\PartialEdit",
    "Partial\\PartialDelete",
    "Partial\\PartialRollback",
    "TarvolinIcon",
    "Item\\ItemNew",
    "Item\\ItemEdit",
    "Item\\ItemDelete",
    "Item\\ItemUnlink",
    "LinkedVariable",
};

// Where the SVG of an icon name ("File\Open") stands among the resources.
QString IconResourcePath(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral(":/tarvolin/icons/%1.svg").arg(name);
}

#ifndef TARVOLIN_HAVE_SVG
// Without Qt Svg the pictures come rendered by the build (tools/RenderPictures.cpp) at several
// widths: the narrowest one at least as wide as wanted, else the widest, is scaled to fit.
QImage RenderedPicture(const QString& svgPath, int width)
{
    QString stem = svgPath;
    stem.replace(QStringLiteral(":/tarvolin/"), QStringLiteral(":/tarvolin/rendered/"));
    stem.chop(4); // ".svg"
    const QDir folder(stem);
    QList<int> widths;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (const int candidate = name.chopped(4).toInt(); candidate > 0)
            widths.append(candidate);
    if (widths.isEmpty())
        return {};
    std::sort(widths.begin(), widths.end());
    const auto fitting = std::lower_bound(widths.cbegin(), widths.cend(), width);
    const int best = fitting != widths.cend() ? *fitting : widths.last();
    return QImage(folder.filePath(QStringLiteral("%1.png").arg(best)));
}
#endif

// Draws the picture of an SVG resource into an image of the given pixel size; transparent
// where nothing is drawn.
QImage DrawPicture(const QString& svgPath, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
#ifdef TARVOLIN_HAVE_SVG
    QSvgRenderer renderer(svgPath);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
#else
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage picture = RenderedPicture(svgPath, size.width());
    if (!picture.isNull())
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
#endif
    painter.end();
    return image;
}

// Draws one SVG at any size: sharp at every scale, grey when disabled.
class TSvgIconEngine : public QIconEngine
{
public:
    explicit TSvgIconEngine(QString path)
        : FPath(std::move(path))
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = Render(rect.size() * ratio, mode);
        pixmap.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pixmap);
        Q_UNUSED(state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override { return Render(size, mode); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QIconEngine* clone() const override { return new TSvgIconEngine(FPath); }
    QString key() const override { return QStringLiteral("TarvolinSvg"); }
    bool isNull() override { return !QFile::exists(FPath); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(256, 256)};
    }
    QString iconName() override { return FPath; }

private:
    QPixmap Render(const QSize& requested, QIcon::Mode mode)
    {
        const int side = qMax(1, qMin(requested.width(), requested.height()));
        const quint64 key = (quint64(side) << 8) | quint64(mode);
        auto found = FCache.constFind(key);
        if (found != FCache.constEnd())
            return *found;
        QImage image = DrawPicture(FPath, QSize(side, side));
        if (mode == QIcon::Disabled)
            image = TImageCatalogue::Disabled(image);
        QPixmap pixmap = QPixmap::fromImage(image);
        FCache.insert(key, pixmap);
        return pixmap;
    }

    QString FPath;
    QHash<quint64, QPixmap> FCache;
};

} // namespace

const TImageCatalogue& TImageCatalogue::Instance()
{
    static const TImageCatalogue catalogue;
    return catalogue;
}

TImageCatalogue::TImageCatalogue()
{
    InitTarvolinResources();
    for (const char* name : CatalogueNames)
        FNames.append(QString::fromLatin1(name));
    for (int index = 0; index < Count; ++index)
        FIcons.append(QIcon(new TSvgIconEngine(FilePath(index))));
}

QString TImageCatalogue::Name(int index) const
{
    return index >= 0 && index < Count ? FNames.at(index) : QString();
}

int TImageCatalogue::IndexOf(const QString& name) const
{
    QString wanted = name;
    wanted.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (int index = 0; index < Count; ++index)
        if (FNames.at(index).compare(wanted, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

QString TImageCatalogue::FilePath(int index) const
{
    if (index < 0 || index >= Count)
        return {};
    return IconResourcePath(FNames.at(index));
}

QList<int> TImageCatalogue::DesignSizes(int index) const
{
    if ((index >= 0 && index <= 6) || (index >= 9 && index <= 17))
        return {16};
    if (index == TarvolinIconIndex)
        return {16, 24, 32, 48, 256};
    if (index >= 0 && index < Count)
        return {16, 24, 32, 48};
    return {};
}

QIcon TImageCatalogue::Icon(int index) const
{
    return index >= 0 && index < Count ? FIcons.at(index) : QIcon();
}

QIcon TImageCatalogue::Icon(const QString& name) const
{
    return Icon(IndexOf(name));
}

QIcon TImageCatalogue::ExtraIcon(const QString& name) const
{
    const QString path = IconResourcePath(name);
    return QFile::exists(path) ? QIcon(new TSvgIconEngine(path)) : QIcon();
}

QPixmap TImageCatalogue::Pixmap(int index, int size, qreal devicePixelRatio, QIcon::Mode mode) const
{
    return Icon(index).pixmap(QSize(size, size), devicePixelRatio, mode);
}

QString TImageCatalogue::LogoPath()
{
    Instance(); // registers the resources
    return QStringLiteral(":/tarvolin/logo.svg");
}

QImage TImageCatalogue::LogoImage(const QSize& size)
{
    return DrawPicture(LogoPath(), size);
}

QImage TImageCatalogue::Disabled(const QImage& normal)
{
    QImage image = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // A light grey of the pixel's brightness, a little transparent.
            const int grey = 110 + qGray(pixel) * 110 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel) * 3 / 4);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
