// GEM metafiles (.GEM): recorded drawing calls of the GEM graphics layer, played with QPainter.
//
// File: a header of 16-bit words (0xFFFF, header length in words, version, coordinate flag,
// extent xmin/ymin/xmax/ymax, page size in 0.1 mm, coordinate window), then records of
// (opcode, vertex count, integer count, sub-opcode, vertices as x/y pairs, integers), ending with
// the opcode 0xFFFF. Words are little-endian; files with a big-endian header are read as such.
//
// Coordinates: with the flag 0 (normalised) y grows upwards over 0..32767 unless the header
// gives a window; with 2 (raster) y grows downwards. A window whose upper-left y is below its
// lower-right y grows downwards. Units of the two axes are scaled by the page size when the
// window and page are known, so circles stay round.
//
// Bit images: the escape 23 places a GEM raster (IMG) file, named in the record, in the record's
// rectangle (GemBitImage.h). Its integers are the aspect flag, the x and y scaling modes, the
// horizontal and vertical alignment, then the name, one character a word.
//
// Size rule: the picture is the header's extent, or when it is missing the bounding box of the
// drawing (with a small margin). Its longer side, in units of the finer axis, is scaled into
// 1024..2048 pixels (aspect kept); a side already in that range is kept.

#include "CodecList.h"
#include "GemBitImage.h"
#include "MetafileText.h"

#include "../measure/OwnHeaders.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace vv {

namespace {

constexpr int kMinLongSide = 1024;
constexpr int kMaxLongSide = 2048;
constexpr uint64_t kMaxRecords = 4'000'000;
constexpr int64_t kMaxPoints = 20'000'000;
constexpr int64_t kMaxPrimitives = 4'000'000;   // drawn ones: each costs a few microseconds
constexpr double kAreaBudgetFactor = 64;
constexpr double kEdgeRowCost = 4;   // one edge crossing one row, in pixels of the budget
constexpr double kCoordLimit = 1 << 20;
constexpr double kMaxPenWidth = 30000;   // QPen takes widths below 32768
constexpr uint16_t kEnd = 0xFFFF;

enum Opcode {
    OpEscape = 5, OpPolyline = 6, OpMarker = 7, OpText = 8, OpFillArea = 9, OpGdp = 11, OpTextHeight = 12,
    OpTextRotation = 13, OpSetColour = 14, OpLineType = 15, OpLineWidth = 16, OpLineColour = 17,
    OpMarkerType = 18, OpMarkerHeight = 19, OpMarkerColour = 20, OpTextColour = 22, OpFillInterior = 23,
    OpFillStyle = 24, OpFillColour = 25, OpWriteMode = 32, OpTextAlign = 39, OpPerimeter = 104,
    OpTextEffects = 106, OpTextPoint = 107, OpLineEnds = 108, OpLineUserStyle = 113, OpFillRect = 114,
    OpClip = 129,
};

constexpr int kEscapeBitImage = 23;
constexpr int kBitImageNameAt = 5;   // the name's first integer

enum Gdp { GdpBar = 1, GdpArc, GdpPie, GdpCircle, GdpEllipse, GdpEllArc, GdpEllPie, GdpRoundRect,
           GdpFilledRoundRect, GdpJustified };

enum Interior { Hollow = 0, Solid, Pattern, Hatch, User };
enum WriteMode { Replace = 1, Transparent, Xor, ReverseTransparent };

struct Header {
    bool bigEndian = false;
    std::size_t words = 0;    // header length in words: the records start there
    int ndc = 0;
    bool hasExtent = false;
    QRectF extent;            // file units, top < bottom as numbers
    bool hasWindow = false;
    bool yDown = false;
    double unitX = 1, unitY = 1;   // relative size of one unit on each axis
    double defaultSize = 400;      // the drawing's typical extent, for default text and marker sizes
};

struct Words {
    const uint8_t* data = nullptr;
    std::size_t count = 0;
    bool big = false;
    uint16_t u(std::size_t i) const
    {
        const uint8_t* p = data + 2 * i;
        return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[0] | p[1] << 8);
    }
    int s(std::size_t i) const { return int16_t(u(i)); }
};

Words wordsOf(const FileBytes& f, bool big) { return Words{f.data, f.size / 2, big}; }

