#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <memory>
#include <vector>

// A paint device that keeps what a delegate paints on it instead of pixels: each solid fill
// with its colour and each text with its pen, in device coordinates. A test then asks which
// background lies under each text.
class TPaintRecorder : public QPaintDevice
{
public:
    struct TFill
    {
        QRectF Rect;
        QColor Colour;
    };
    struct TText
    {
        QString Text;
        // A point inside the text's first glyph: just right of the start, above the base line.
        QPointF Inside;
        QColor Colour;
        // Where its glyphs put ink, and the clip it was drawn under (empty for none).
        QRectF Ink;
        QRectF Clip;
    };

    // ratio: the device pixels to a pixel the device stands for.
    TPaintRecorder(QSize size, QColor base, qreal ratio = 1)
        : FSize(size)
        , FBase(base)
        , FRatio(ratio)
        , FEngine(std::make_unique<TEngine>(this))
    { }

    const std::vector<TFill>& Fills() const { return FFills; }
    const std::vector<TText>& Texts() const { return FTexts; }
    // The colour painted last under point: a fill, else the base the device stands for.
    QColor BackgroundAt(const QPointF& point) const
    {
        for (auto fill = FFills.rbegin(); fill != FFills.rend(); ++fill) {
            if (fill->Rect.contains(point))
                return fill->Colour;
        }
        return FBase;
    }
    void Clear()
    {
        FFills.clear();
        FTexts.clear();
    }

    QPaintEngine* paintEngine() const override { return FEngine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return FSize.width();
        case PdmHeight:
            return FSize.height();
        case PdmWidthMM:
            return FSize.width() * 254 / 960;
        case PdmHeightMM:
            return FSize.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmNumColors:
            return 256;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return qMax(1, qRound(FRatio));
        case PdmDevicePixelRatioScaled:
            return int(FRatio * QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class TEngine : public QPaintEngine
    {
    public:
        explicit TEngine(TPaintRecorder* device)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , FDevice(device)
        { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawRects(const QRectF* rects, int count) override
        {
            const QBrush brush = painter()->brush();
            if (brush.style() != Qt::SolidPattern)
                return;
            for (int i = 0; i < count; ++i)
                FDevice->FFills.push_back({painter()->transform().mapRect(rects[i]), brush.color()});
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i) {
                const QRectF rect(rects[i]);
                drawRects(&rect, 1);
            }
        }
        void drawTextItem(const QPointF& point, const QTextItem& item) override
        {
            const QTransform& transform = painter()->transform();
            const QPointF inside = transform.map(point + QPointF(1, -item.ascent() / 2));
            const QRectF ink
                = transform.mapRect(QFontMetricsF(item.font()).boundingRect(item.text()).translated(point));
            const QRectF clip = painter()->hasClipping() ? transform.mapRect(painter()->clipBoundingRect()) : QRectF();
            FDevice->FTexts.push_back({item.text(), inside, painter()->pen().color(), ink, clip});
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPath(const QPainterPath&) override { }

    private:
        TPaintRecorder* FDevice;
    };

    QSize FSize;
    QColor FBase;
    qreal FRatio;
    std::vector<TFill> FFills;
    std::vector<TText> FTexts;
    std::unique_ptr<TEngine> FEngine;
};
