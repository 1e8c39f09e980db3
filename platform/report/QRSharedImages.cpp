#include "platform/report/QRSharedImages.h"

#include "platform/report/QRPage.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <vector>

namespace qrpage {
namespace {

/// A paint engine that hands everything drawn on it to another painter: the state as the
/// replaying painter passes it (in the order in which Qt's own picture recorder applies it), each
/// drawing as it comes, and images through the shared set of distinct images.
class TForwardingEngine final : public QPaintEngine {
public:
    explicit TForwardingEngine(QPainter& Target) : QPaintEngine(AllFeatures), mTarget(Target) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    int ImageCount() const { return mImageCount; }

    void updateState(const QPaintEngineState& State) override {
        const DirtyFlags Flags = State.state();
        if (Flags & DirtyPen)
            mTarget.setPen(State.pen());
        if (Flags & DirtyBrush)
            mTarget.setBrush(State.brush());
        if (Flags & DirtyBrushOrigin)
            mTarget.setBrushOrigin(State.brushOrigin());
        if (Flags & DirtyFont)
            mTarget.setFont(State.font());
        if (Flags & DirtyTransform)
            mTarget.setTransform(State.transform());
        if (Flags & DirtyClipEnabled)
            mTarget.setClipping(State.isClipEnabled());
        if (Flags & DirtyClipRegion)
            mTarget.setClipRegion(State.clipRegion(), State.clipOperation());
        if (Flags & DirtyClipPath)
            mTarget.setClipPath(State.clipPath(), State.clipOperation());
        if (Flags & DirtyHints) {
            mTarget.setRenderHints(mTarget.renderHints(), false);
            mTarget.setRenderHints(State.renderHints(), true);
        }
        if (Flags & DirtyCompositionMode)
            mTarget.setCompositionMode(State.compositionMode());
        if (Flags & DirtyOpacity)
            mTarget.setOpacity(State.opacity());
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawRects(const QRectF* Rects, int Count) override { mTarget.drawRects(Rects, Count); }
    void drawLines(const QLineF* Lines, int Count) override { mTarget.drawLines(Lines, Count); }
    void drawEllipse(const QRectF& Rect) override { mTarget.drawEllipse(Rect); }
    void drawPath(const QPainterPath& Path) override { mTarget.drawPath(Path); }
    void drawPoints(const QPointF* Points, int Count) override { mTarget.drawPoints(Points, Count); }
    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override {
        switch (Mode) {
        case PolylineMode:
            mTarget.drawPolyline(Points, Count);
            break;
        case ConvexMode:
            mTarget.drawConvexPolygon(Points, Count);
            break;
        case WindingMode:
            mTarget.drawPolygon(Points, Count, Qt::WindingFill);
            break;
        case OddEvenMode:
            mTarget.drawPolygon(Points, Count, Qt::OddEvenFill);
            break;
        }
    }
    void drawTextItem(const QPointF& Point, const QTextItem& Item) override {
        mTarget.drawTextItem(Point, Item);
    }
    void drawPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QRectF& Source) override {
        mTarget.drawPixmap(Rect, Pixmap, Source);
    }
    void drawTiledPixmap(const QRectF& Rect, const QPixmap& Pixmap, const QPointF& Offset) override {
        mTarget.drawTiledPixmap(Rect, Pixmap, Offset);
    }
    void drawImage(const QRectF& Rect, const QImage& Image, const QRectF& Source,
                   Qt::ImageConversionFlags Flags) override {
        mTarget.drawImage(Rect, Shared(Image), Source, Flags);
    }

private:
    // The first image drawn with Image's pixels: the same image (and so the same cache key, by
    // which a PDF writer knows an image it stored) for every later drawing of them.
    const QImage& Shared(const QImage& Image) {
        const size_t Key =
            qHashBits(Image.constBits(), static_cast<size_t>(Image.sizeInBytes()), qHash(Image.size()));
        std::vector<QImage>& Same = mImages[Key];
        for (const QImage& Known : Same)
            if (Known == Image)
                return Known;
        ++mImageCount;
        Same.push_back(Image);
        return Same.back();
    }

    QPainter& mTarget;
    QHash<size_t, std::vector<QImage>> mImages;
    int mImageCount = 0;
};

} // namespace

/// A paint device of the target painter's size and resolution, so that a page replayed on it
/// lays out (fonts, the picture's own scaling) exactly as it would on the target.
class TSharedImagePlayer::TDevice final : public QPaintDevice {
public:
    explicit TDevice(QPainter& Target) : mTarget(Target), mEngine(Target) {}
    ~TDevice() override = default;
    QPaintEngine* paintEngine() const override { return const_cast<TForwardingEngine*>(&mEngine); }
    QPainter& Target() { return mTarget; }
    const TForwardingEngine& Engine() const { return mEngine; }

protected:
    int metric(PaintDeviceMetric Metric) const override {
        const QPaintDevice& D = *mTarget.device();
        switch (Metric) {
        case PdmWidth:
            return D.width();
        case PdmHeight:
            return D.height();
        case PdmWidthMM:
            return D.widthMM();
        case PdmHeightMM:
            return D.heightMM();
        case PdmNumColors:
            return D.colorCount();
        case PdmDepth:
            return D.depth();
        case PdmDpiX:
            return D.logicalDpiX();
        case PdmDpiY:
            return D.logicalDpiY();
        case PdmPhysicalDpiX:
            return D.physicalDpiX();
        case PdmPhysicalDpiY:
            return D.physicalDpiY();
        case PdmDevicePixelRatio:
            return static_cast<int>(D.devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(D.devicePixelRatio() * devicePixelRatioFScale());
        }
        return QPaintDevice::metric(Metric);
    }

private:
    QPainter& mTarget;
    TForwardingEngine mEngine;
};

TSharedImagePlayer::TSharedImagePlayer(QPainter& Target) : mDevice(std::make_unique<TDevice>(Target)) {}

TSharedImagePlayer::~TSharedImagePlayer() = default;

void TSharedImagePlayer::PlayPage(const QPicture& Page, const QTransform& PageToDevice) {
    QPainter& Target = mDevice->Target();
    Target.save();
    {
        QPainter Forward(mDevice.get());
        qrpage::PlayPage(Forward, Page, PageToDevice);
    }
    Target.restore();
}

int TSharedImagePlayer::ImageCount() const {
    return mDevice->Engine().ImageCount();
}

} // namespace qrpage