bool readHeader(const FileBytes& f, Header& h)
{
    const bool big = !gem::headerPlausible(f, false);
    if (big && !gem::headerPlausible(f, true))
        return false;
    const Words w = wordsOf(f, big);
    h.bigEndian = w.big;
    h.words = w.u(1);
    h.ndc = w.u(3);
    auto word = [&](std::size_t i) { return i < h.words ? w.s(i) : 0; };
    const int x0 = word(4), y0 = word(5), x1 = word(6), y1 = word(7);
    h.hasExtent = x1 > x0 && y1 > y0;
    if (h.hasExtent)
        h.extent = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    const int pageW = word(8), pageH = word(9);
    const int c0 = word(10), c1 = word(11), c2 = word(12), c3 = word(13);
    double winW = 0, winH = 0;
    if (c0 != c2 && c1 != c3) {
        h.hasWindow = true;
        h.yDown = c1 < c3;   // the window's first corner is its upper left
        winW = std::abs(double(c2) - c0);
        winH = std::abs(double(c3) - c1);
    } else {
        h.yDown = h.ndc == 2;
        if (h.ndc == 0)
            winW = winH = 32767;
    }
    if (pageW > 0 && pageH > 0 && winW > 0 && winH > 0) {
        h.unitX = pageW / winW;
        h.unitY = pageH / winH;
    }
    h.defaultSize = winH > 0 ? winH : h.hasExtent ? std::max(h.extent.width(), h.extent.height()) : 400;
    return true;
}

// One record; every vertex and integer index is checked against its counts.
struct Rec {
    const Words* w = nullptr;
    int opcode = 0;
    int sub = 0;
    std::size_t ptsAt = 0;
    int points = 0;
    std::size_t intsAt = 0;
    int ints = 0;
    QPointF pt(int i) const { return i < points ? QPointF(w->s(ptsAt + 2 * i), w->s(ptsAt + 2 * i + 1)) : QPointF(); }
    int in(int i, int fallback = 0) const { return i < ints ? w->s(intsAt + i) : fallback; }
};

// Walks the records; false when the record stream is damaged (a record running past the file,
// or no end mark). fn returns false to stop.
template <class F>
bool walk(const FileBytes& f, const Header& h, F&& fn)
{
    const Words w = wordsOf(f, h.bigEndian);
    std::size_t i = h.words;
    uint64_t count = 0;
    while (i < w.count) {
        const uint16_t op = w.u(i);
        if (op == kEnd)
            return true;
        if (w.count - i < 4)
            return false;
        Rec r;
        r.w = &w;
        r.opcode = op;
        r.points = w.u(i + 1);
        r.ints = w.u(i + 2);
        r.sub = w.u(i + 3);
        const std::size_t need = 4 + 2 * std::size_t(r.points) + std::size_t(r.ints);
        if (need > w.count - i)
            return false;
        r.ptsAt = i + 4;
        r.intsAt = r.ptsAt + 2 * std::size_t(r.points);
        if (++count > kMaxRecords || !fn(r))
            return false;
        i += need;
    }
    return false;
}

QColor vdiColour(int index)
{
    // The 16 standard colours; 8..15 are the darker shades of 2..7 with two greys.
    static const std::array<QRgb, 16> standard = {
        qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
        qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 0), qRgb(255, 0, 255),
        qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(128, 0, 0), qRgb(0, 128, 0),
        qRgb(0, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 0), qRgb(128, 0, 128)};
    return QColor(standard[size_t(index) & 15]);
}

struct Attributes {
    int lineType = 1;
    int lineColour = 1;
    double lineWidth = 1;   // x units
    int lineBegin = 0, lineEnd = 0;
    uint16_t userStyle = 0xFFFF;
    int markerType = 3;
    int markerColour = 1;
    double markerHeight = 0;
    int interior = Hollow;
    int fillStyle = 1;
    int fillColour = 1;
    bool perimeter = true;
    int textColour = 1;
    double textHeight = 0;
    int textRotation = 0;
    int hAlign = 0, vAlign = 0;
    int effects = 0;
    int writeMode = Replace;
    bool clip = false;
    QRectF clipRect;
};

// Plays the records. Without a painter it only gathers the drawing's bounding box (in file
// units) and counts what there is to draw.
class Player {
public:
    explicit Player(const Header& h) : h_(h)
    {
        for (int i = 0; i < 256; ++i)
            palette_[size_t(i)] = i < 16 ? vdiColour(i) : QColor::fromHsv((i * 37) % 360, 200, 200);
        a_.markerHeight = h.defaultSize / 60;
        a_.textHeight = h.defaultSize / 40;
    }

