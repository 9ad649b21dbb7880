#pragma once
// The enhanced-metafile player's state and its drawing, shared by EmfPlayer.cpp (the record loop,
// mapping, objects, paths and clipping) and EmfDraw.cpp (shapes, text and bitmaps).

#include "EmfRecords.h"
#include "MetafileText.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace vv::emf {

constexpr uint64_t kMaxRecords = 10'000'000;
constexpr int64_t kMaxPoints = 20'000'000;
constexpr int64_t kMaxPrimitives = 4'000'000;   // drawn ones: each costs a few microseconds
constexpr double kAreaBudgetFactor = 64;     // times the picture's pixels
constexpr double kAreaBudgetFloor = 64.0 * 1024 * 1024;
constexpr double kEdgeRowCost = 4;           // one edge crossing one row, in pixels of the budget
constexpr size_t kMaxSaveDepth = 256;
constexpr uint32_t kMaxTextChars = 8192;
constexpr uint32_t kMaxRegionRects = 4096;
constexpr int kMaxPatternSide = 1024;
constexpr int64_t kMaxPatternPixels = 16LL * 1024 * 1024;   // all pattern brushes together
// Beyond this distance from the picture (in image pixels) drawing is done on clamped
// coordinates: the rasteriser works in fixed point and must never see such values.
constexpr double kCoordLimit = 1 << 20;
constexpr double kMaxPenWidth = 30000;

enum MapMode { MmText = 1, MmLoMetric, MmHiMetric, MmLoEnglish, MmHiEnglish, MmTwips, MmIsotropic, MmAnisotropic };
enum BkMode { Transparent = 1, Opaque = 2 };

constexpr uint32_t kPsStyleMask = 0x0F;
constexpr uint32_t kPsDash = 1, kPsDot = 2, kPsDashDot = 3, kPsDashDotDot = 4, kPsNull = 5, kPsUserStyle = 7,
                   kPsAlternate = 8;
constexpr uint32_t kPsEndcapSquare = 0x100, kPsEndcapFlat = 0x200, kPsJoinBevel = 0x1000, kPsJoinMiter = 0x2000;
constexpr uint32_t kPsGeometric = 0x10000;

constexpr uint32_t kBsNull = 1, kBsHatched = 2;

constexpr uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoNoRect = 0x100, kEtoPdy = 0x2000;
constexpr uint32_t kTaUpdateCp = 1, kTaHMask = 6, kTaRight = 2, kTaCenter = 6, kTaVMask = 24, kTaBottom = 8,
                   kTaBaseline = 24;

enum RegionMode { RgnAnd = 1, RgnOr, RgnXor, RgnDiff, RgnCopy };
enum WorldMode { MwtIdentity = 1, MwtLeftMultiply, MwtRightMultiply, MwtSet };

constexpr uint32_t kSrcAnd = 0x008800C6, kSrcPaint = 0x00EE0086,
                   kSrcInvert = 0x00660046, kNotSrcCopy = 0x00330008, kPatCopy = 0x00F00021,
                   kBlackness = 0x00000042, kWhiteness = 0x00FF0062, kDstInvert = 0x00550009;

inline QColor colorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

struct PenDef {
    bool null = false;
    uint32_t style = 0;   // PS_* line style
    uint32_t flags = 0;   // end cap, join, geometric
    double width = 0;     // logical units; 0 draws one device pixel
    QColor color = Qt::black;
    QList<qreal> dashes;  // a user style, in logical units
};

struct BrushDef {
    enum Kind { Solid, Null, Hatched, Pattern } kind = Solid;
    QColor color = Qt::white;
    int hatch = 0;
    QImage pattern;
};

struct FontDef {
    int height = 0;
    int escapement = 0;   // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face;
};

struct GdiObject {
    enum Kind { Pen, Brush, Font } kind = Pen;
    PenDef pen;
    BrushDef brush;
    FontDef font;
};

struct DcState {
    int mapMode = MmText;
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    PenDef pen;
    BrushDef brush;
    FontDef font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = Opaque;
    bool winding = false;
    bool clockwise = false;
    uint32_t textAlign = 0;
    QPointF pos;
    bool clipped = false;
    QRegion clip;   // image pixels
};

inline bool finiteTransform(const QTransform& t)
{
    const double v[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double x : v)
        if (!std::isfinite(x) || std::abs(x) > 1e12)
            return false;
    return true;
}

inline double linearScale(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

inline QTransform linearPart(const QTransform& t) { return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0); }

bool readPoints(const Record& r, uint64_t at, uint64_t count, bool is16, QPolygonF& out);

// A region from a polygon in image pixels, cut to the picture first: building a region takes time
// quadratic in the rows the polygon spans.
QRegion regionFromPolygon(const QPolygonF& polygon, Qt::FillRule rule, const QRectF& picture);

class Player {
public:
    Player(const FileBytes& file, const Picture& picture, QImage& image);

    bool play();

private:
    void record(const Record& r);

    // Mapping.
    QTransform pageTransform() const;
    bool currentTransform(QTransform& t) const;

    // Objects.
    void createPen(const Record& r);
    void extCreatePen(const Record& r);
    void createBrush(const Record& r);
    void createPatternBrush(const Record& r);
    void createFont(const Record& r);
    void selectObject(uint32_t ih);
    bool storeObject(uint32_t ih, GdiObject obj);

    // Drawing.
    QPen makePen(const PenDef& def, const QTransform& t) const;
    QBrush makeBrush(const BrushDef& def, const QTransform& t) const;
    bool spend(const QPainterPath& mapped, double penPx, bool fill);
    // The anti-aliasing rasteriser works through a shape's whole extent, even far off the
    // picture; shapes reaching more than a picture's size beyond its edges are drawn without it.
    bool reachesFar(const QRectF& box) const
    {
        const double w = imageRect_.width(), h = imageRect_.height();
        return !imageRect_.adjusted(-w, -h, w, h).contains(box);
    }
    void applyClip();
    void shape(const QPainterPath& p, bool fill, bool stroke);
    void paintPath(QPainterPath p, bool fill, bool stroke);
    void poly(const Record& r, bool is16);
    void polyPoly(const Record& r, bool is16);
    void polyDraw(const Record& r, bool is16);
    void arcFamily(const Record& r);
    void angleArc(const Record& r);
    bool arcAngles(const QRectF& box, QPointF start, QPointF end, double& startDeg, double& sweepDeg) const;
    void text(const Record& r, bool wide);
    void blit(const Record& r);
    void fillDeviceRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode);

    // Paths and clipping.
    void endPathUse(const Record& r);
    void combineClip(const QRegion& region, uint32_t mode);
    void extSelectClipRgn(const Record& r);

    const FileBytes& file_;
    const Picture& picture_;
    QImage& image_;
    QPainter painter_;
    QTransform devToImage_;
    QRegion full_;
    QRectF imageRect_;

    DcState dc_;
    std::vector<DcState> saved_;
    std::unordered_map<uint32_t, GdiObject> objects_;
    uint32_t handleLimit_ = 0;

    bool inPath_ = false;
    QPainterPath path_;

    bool clipDirty_ = true;
    bool rasterOp_ = false;
    MetafileFonts fonts_;   // text is left out where there are no fonts (a fuzzing run)
    bool stop_ = false;
    bool drew_ = false;
    int64_t points_ = 0;
    int64_t primitives_ = 0;
    int64_t patternPixels_ = 0;
    double area_ = 0;
    double areaBudget_ = 0;
};

} // namespace vv::emf
