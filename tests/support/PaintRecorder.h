#pragma once

#include <QColor>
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
    };

    TPaintRecorder(QSize size, QColor base)
        : FSize(size)
        , FBase(base)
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
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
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
            const QPointF inside = painter()->transform().map(point + QPointF(1, -item.ascent() / 2));
            FDevice->FTexts.push_back({item.text(), inside, painter()->pen().color()});
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPath(const QPainterPath&) override { }

    private:
        TPaintRecorder* FDevice;
    };

    QSize FSize;
    QColor FBase;
    std::vector<TFill> FFills;
    std::vector<TText> FTexts;
    std::unique_ptr<TEngine> FEngine;
};