    // The IMG files the drawing names; without them (measuring, or bytes with no file) their
    // rectangles are counted but stay empty.
    void useBitImages(BitImages* images) { bitImages_ = images; }

    void paintOn(QPainter* painter, const QTransform& toImage, const QRectF& imageRect)
    {
        painter_ = painter;
        t_ = toImage;
        imageRect_ = imageRect;
        scaleX_ = std::abs(toImage.m11());
        scaleY_ = std::abs(toImage.m22());
        budget_ = std::max(64.0 * 1024 * 1024, kAreaBudgetFactor * imageRect.width() * imageRect.height());
    }

    bool record(const Rec& r);

    int drawn() const { return drawn_; }
    QRectF bounds() const { return bounds_; }
    double widestLine() const { return widest_; }
    bool usedRasterOp() const { return rasterOp_; }

private:
    QColor colour(int index) const { return index >= 0 && index < 256 ? palette_[size_t(index)] : palette_[1]; }
    QPolygonF points(const Rec& r) const
    {
        QPolygonF p(r.points);
        for (int i = 0; i < r.points; ++i)
            p[i] = r.pt(i);
        return p;
    }
    void stroke(const QPainterPath& p);
    void fill(const QPainterPath& p, bool perimeter);
    void markers(const QPolygonF& pts);
    void text(QPointF at, const QString& s, double length);
    void gdp(const Rec& r);
    void bitImage(const Rec& r);
    bool spend(const QPainterPath& mapped, double pad);
    // Also switches anti-aliasing off for shapes reaching more than a picture's size beyond its
    // edges: that rasteriser works through a shape's whole extent, even far off the picture.
    void prepare(const QRectF& box);
    QPainterPath mapped(const QPainterPath& p) const;
    QRectF ellipseBox(QPointF c, double rx, double ry) const { return QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry); }
    // VDI angles are tenths of a degree, counter-clockwise as seen; a file whose y grows upwards
    // is mirrored on the way to the picture, so Qt's angles turn the other way there.
    void arcAngles(const Rec& r, double& start, double& sweep) const
    {
        const int a0 = r.in(0), a1 = r.in(1);
        double s = std::fmod(double(a1 - a0) + 7200, 3600) / 10;
        if (s == 0)
            s = 360;
        const double sign = h_.yDown ? 1 : -1;
        start = sign * a0 / 10;
        sweep = sign * s;
    }

    const Header& h_;
    Attributes a_;
    std::array<QColor, 256> palette_;
    QPainter* painter_ = nullptr;
    QTransform t_;
    QRectF imageRect_;
    double scaleX_ = 1, scaleY_ = 1;
    MetafileFonts fonts_;
    BitImages* bitImages_ = nullptr;
    bool rasterOp_ = false;
    int drawn_ = 0;
    QRectF bounds_;
    double widest_ = 0;
    int64_t points_ = 0;
    int64_t primitives_ = 0;
    double area_ = 0, budget_ = 0;
    bool stop_ = false;
};

QPainterPath Player::mapped(const QPainterPath& p) const
{
    QPainterPath m = t_.map(p);
    for (int i = 0; i < m.elementCount(); ++i) {
        const QPainterPath::Element e = m.elementAt(i);
        if (std::abs(e.x) > kCoordLimit || std::abs(e.y) > kCoordLimit)
            m.setElementPositionAt(i, std::clamp(e.x, -kCoordLimit, kCoordLimit), std::clamp(e.y, -kCoordLimit, kCoordLimit));
    }
    return m;
}

bool Player::spend(const QPainterPath& m, double pad)
{
    points_ += m.elementCount() + 1;
    ++primitives_;
    const QRectF box = m.controlPointRect().adjusted(-pad, -pad, pad, pad);
    const QRectF visible = box.intersected(imageRect_);
    // What the rasteriser walks through: the picture, and with anti-aliasing what lies near it.
    const double w = imageRect_.width(), h = imageRect_.height();
    const QRectF near = imageRect_.adjusted(-w, -h, w, h);
    const QRectF worked = box.intersected(near.contains(box) ? near : imageRect_);
    area_ += worked.isEmpty() ? 1 : std::max(1.0, worked.width()) * std::max(1.0, worked.height());
    // The rasteriser also visits every edge on every row it crosses.
    for (int i = 1; i < m.elementCount(); ++i) {
        const QPainterPath::Element a = m.elementAt(i - 1), b = m.elementAt(i);
        if (!b.isMoveTo())
            area_ += kEdgeRowCost * std::min(std::abs(b.y - a.y), h);
    }
    if (points_ > kMaxPoints || primitives_ > kMaxPrimitives || area_ > budget_) {
        stop_ = true;
        return false;
    }
    return !visible.isEmpty();
}

void Player::prepare(const QRectF& box)
{
    const double w = imageRect_.width(), h = imageRect_.height();
    painter_->setRenderHint(QPainter::Antialiasing, imageRect_.adjusted(-w, -h, w, h).contains(box));
    painter_->setClipping(false);
    if (a_.clip)
        painter_->setClipRect(t_.mapRect(a_.clipRect));
    painter_->setCompositionMode(a_.writeMode == Xor ? QPainter::RasterOp_SourceXorDestination
                                                     : QPainter::CompositionMode_SourceOver);
    painter_->setBackgroundMode(a_.writeMode == Replace ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_->setBackground(palette_[0]);
    if (a_.writeMode == Xor)
        rasterOp_ = true;
}

void Player::stroke(const QPainterPath& p)
{
    ++drawn_;
    widest_ = std::max(widest_, a_.lineWidth);
    if (!painter_) {
        const double pad = a_.lineWidth / 2;
        bounds_ |= p.controlPointRect().adjusted(-pad, -pad, pad, pad);
        return;
    }
    const double widthPx = std::clamp(a_.lineWidth * scaleX_, 1.0, kMaxPenWidth);
    const QPainterPath m = mapped(p);
    if (!spend(m, widthPx))
        return;
    QPen pen(a_.writeMode == Xor ? QColor(Qt::white) : colour(a_.lineColour), widthPx);
    pen.setCapStyle(a_.lineBegin == 2 || a_.lineEnd == 2 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (a_.lineType) {
    case 2: pen.setDashPattern({12, 4}); break;    // long dash
    case 3: pen.setStyle(Qt::DotLine); break;
    case 4: pen.setStyle(Qt::DashDotLine); break;
    case 5: pen.setDashPattern({6, 6}); break;     // dash
    case 6: pen.setStyle(Qt::DashDotDotLine); break;
    case 7: {
        // A 16-bit pattern, first bit first, as runs of set and clear bits.
        QList<qreal> runs;
        bool on = true;
        int run = 0;
        for (int bit = 15; bit >= 0; --bit) {
            const bool set = (a_.userStyle >> bit) & 1;
            if (set == on) {
                ++run;
            } else {
                runs.append(std::max(run, 1) / widthPx);
                on = set;
                run = 1;
            }
        }
        runs.append(run / widthPx);
        if (runs.size() % 2)
            runs.append(0.001);
        if (a_.userStyle != 0xFFFF && a_.userStyle != 0)
            pen.setDashPattern(runs);
        break;
    }
    default: break;
    }
    const QRectF box = m.controlPointRect();
    if (pen.style() != Qt::SolidLine && box.width() + box.height() > 16 * (imageRect_.width() + imageRect_.height()))
        pen.setStyle(Qt::SolidLine);
    prepare(box.adjusted(-widthPx, -widthPx, widthPx, widthPx));
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPath(m);
}

void Player::fill(const QPainterPath& p, bool perimeter)
{
    ++drawn_;
    if (!painter_) {
        bounds_ |= p.controlPointRect();
        return;
    }
    const QPainterPath m = mapped(p);
    if (!spend(m, 2))
        return;
    QBrush brush;
    const QColor c = a_.writeMode == Xor ? QColor(Qt::white) : colour(a_.fillColour);
    switch (a_.interior) {
    case Hollow:
        // Hollow fills with the background colour: visible only when replacing.
        if (a_.writeMode == Replace)
            brush = QBrush(palette_[0]);
        break;
    case Solid: brush = QBrush(c); break;
    case Pattern: {
        static const Qt::BrushStyle dither[] = {Qt::Dense7Pattern, Qt::Dense6Pattern, Qt::Dense5Pattern,
                                                Qt::Dense4Pattern, Qt::Dense3Pattern, Qt::Dense2Pattern,
                                                Qt::Dense1Pattern, Qt::SolidPattern};
        brush = QBrush(c, a_.fillStyle >= 1 && a_.fillStyle <= 8 ? dither[a_.fillStyle - 1] : Qt::Dense4Pattern);
        break;
    }
    case Hatch: {
        static const Qt::BrushStyle hatch[] = {Qt::BDiagPattern, Qt::FDiagPattern, Qt::DiagCrossPattern,
                                               Qt::VerPattern, Qt::HorPattern, Qt::CrossPattern};
        brush = QBrush(c, hatch[size_t(std::max(0, a_.fillStyle - 1)) % 6]);
        break;
    }
    default: brush = QBrush(c, Qt::Dense4Pattern); break;
    }
    prepare(m.controlPointRect().adjusted(-1, -1, 1, 1));
    QPen pen(Qt::NoPen);
    if (perimeter && a_.perimeter)
        pen = QPen(c, 1.0);
    painter_->setPen(pen);
    painter_->setBrush(brush);
    QPainterPath filled = m;
    filled.setFillRule(Qt::OddEvenFill);
    painter_->drawPath(filled);
}

void Player::markers(const QPolygonF& pts)
{
    ++drawn_;
    const double half = a_.markerHeight / 2;
    if (!painter_) {
        for (const QPointF& p : pts)
            bounds_ |= QRectF(p.x() - half * h_.unitY / h_.unitX, p.y() - half, 2 * half * h_.unitY / h_.unitX, 2 * half);
        return;
    }
    const double r = std::max(1.0, half * scaleY_);
    QPainterPath shapes;
    for (const QPointF& p : pts) {
        const QPointF c = t_.map(p);
        if (std::abs(c.x()) > kCoordLimit || std::abs(c.y()) > kCoordLimit)
            continue;
        switch (a_.markerType) {
        case 1: shapes.addRect(QRectF(c.x() - 0.5, c.y() - 0.5, 1, 1)); break;
        case 2:
            shapes.moveTo(c.x() - r, c.y()); shapes.lineTo(c.x() + r, c.y());
            shapes.moveTo(c.x(), c.y() - r); shapes.lineTo(c.x(), c.y() + r);
            break;
        case 4: shapes.addRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)); break;
        case 5:
            shapes.moveTo(c.x() - r, c.y() - r); shapes.lineTo(c.x() + r, c.y() + r);
            shapes.moveTo(c.x() - r, c.y() + r); shapes.lineTo(c.x() + r, c.y() - r);
            break;
        case 6:
            shapes.moveTo(c.x() - r, c.y()); shapes.lineTo(c.x(), c.y() - r);
            shapes.lineTo(c.x() + r, c.y()); shapes.lineTo(c.x(), c.y() + r);
            shapes.closeSubpath();
            break;
        default: // 3, asterisk
            shapes.moveTo(c.x() - r, c.y()); shapes.lineTo(c.x() + r, c.y());
            shapes.moveTo(c.x(), c.y() - r); shapes.lineTo(c.x(), c.y() + r);
            shapes.moveTo(c.x() - r * 0.7, c.y() - r * 0.7); shapes.lineTo(c.x() + r * 0.7, c.y() + r * 0.7);
            shapes.moveTo(c.x() - r * 0.7, c.y() + r * 0.7); shapes.lineTo(c.x() + r * 0.7, c.y() - r * 0.7);
            break;
        }
    }
    if (!spend(shapes, r))
        return;
    prepare(shapes.controlPointRect().adjusted(-r, -r, r, r));
    painter_->setPen(QPen(a_.writeMode == Xor ? QColor(Qt::white) : colour(a_.markerColour),
                          std::clamp(r / 4, 1.0, kMaxPenWidth)));
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPath(shapes);
}

void Player::text(QPointF at, const QString& s, double length)
{
    if (s.isEmpty())
        return;
    ++drawn_;
    const double height = std::abs(a_.textHeight);
    if (!painter_) {
        // Without font metrics: about six tenths of the height per character.
        const double w = s.size() * height * 0.6 * h_.unitY / h_.unitX;
        bounds_ |= QRectF(at.x(), at.y() - height, std::max(w, length), 2 * height);
        return;
    }
    const double px = height * scaleY_;
    if (!(px >= 1) || px > 4 * std::max(imageRect_.width(), imageRect_.height()) || !fonts_.available() ||
        !fonts_.allowText(s.size()))
        return;
    const QPointF origin = t_.map(at);
    if (std::abs(origin.x()) > kCoordLimit || std::abs(origin.y()) > kCoordLimit)
        return;
    // Laid out in the font's own size and scaled to the picture (MetafileText.h); justified
    // text is stretched to its length.
    const QFont font = fonts_.font(QString(), (a_.effects & 1) ? 700 : (a_.effects & 2) ? 300 : 400,
                                   a_.effects & 4, a_.effects & 8, false, s);
    const double scale = px / MetafileFonts::kBasePixels;
    const QFontMetricsF fm(font);
    const double width = fm.horizontalAdvance(s);
    double stretch = 1;
    if (length > 0 && width > 0)
        stretch = std::clamp(length * scaleX_ / (width * scale), 0.25, 4.0);
    const double w = width * stretch;
    const double x0 = a_.hAlign == 1 ? -w / 2 : a_.hAlign == 2 ? -w : 0;
    double base = 0;
    switch (a_.vAlign) {
    case 1: base = fm.xHeight() / 2; break;   // half line: the middle of the lower-case letters
    case 2: case 5: base = fm.ascent(); break;
    case 3: case 4: base = -fm.descent(); break;
    default: break;
    }
    QTransform place;
    place.translate(origin.x(), origin.y());
    place.rotate(-a_.textRotation / 10.0);
    place.scale(scale * stretch, scale);
    QPainterPath box;
    box.addRect(QRectF(x0 / stretch, base - fm.ascent(), std::max(width, 1.0), fm.height()));
    const QPainterPath placed = place.map(box);
    if (!spend(placed, 1))
        return;
    prepare(placed.controlPointRect());
    painter_->setTransform(place);
    painter_->setFont(font);
    painter_->setPen(a_.writeMode == Xor ? QColor(Qt::white) : colour(a_.textColour));
    painter_->drawText(QPointF(x0 / stretch, base), s);
    painter_->resetTransform();
}

void Player::gdp(const Rec& r)
{
    const QPointF c = r.pt(0);
    // A circle's radius is in x units; its height in y units follows the units' sizes.
    const double aspect = h_.unitX / h_.unitY;
    QPainterPath p;
    // An arc is stroked; a pie runs from the centre round the arc and is filled.
    const auto arcOrPie = [&](const QRectF& box, bool arc) {
        double start, sweep;
        arcAngles(r, start, sweep);
        if (arc) {
            p.arcMoveTo(box, start);
            p.arcTo(box, start, sweep);
            stroke(p);
        } else {
            p.moveTo(c);
            p.arcTo(box, start, sweep);
            p.closeSubpath();
            fill(p, true);
        }
    };
    switch (r.sub) {
    case GdpBar:
        if (r.points < 2)
            return;
        p.addRect(QRectF(r.pt(0), r.pt(1)).normalized());
        fill(p, true);
        break;
    case GdpArc:
    case GdpPie: {
        if (r.points < 4)
            return;
        const double rx = std::abs(r.pt(3).x());
        const QRectF box = ellipseBox(c, rx, rx * aspect);
        arcOrPie(box, r.sub == GdpArc);
        break;
    }
    case GdpCircle: {
        if (r.points < 3)
            return;
        const double rx = std::abs(r.pt(2).x());
        p.addEllipse(ellipseBox(c, rx, rx * aspect));
        fill(p, true);
        break;
    }
    case GdpEllipse:
    case GdpEllArc:
    case GdpEllPie: {
        if (r.points < 2)
            return;
        const QRectF box = ellipseBox(c, std::abs(r.pt(1).x()), std::abs(r.pt(1).y()));
        if (r.sub == GdpEllipse) {
            p.addEllipse(box);
            fill(p, true);
            break;
        }
        arcOrPie(box, r.sub == GdpEllArc);
        break;
    }
    case GdpRoundRect:
    case GdpFilledRoundRect: {
        if (r.points < 2)
            return;
        const QRectF box = QRectF(r.pt(0), r.pt(1)).normalized();
        const double rx = std::min(box.width(), box.height() / aspect) / 8;
        p.addRoundedRect(box, rx, rx * aspect);
        if (r.sub == GdpRoundRect)
            stroke(p);
        else
            fill(p, true);
        break;
    }
    case GdpJustified: {
        if (r.points < 2)
            return;
        QString s;
        for (int i = 2; i < r.ints; ++i)
            s.append(QChar(char16_t(r.in(i) & 0xFF)));
        text(r.pt(0), s, std::abs(r.pt(1).x()));
        break;
    }
    default: break;   // Bezier curves and the rest are not drawn
    }
}

void Player::bitImage(const Rec& r)
{
    if (r.points < 2)
        return;
    ++drawn_;
    const QRectF rect = QRectF(r.pt(0), r.pt(1)).normalized();
    if (!painter_) {
        bounds_ |= rect;
        return;
    }
    BitImageRequest request;
    request.keepAspect = r.in(0) == 1;
    request.wholeScale = r.in(1) == 1 || r.in(2) == 1;
    request.hAlign = r.in(3);
    request.vAlign = r.in(4);
    for (int i = kBitImageNameAt; i < r.ints && (r.in(i) & 0xFF) != 0; ++i)
        request.name.append(QChar(char16_t(r.in(i) & 0xFF)));
    QPainterPath area;
    area.addRect(rect);
    const QPainterPath m = mapped(area);
    if (!spend(m, 0) || !bitImages_)
        return;
    const BitImage* picture = bitImages_->find(request.name);
    if (!picture)
        return;   // the rectangle stays as it was
    const QRectF place = placeBitImage(m.boundingRect(), *picture, request);
    if (!std::isfinite(place.left()) || !std::isfinite(place.top()) || !(place.width() > 0) || !(place.height() > 0))
        return;
    QRect visible = place.toAlignedRect().intersected(imageRect_.toAlignedRect());
    if (a_.clip)
        visible &= t_.mapRect(a_.clipRect).toAlignedRect();
    const QImage pixels = sampleBitImage(picture->image, place, visible);
    if (pixels.isNull())
        return;
    prepare(QRectF(visible));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->drawImage(visible.topLeft(), pixels);
}

bool Player::record(const Rec& r)
{
    switch (r.opcode) {
    case OpEscape:
        if (r.sub == kEscapeBitImage)
            bitImage(r);
        break;
    case OpPolyline:
        if (r.points >= 2) {
            const QPolygonF pts = points(r);
            QPainterPath p;
            p.addPolygon(pts);
            stroke(p);
        }
        break;
    case OpMarker:
        if (r.points >= 1)
            markers(points(r));
        break;
    case OpText:
        if (r.points >= 1) {
            QString s;
            for (int i = 0; i < r.ints; ++i)
                s.append(QChar(char16_t(r.in(i) & 0xFF)));
            text(r.pt(0), s, 0);
        }
        break;
    case OpFillArea:
        if (r.points >= 2) {
            QPainterPath p;
            p.addPolygon(points(r));
            p.closeSubpath();
            fill(p, true);
        }
        break;
    case OpFillRect:
        if (r.points >= 2) {
            QPainterPath p;
            p.addRect(QRectF(r.pt(0), r.pt(1)).normalized());
            fill(p, false);
        }
        break;
    case OpGdp: gdp(r); break;

    case OpSetColour:
        if (r.ints >= 4 && r.in(0) >= 0 && r.in(0) < 256) {
            auto level = [](int v) { return std::clamp(v, 0, 1000) * 255 / 1000; };
            palette_[size_t(r.in(0))] = QColor(level(r.in(1)), level(r.in(2)), level(r.in(3)));
        }
        break;
    case OpLineType: a_.lineType = r.in(0, 1); break;
    case OpLineUserStyle: a_.userStyle = uint16_t(r.in(0, -1)); break;
    case OpLineWidth:
        if (r.points >= 1)
            a_.lineWidth = std::max(1.0, std::abs(r.pt(0).x()));
        break;
    case OpLineColour: a_.lineColour = r.in(0, 1); break;
    case OpLineEnds:
        a_.lineBegin = r.in(0);
        a_.lineEnd = r.in(1);
        break;
    case OpMarkerType: a_.markerType = r.in(0, 3); break;
    case OpMarkerHeight:
        if (r.points >= 1)
            a_.markerHeight = std::abs(r.pt(0).y());
        break;
    case OpMarkerColour: a_.markerColour = r.in(0, 1); break;
    case OpFillInterior: a_.interior = r.in(0); break;
    case OpFillStyle: a_.fillStyle = r.in(0, 1); break;
    case OpFillColour: a_.fillColour = r.in(0, 1); break;
    case OpPerimeter: a_.perimeter = r.in(0, 1) != 0; break;
    case OpWriteMode: a_.writeMode = std::clamp(r.in(0, Replace), int(Replace), int(ReverseTransparent)); break;
    case OpTextHeight:
        if (r.points >= 1)
            a_.textHeight = std::abs(r.pt(0).y());
        break;
    case OpTextPoint:
        // Points to y units: 1 pt = 0.3528 mm, and a y unit is unitY tenths of a millimetre when
        // the page is known.
        if (r.ints >= 1 && r.in(0) > 0)
            a_.textHeight = h_.unitY != 1 ? r.in(0) * 3.528 / h_.unitY : r.in(0);
        break;
    case OpTextRotation: a_.textRotation = r.in(0); break;
    case OpTextColour: a_.textColour = r.in(0, 1); break;
    case OpTextAlign:
        a_.hAlign = r.in(0);
        a_.vAlign = r.in(1);
        break;
    case OpTextEffects: a_.effects = r.in(0); break;
    case OpClip:
        a_.clip = r.in(0) != 0 && r.points >= 2;
        if (a_.clip)
            a_.clipRect = QRectF(r.pt(0), r.pt(1)).normalized().adjusted(0, 0, 1, 1);
        break;
    default: break;   // escapes (application data, page size, coordinates) and the rest
    }
    return !stop_;
}

// The picture's rectangle in file units and its rendered size.
struct Layout {
    QRectF rect;
    int width = 0, height = 0;
};

bool layout(const FileBytes& f, const Header& h, Layout& out)
{
    Player scan(h);
    walk(f, h, [&scan](const Rec& r) { return scan.record(r); });
    if (scan.drawn() == 0)
        return false;   // nothing to show (a damaged stream with nothing before the damage, too)
    QRectF rect = h.extent;
    if (!h.hasExtent) {
        rect = scan.bounds();
        const double longer = std::max(rect.width(), rect.height());
        const double margin = std::max(longer * 0.02, scan.widestLine());
        rect.adjust(-margin, -margin, margin, margin);
        if (rect.width() <= 0 || rect.height() <= 0)
            return false;
    }
    const double fine = std::min(h.unitX, h.unitY);
    const double w = rect.width() * h.unitX / fine, hgt = rect.height() * h.unitY / fine;
    const double longer = std::max(w, hgt);
    if (!(longer > 0) || !std::isfinite(longer))
        return false;
    const double target = std::clamp(longer, double(kMinLongSide), double(kMaxLongSide));
    out.rect = rect;
    out.width = std::max(1, int(std::lround(w * target / longer)));
    out.height = std::max(1, int(std::lround(hgt * target / longer)));
    return sizeAllowed(out.width, out.height);
}

bool measureGem(const FileBytes& f, ImageInfo& info)
{
    Header h;
    Layout l;
    if (!readHeader(f, h) || !layout(f, h, l))
        return false;
    info.width = l.width;
    info.height = l.height;
    info.bitsPerPixel = 24;
    return true;
}

bool decodeGem(const FileBytes& f, const DecodeRequest& request, Decoded& out)
{
    Header h;
    Layout l;
    if (!readHeader(f, h) || !layout(f, h, l))
        return false;
    int w = l.width, hgt = l.height;
    if (request.cover.isValid() && request.cover.width() > 0 && request.cover.height() > 0) {
        const double scale = std::max(double(request.cover.width()) / w, double(request.cover.height()) / hgt);
        if (scale < 1) {
            w = std::max(1, int(std::ceil(w * scale)));
            hgt = std::max(1, int(std::ceil(hgt * scale)));
        }
    }
    QImage image(w, hgt, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::white);

    const double sx = w / l.rect.width(), sy = hgt / l.rect.height();
    const QTransform toImage = h.yDown ? QTransform(sx, 0, 0, sy, -l.rect.left() * sx, -l.rect.top() * sy)
                                       : QTransform(sx, 0, 0, -sy, -l.rect.left() * sx, l.rect.bottom() * sy);
    Player player(h);
    BitImages bitImages(f.path);
    player.useBitImages(&bitImages);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        player.paintOn(&painter, toImage, QRectF(image.rect()));
        walk(f, h, [&player](const Rec& r) { return player.record(r); });
    }
    if (player.usedRasterOp()) {
        // Exclusive-or also flips the unused alpha byte of RGB32 pixels: set it back.
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    out.image = std::move(image);
    out.info.width = l.width;
    out.info.height = l.height;
    out.info.bitsPerPixel = 24;
    out.info.format = "GEM";
    return true;
}

} // namespace

const Codec kGemCodec = {"GEM", sniffBy<kGemReader>, measureGem, decodeGem};

} // namespace vv
