// Drawing records of the enhanced-metafile player: pens and brushes made for the current
// mapping, the budgets every primitive is counted against, lines, polygons, curves, arcs, text
// and bitmaps.

#include "EmfPlayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>

namespace vv::emf {

// ---------------------------------------------------------------------------------------------
// Drawing

QPen Player::makePen(const PenDef& def, const QTransform& t) const
{
    // A null pen strokes nothing.
    if (def.null)
        return QPen(Qt::NoPen);
    QPen pen(def.color);
    // The pen width in image pixels under the current mapping.
    const double px = def.width * linearScale(t);
    // Zero-width pens, and pens thinner than one image pixel once mapped, become one-pixel
    // cosmetic lines so they still show. For example, width 10 at scale 0.05 is 0.5 px and is
    // drawn 1 px wide.
    if (def.width <= 0 || px < 1.0) {
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        // QPen takes widths below 32768; wider pens are drawn in image pixels (paintPath).
        pen.setWidthF(std::min(def.width, kMaxPenWidth));
        // The end cap is read from bits 8–11 of the flags and the join from bits 12–15. Any
        // unmatched value falls back to round.
        const uint32_t cap = def.flags & 0xF00;
        pen.setCapStyle(cap == kPsEndcapFlat ? Qt::FlatCap : cap == kPsEndcapSquare ? Qt::SquareCap : Qt::RoundCap);
        const uint32_t join = def.flags & 0xF000;
        pen.setJoinStyle(join == kPsJoinMiter ? Qt::MiterJoin : join == kPsJoinBevel ? Qt::BevelJoin : Qt::RoundJoin);
    }
    switch (def.style) {
    case kPsDash: pen.setStyle(Qt::DashLine); break;
    // The alternate style is drawn dotted.
    case kPsDot: case kPsAlternate: pen.setStyle(Qt::DotLine); break;
    case kPsDashDot: pen.setStyle(Qt::DashDotLine); break;
    case kPsDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case kPsUserStyle: {
        QList<qreal> pattern;
        // Qt's dash lengths are in pen widths, so each logical length is divided by the pen width,
        // or taken as pixels for a cosmetic pen. Each length is at least 0.25. For example, width
        // 4 with dashes 8, 4 gives 2, 1.
        const double unit = pen.isCosmetic() ? 1.0 : def.width;
        for (qreal d : def.dashes)
            pattern.append(std::max(0.25, d / unit));
        if (pattern.size() % 2)
            pattern += pattern;   // an odd list repeats with dashes and gaps swapped
        if (!pattern.isEmpty())
            pen.setDashPattern(pattern);
        break;
    }
    default: break;
    }
    return pen;
}

QBrush Player::makeBrush(const BrushDef& def, const QTransform& t) const
{
    QBrush brush;
    // Null and solid brushes return at once, since they need no pattern transform.
    switch (def.kind) {
    case BrushDef::Null: return QBrush(Qt::NoBrush);
    case BrushDef::Solid: return QBrush(def.color);
    case BrushDef::Hatched: {
        // Hatch numbers 0 to 5 map in order to horizontal, vertical, forward diagonal, backward
        // diagonal, cross and diagonal cross.
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        brush = QBrush(def.color, hatches[def.hatch]);
        break;
    }
    case BrushDef::Pattern: brush = QBrush(def.pattern); break;
    }
    // Hatches and patterns are laid in device pixels, whatever the mapping.
    bool invertible = false;
    // The inverse of the mapping's linear part cancels the painter's scaling and rotation on the
    // pattern. When it cannot be inverted, the pattern follows the mapping.
    const QTransform inv = linearPart(t).inverted(&invertible);
    if (invertible)
        brush.setTransform(inv);
    return brush;
}

// Counts a primitive (mapped to image pixels) against the budgets; false when one ran out, and
// playing stops there.
bool Player::spend(const QPainterPath& mapped, double penPx, bool fill)
{
    // Each primitive adds its element count plus one to points_. Passing either the points or the
    // primitives limit sets stop_, which ends playing for the rest of the picture.
    const int n = mapped.elementCount();
    points_ += n + 1;
    if (points_ > kMaxPoints || ++primitives_ > kMaxPrimitives) {
        stop_ = true;
        return false;
    }
    // The caller passes half the pen width plus one, so the box covers the stroke.
    const QRectF box = mapped.controlPointRect().adjusted(-penPx, -penPx, penPx, penPx);
    // What the rasteriser walks through: the picture, and with anti-aliasing what lies near it.
    const double w = imageRect_.width(), h = imageRect_.height();
    // Work is limited to the picture when reachesFar holds. Otherwise it is limited to the picture
    // grown by its own size on each side. For example, a 50×20 box inside a 100×100 picture costs
    // 1000.
    const QRectF worked = box.intersected(reachesFar(box) ? imageRect_ : imageRect_.adjusted(-w, -h, w, h));
    double cost = worked.isEmpty() ? 1.0 : std::max(1.0, worked.width()) * std::max(1.0, worked.height());
    // The rasteriser also visits every edge on every row it crosses: many tall edges in one
    // small shape cost far more than its area.
    double length = 0, rows = 0;
    // Sums segment lengths and the rows each segment spans, capped at the picture height. Curve
    // control points count as segment ends. A move-to starts a new figure and adds nothing.
    for (int i = 1; i < n; ++i) {
        const QPainterPath::Element a = mapped.elementAt(i - 1), b = mapped.elementAt(i);
        if (b.isMoveTo())
            continue;
        length += std::hypot(b.x - a.x, b.y - a.y);
        rows += std::min(std::abs(b.y - a.y), h);
    }
    if (!fill)
        cost = std::min(cost, (length + 1) * std::max(1.0, penPx));   // a stroke: its length times its width
    // area_ accumulates over the whole picture, so many cheap primitives can use up the budget
    // together.
    area_ += cost + kEdgeRowCost * rows;
    if (area_ > areaBudget_) {
        stop_ = true;
        return false;
    }
    return true;
}

void Player::applyClip()
{
    // The clip region is in image pixels, so the transform is cleared first. The clip itself is
    // re-applied only after clipDirty_ is set, for example by text().
    painter_.resetTransform();
    if (clipDirty_) {
        if (dc_.clipped)
            painter_.setClipRegion(dc_.clip);
        else
            painter_.setClipping(false);
        clipDirty_ = false;
    }
}

// A figure of a drawing record: added to the path under construction, or drawn.
void Player::shape(const QPainterPath& p, bool fill, bool stroke)
{
    // Between the path begin and end records, figures collect in path_ instead of being drawn.
    if (inPath_) {
        path_.addPath(p);
        return;
    }
    paintPath(p, fill, stroke);
}

void Player::paintPath(QPainterPath p, bool fill, bool stroke)
{
    QTransform t;
    // Without a usable mapping nothing is drawn.
    if (!currentTransform(t))
        return;
    QPen pen = stroke ? makePen(dc_.pen, t) : QPen(Qt::NoPen);
    const QBrush brush = fill ? makeBrush(dc_.brush, t) : QBrush(Qt::NoBrush);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    // Fill rule from the polygon fill mode: winding or alternate.
    p.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
    QPainterPath mapped = t.map(p);
    // Pen width in image pixels: 0 with no pen, 1 for a cosmetic pen.
    const double penPx = pen.style() == Qt::NoPen ? 0 : pen.isCosmetic() ? 1.0 : pen.widthF() * linearScale(t);
    // The budget is charged before the visibility test, so figures that fall off the picture still
    // use it up.
    if (!spend(mapped, penPx / 2 + 1, brush.style() != Qt::NoBrush))
        return;
    const QRectF box = mapped.controlPointRect();
    const double pad = penPx / 2 + 2;
    // The pad is half the pen width plus 2 px of anti-aliasing margin.
    if (!box.adjusted(-pad, -pad, pad, pad).intersects(imageRect_))
        return;   // nothing of it is on the picture
    const double reach = kCoordLimit;
    // The far route is taken when any point lies beyond kCoordLimit in image pixels, or when the
    // pen width reached the QPen cap.
    const bool far = box.left() < -reach || box.top() < -reach || box.right() > reach || box.bottom() > reach ||
                     (!pen.isCosmetic() && pen.style() != Qt::NoPen && dc_.pen.width >= kMaxPenWidth);
    // Dashing a line that runs far beyond the picture would lay out every dash.
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen &&
        (box.width() + box.height()) > 16.0 * (imageRect_.width() + imageRect_.height()))
        pen.setStyle(Qt::SolidLine);

    applyClip();
    // Anti-aliasing is turned off when the padded box reaches far.
    painter_.setRenderHint(QPainter::Antialiasing, !reachesFar(box.adjusted(-pad, -pad, pad, pad)));
    // An opaque background mode fills the gaps of dashed lines and hatches with the background
    // colour.
    if (dc_.bkMode == Opaque) {
        painter_.setBackgroundMode(Qt::OpaqueMode);
        painter_.setBackground(dc_.bkColor);
    } else {
        painter_.setBackgroundMode(Qt::TransparentMode);
    }
    if (far) {
        // Clamp in image space and draw without the transform (the pen's width is scaled here):
        // for coordinates the rasteriser cannot take, and for pens too wide for QPen.
        for (int i = 0; i < mapped.elementCount(); ++i) {
            const QPainterPath::Element e = mapped.elementAt(i);
            // Each coordinate is clamped on its own to ±kCoordLimit image pixels.
            mapped.setElementPositionAt(i, std::clamp(e.x, -reach, reach), std::clamp(e.y, -reach, reach));
        }
        if (!pen.isCosmetic() && pen.style() != Qt::NoPen)
            pen.setWidthF(std::min(penPx, kMaxPenWidth));
        QBrush b = brush;
        // The painter transform is identity here, so the brush's compensating transform is dropped
        // too.
        b.setTransform(QTransform());
        painter_.setPen(pen);
        painter_.setBrush(b);
        painter_.drawPath(mapped);
    } else {
        // The painter carries the mapping, so pen, brush and path stay in logical units.
        painter_.setTransform(t);
        painter_.setPen(pen);
        painter_.setBrush(brush);
        painter_.drawPath(p);
    }
    drew_ = true;
}

bool readPoints(const Record& r, uint64_t at, uint64_t count, bool is16, QPolygonF& out)
{
    // A 16-bit point is two i16 (4 bytes) and a 32-bit point is two i32 (8 bytes). Comparing count
    // with size / each first keeps count * each from overflowing.
    const uint64_t each = is16 ? 4 : 8;
    if (count > r.size / each || !r.has(at, count * each))
        return false;
    out.resize(qsizetype(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t o = at + i * each;
        out[qsizetype(i)] = is16 ? QPointF(r.i16(o), r.i16(o + 2)) : QPointF(r.i32(o), r.i32(o + 4));
    }
    return true;
}

void Player::poly(const Record& r, bool is16)
{
    QPolygonF pts;
    // The point count is at offset 24 and the points start at 28. An empty list draws nothing.
    if (r.size < 28 || !readPoints(r, 28, r.u32(24), is16, pts) || pts.isEmpty())
        return;
    // Turns a 16-bit record type into its 32-bit counterpart by the constant distance between
    // PolyBezier16 and PolyBezier.
    const uint32_t base = is16 ? r.type - (PolyBezier16 - PolyBezier) : r.type;
    const bool bezier = base == PolyBezier || base == PolyBezierTo;
    // The To records start at the current position and use every point. The others start at their
    // first point.
    const bool continues = base == PolyBezierTo || base == PolylineTo;

    QPainterPath figure;
    qsizetype i = 0;
    if (continues) {
        figure.moveTo(dc_.pos);
    } else {
        figure.moveTo(pts[0]);
        i = 1;
    }
    if (bezier) {
        // Each curve takes three points, and one or two left over are dropped. For example, 8
        // points in PolyBezier give a start point, two curves and one unused point.
        for (; i + 2 < pts.size(); i += 3)
            figure.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i)
            figure.lineTo(pts[i]);
    }
    if (continues) {
        // A To record leaves the current position at the figure's end.
        dc_.pos = figure.currentPosition();
        if (inPath_) {
            // Continue the open figure of the path rather than starting a new one.
            if (path_.elementCount() == 0 || path_.currentPosition() != figure.elementAt(0))
                path_.moveTo(figure.elementAt(0));
            path_.connectPath(figure);
            return;
        }
        // Continuing figures are only stroked, never filled.
        paintPath(figure, false, true);
        return;
    }
    // Polygons are closed and filled. Polylines and Béziers are only stroked.
    if (base == Polygon) {
        figure.closeSubpath();
        shape(figure, true, true);
    } else {
        shape(figure, false, true);
    }
}

void Player::polyPoly(const Record& r, bool is16)
{
    // The figure count is at 24, the total point count at 28, the per-figure counts from 32, and
    // the points after them.
    if (r.size < 32)
        return;
    const uint32_t polys = r.u32(24);
    const uint32_t total = r.u32(28);
    // Comparing with size / 4 keeps polys * 4 from overflowing before the range test.
    if (polys == 0 || polys > r.size / 4 || !r.has(32, uint64_t(polys) * 4))
        return;
    QPolygonF pts;
    if (!readPoints(r, 32 + uint64_t(polys) * 4, total, is16, pts))
        return;
    const bool polygon = r.type == PolyPolygon || r.type == PolyPolygon16;
    QPainterPath figure;
    uint64_t at = 0;
    for (uint32_t k = 0; k < polys; ++k) {
        const uint32_t n = r.u32(32 + 4 * uint64_t(k));
        // A figure claiming more points than remain drops the whole record, since return comes
        // before shape().
        if (n > total - at)
            return;
        if (n > 0) {
            figure.moveTo(pts[qsizetype(at)]);
            for (uint32_t j = 1; j < n; ++j)
                figure.lineTo(pts[qsizetype(at + j)]);
            if (polygon)
                figure.closeSubpath();
        }
        at += n;
    }
    // All figures form one path, so the fill rule acts across them and inner figures can make
    // holes.
    shape(figure, polygon, true);
}

void Player::polyDraw(const Record& r, bool is16)
{
    if (r.size < 28)
        return;
    const uint32_t count = r.u32(24);
    QPolygonF pts;
    if (!readPoints(r, 28, count, is16, pts))
        return;
    // One type byte per point follows the points.
    const uint64_t typesAt = 28 + uint64_t(count) * (is16 ? 4 : 8);
    if (!r.has(typesAt, count))
        return;
    QPainterPath figure;
    figure.moveTo(dc_.pos);
    // Point types: 6 move, 2 line, 4 Bezier (three points); bit 0 closes the figure after it.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = r.data[typesAt + i];
        switch (type & ~1) {
        case 6: figure.moveTo(pts[i]); break;
        case 2: figure.lineTo(pts[i]); break;
        case 4:
            // A Bézier needs this point and the next two. Its close bit is read from the third.
            // With fewer than three points left, the point is skipped.
            if (i + 2 < count) {
                figure.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                i += 2;
                type = r.data[typesAt + i];
            }
            break;
        default: break;
        }
        if (type & 1)
            figure.closeSubpath();
    }
    dc_.pos = figure.currentPosition();
    shape(figure, false, true);
}

// Start and sweep angles (Qt's convention) of an arc of the box's ellipse from the ray through
// start to the ray through end, in the drawing direction. The direction is as seen on the
// picture, so a mapping that mirrors the page turns it over in logical space.
bool Player::arcAngles(const QRectF& box, QPointF start, QPointF end, double& startDeg, double& sweepDeg) const
{
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx <= 0 || ry <= 0)
        return false;
    const QPointF c = box.center();
    // Angles are taken on the ellipse scaled to a unit circle, with y negated because Qt counts
    // angles counter-clockwise on a y-down picture. A start point at the box's right edge gives
    // 0°, and one at the top gives 90°.
    const double a0 = std::atan2(-(start.y() - c.y()) / ry, (start.x() - c.x()) / rx) * 180 / M_PI;
    const double a1 = std::atan2(-(end.y() - c.y()) / ry, (end.x() - c.x()) / rx) * 180 / M_PI;
    QTransform t;
    currentTransform(t);
    // A negative determinant means the mapping mirrors.
    const bool mirrored = (t.m11() * t.m22() - t.m12() * t.m21()) < 0;
    const bool positive = (!dc_.clockwise) != mirrored;
    // The sweep lies in [0, 360) drawing counter-clockwise and in (−360, 0] drawing clockwise.
    // Adding 720 keeps fmod's argument positive. For example, a0 10 and a1 350 give 340
    // counter-clockwise and −20 clockwise.
    double sweep = positive ? std::fmod(a1 - a0 + 720, 360) : -std::fmod(a0 - a1 + 720, 360);
    // Equal start and end rays give the full ellipse.
    if (std::abs(sweep) < 1e-9)
        sweep = positive ? 360 : -360;
    startDeg = a0;
    sweepDeg = sweep;
    return true;
}

void Player::arcFamily(const Record& r)
{
    if (r.size < 40)
        return;
    // The bounding box comes from the corners at 8..20, normalised, and the radial points from
    // 24..36.
    const QRectF box = QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))).normalized();
    const QPointF start(r.i32(24), r.i32(28)), end(r.i32(32), r.i32(36));
    double a0 = 0, sweep = 0;
    if (!arcAngles(box, start, end, a0, sweep))
        return;
    QPainterPath figure;
    switch (r.type) {
    case Arc:
        figure.arcMoveTo(box, a0);
        figure.arcTo(box, a0, sweep);
        shape(figure, false, true);
        break;
    case ArcTo: {
        // This path only finds where the arc starts, so ArcTo can draw a line to it from the
        // current position.
        QPainterPath arc;
        arc.arcMoveTo(box, a0);
        figure.moveTo(dc_.pos);
        figure.lineTo(arc.currentPosition());
        figure.arcTo(box, a0, sweep);
        dc_.pos = figure.currentPosition();
        if (inPath_) {
            if (path_.elementCount() == 0 || path_.currentPosition() != figure.elementAt(0))
                path_.moveTo(figure.elementAt(0));
            path_.connectPath(figure);
        } else {
            paintPath(figure, false, true);
        }
        break;
    }
    case Chord:
        figure.arcMoveTo(box, a0);
        figure.arcTo(box, a0, sweep);
        figure.closeSubpath();
        shape(figure, true, true);
        break;
    case Pie:
        figure.moveTo(box.center());
        figure.arcTo(box, a0, sweep);
        figure.closeSubpath();
        shape(figure, true, true);
        break;
    default: break;
    }
}

void Player::angleArc(const Record& r)
{
    if (r.size < 28)
        return;
    const QPointF c(r.i32(8), r.i32(12));
    // The radius is unsigned and capped at 1e9. The start is reduced below one turn and the sweep
    // clamped to ±360. Angles are negated under a mirroring mapping so the direction holds on the
    // picture.
    const double radius = r.u32(16);
    const double start = r.f32(20), sweep = r.f32(24);
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e9)
        return;
    QTransform t;
    currentTransform(t);
    const double sign = (t.m11() * t.m22() - t.m12() * t.m21()) < 0 ? -1 : 1;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, sign * std::fmod(start, 360));
    QPainterPath figure;
    figure.moveTo(dc_.pos);
    figure.lineTo(arc.currentPosition());
    figure.arcTo(box, sign * std::fmod(start, 360), sign * std::clamp(sweep, -360.0, 360.0));
    dc_.pos = figure.currentPosition();
    shape(figure, false, true);
}

void Player::fillDeviceRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode)
{
    QTransform t;
    // Nothing is filled inside a path or without a usable mapping.
    if (inPath_ || !currentTransform(t))
        return;
    QPainterPath rect;
    rect.addRect(logical);
    QPainterPath mapped = t.map(rect);
    if (!spend(mapped, 1, true) || !mapped.controlPointRect().intersects(imageRect_))
        return;
    // The rectangle is clamped in image pixels and filled with no painter transform, since
    // applyClip resets it.
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        mapped.setElementPositionAt(i, std::clamp(e.x, -kCoordLimit, kCoordLimit), std::clamp(e.y, -kCoordLimit, kCoordLimit));
    }
    applyClip();
    painter_.setRenderHint(QPainter::Antialiasing, !reachesFar(mapped.controlPointRect()));
    painter_.setCompositionMode(mode);
    // rasterOp_ stays set once any mode other than plain source-over is used.
    rasterOp_ = rasterOp_ || mode != QPainter::CompositionMode_SourceOver;
    painter_.fillPath(mapped, brush);
    // Later drawing expects plain source-over again.
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drew_ = true;
}

void Player::text(const Record& r, bool wide)
{
    // The reference point is at 36, the character count at 44, the string offset at 48 and the
    // options at 52. The rectangle at 56..68 is present unless the no-rectangle option is set. The
    // offset of the spacing array follows, at 72 or at 56.
    if (r.size < 60)
        return;
    const QPointF reference(r.i32(36), r.i32(40));
    const uint32_t chars = r.u32(44);
    const uint32_t offString = r.u32(48);
    const uint32_t options = r.u32(52);
    const bool hasRect = !(options & kEtoNoRect);
    if (hasRect && r.size < 76)
        return;
    const QRectF rect = hasRect ? QRectF(QPointF(r.i32(56), r.i32(60)), QPointF(r.i32(64), r.i32(68))).normalized()
                                : QRectF();
    const uint32_t offDx = r.u32(hasRect ? 72 : 56);
    if (inPath_)
        return;   // text outlines in paths are not kept

    QTransform t;
    if (!currentTransform(t))
        return;
    // The opaque rectangle is filled even when the text itself is not drawn afterwards.
    if ((options & kEtoOpaque) && hasRect && !rect.isEmpty())
        fillDeviceRect(rect, QBrush(dc_.bkColor), QPainter::CompositionMode_SourceOver);
    if (chars == 0 || chars > kMaxTextChars || stop_ || !fonts_.available() || !fonts_.allowText(chars))
        return;
    const uint64_t charBytes = wide ? 2 : 1;
    if (!r.has(offString, uint64_t(chars) * charBytes))
        return;
    QString s;
    if (wide) {
        s.resize(qsizetype(chars));
        for (uint32_t i = 0; i < chars; ++i)
            s[qsizetype(i)] = QChar(char16_t(r.u16(offString + 2 * uint64_t(i))));
    } else {
        // Single-byte strings are read as Latin-1.
        s = QString::fromLatin1(reinterpret_cast<const char*>(r.data + offString), qsizetype(chars));
    }
    // With the pdy option, each spacing entry is an x, y pair of 8 bytes. Only x is used.
    const uint64_t dxEach = (options & kEtoPdy) ? 8 : 4;
    const bool haveDx = offDx != 0 && r.has(offDx, uint64_t(chars) * dxEach);

    const QTransform linear = linearPart(t);
    const QPointF ux = linear.map(QPointF(1, 0)), uy = linear.map(QPointF(0, 1));
    // sx and sy are the image-pixel lengths of one logical unit along each axis.
    const double sx = std::hypot(ux.x(), ux.y()), sy = std::hypot(uy.x(), uy.y());
    if (sx <= 0 || sy <= 0)
        return;
    double emPx;
    // A negative height is the em size, a positive one is the cell height of which 0.8 is taken,
    // and zero means 12 device units. For example, −20 with sy 0.5 gives 10 px.
    if (dc_.font.height < 0)
        emPx = -double(dc_.font.height) * sy;
    else if (dc_.font.height > 0)
        emPx = dc_.font.height * 0.8 * sy;   // a cell height holds the internal leading too
    else
        emPx = 12 * linearScale(devToImage_);
    // Written this way to reject NaN as well as sizes under half a pixel.
    if (!(emPx >= 0.5))
        return;
    emPx = std::min(emPx, 4.0 * std::max(imageRect_.width(), imageRect_.height()));

    // Laid out in the font's own size and scaled to the picture (MetafileText.h).
    const QFont font = fonts_.font(dc_.font.face, std::clamp(dc_.font.weight <= 0 ? 400 : dc_.font.weight, 1, 1000),
                                   dc_.font.italic, dc_.font.underline, dc_.font.strikeOut, s);
    // The font is laid out at kBasePixels, so scale turns font units into image pixels.
    const double scale = emPx / MetafileFonts::kBasePixels;
    const QFontMetricsF fm(font);

    std::vector<double> advances;
    double width = 0;
    if (haveDx) {
        advances.resize(chars);
        for (uint32_t i = 0; i < chars; ++i) {
            // Logical spacing becomes image pixels through sx, then font units by dividing by
            // scale.
            advances[i] = r.i32(offDx + i * dxEach) * sx / scale;
            width += advances[i];
        }
    } else {
        width = fm.horizontalAdvance(s);
    }
    double x0 = 0;
    const uint32_t h = dc_.textAlign & kTaHMask;
    if (h == kTaCenter)
        x0 = -width / 2;
    else if (h == kTaRight)
        x0 = -width;
    // Default top alignment puts the baseline one ascent below the reference. Baseline alignment
    // uses 0, and bottom alignment puts the baseline one descent above.
    double base = fm.ascent();
    const uint32_t v = dc_.textAlign & kTaVMask;
    if (v == kTaBaseline)
        base = 0;
    else if (v == kTaBottom)
        base = -fm.descent();

    // With the update option, text starts at the current position and the reference point is
    // ignored.
    const QPointF origin = t.map((dc_.textAlign & kTaUpdateCp) ? dc_.pos : reference);
    // The angle follows the logical x axis on the picture. Escapement is in tenths of a degree
    // counter-clockwise, which is negative for a y-down rotation.
    const double angle = std::atan2(ux.y(), ux.x()) * 180 / M_PI - dc_.font.escapement / 10.0;
    QTransform place;
    place.translate(origin.x(), origin.y());
    place.rotate(angle);
    place.scale(scale, scale);

    // The cell is at least one unit wide and is charged against the budget in image pixels.
    const QRectF cell(x0, base - fm.ascent(), std::max(width, 1.0), fm.ascent() + fm.descent());
    QPainterPath box;
    box.addRect(cell);
    if (!spend(place.map(box), 1, true))
        return;
    applyClip();
    // The clipped option limits drawing to the logical rectangle within any existing clip.
    // clipDirty_ makes the next applyClip restore the context's own clip.
    if ((options & kEtoClipped) && hasRect) {
        painter_.setTransform(t);
        painter_.setClipRect(rect, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        clipDirty_ = true;
    }
    painter_.setRenderHint(QPainter::Antialiasing, !reachesFar(place.mapRect(cell)));
    painter_.setTransform(place);
    if (dc_.bkMode == Opaque)
        painter_.fillRect(cell, dc_.bkColor);
    painter_.setFont(font);
    painter_.setPen(dc_.textColor);
    // With spacing given, each character is drawn at its own advance rather than the font's.
    if (haveDx) {
        double x = x0;
        for (uint32_t i = 0; i < chars; ++i) {
            painter_.drawText(QPointF(x, base), QString(s[qsizetype(i)]));
            x += advances[i];
        }
    } else {
        painter_.drawText(QPointF(x0, base), s);
    }
    if (dc_.textAlign & kTaUpdateCp) {
        bool invertible = false;
        const QTransform back = t.inverted(&invertible);
        // The current position moves to the end of the text, mapped back to logical units.
        if (invertible)
            dc_.pos = back.map(place.map(QPointF(x0 + width, 0)));
    }
    drew_ = true;
}

// BITBLT, STRETCHBLT and STRETCHDIBITS: a bitmap stretched onto a logical rectangle, or (blits
// without a bitmap) the rectangle filled by the raster operation alone.
void Player::blit(const Record& r)
{
    int64_t xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc;
    uint32_t rop, usage, offBmi, cbBmi, offBits, cbBits;
    bool fromBottom = false;
    if (r.type == StretchDiBits) {
        if (r.size < 80)
            return;
        xDest = r.i32(24); yDest = r.i32(28);
        xSrc = r.i32(32); ySrc = r.i32(36); cxSrc = r.i32(40); cySrc = r.i32(44);
        offBmi = r.u32(48); cbBmi = r.u32(52); offBits = r.u32(56); cbBits = r.u32(60);
        usage = r.u32(64); rop = r.u32(68);
        cxDest = r.i32(72); cyDest = r.i32(76);
        fromBottom = true;
    } else {
        // BitBlt records are 100 bytes. StretchBlt records are 108, with the source size at 100
        // and 104. BitBlt takes the destination size as the source size.
        const uint32_t need = r.type == StretchBlt ? 108 : 100;
        if (r.size < need)
            return;
        xDest = r.i32(24); yDest = r.i32(28); cxDest = r.i32(32); cyDest = r.i32(36);
        rop = r.u32(40);
        xSrc = r.i32(44); ySrc = r.i32(48);
        usage = r.u32(80); offBmi = r.u32(84); cbBmi = r.u32(88); offBits = r.u32(92); cbBits = r.u32(96);
        cxSrc = r.type == StretchBlt ? r.i32(100) : cxDest;
        cySrc = r.type == StretchBlt ? r.i32(104) : cyDest;
    }
    if (inPath_ || cxDest == 0 || cyDest == 0)
        return;
    const QRectF dest{double(xDest), double(yDest), double(cxDest), double(cyDest)};
    // Without a bitmap, only the four raster operations listed are drawn, and others leave the
    // picture as it was. Inverting the destination is an XOR with white.
    if (cbBmi == 0 || (r.type != StretchDiBits && offBmi == 0)) {
        if (rop == kPatCopy)
            fillDeviceRect(dest.normalized(), makeBrush(dc_.brush, QTransform()), QPainter::CompositionMode_SourceOver);
        else if (rop == kBlackness)
            fillDeviceRect(dest.normalized(), QBrush(Qt::black), QPainter::CompositionMode_SourceOver);
        else if (rop == kWhiteness)
            fillDeviceRect(dest.normalized(), QBrush(Qt::white), QPainter::CompositionMode_SourceOver);
        else if (rop == kDstInvert)
            fillDeviceRect(dest.normalized(), QBrush(Qt::white), QPainter::RasterOp_SourceXorDestination);
        return;
    }
    if (cxSrc == 0 || cySrc == 0)
        return;
    const QImage bitmap = dibToImage(r, offBmi, cbBmi, offBits, cbBits, usage == 1);
    if (bitmap.isNull())
        return;
    // A bottom-up bitmap counts StretchDIBits' source rows from its last row.
    const bool bottomUp = fromBottom && (r.u32(offBmi) == 12 || r.i32(uint64_t(offBmi) + 8) > 0);
    // For example, a bitmap 100 rows high with ySrc 10 and cySrc 20 starts at row 70.
    const double srcTop = bottomUp ? double(bitmap.height()) - double(ySrc) - double(cySrc) : double(ySrc);
    const QRectF src(double(xSrc), srcTop, double(cxSrc), double(cySrc));
    // The source rectangle is widened to whole pixels and cut to the bitmap. If none of it lies
    // inside, nothing is drawn.
    const QRect visibleSrc = src.normalized().toAlignedRect().intersected(bitmap.rect());
    if (visibleSrc.isEmpty())
        return;

    QTransform t;
    if (!currentTransform(t))
        return;
    const double kx = double(cxDest) / double(cxSrc), ky = double(cyDest) / double(cySrc);
    // place maps source pixels to logical units, then through the mapping to image pixels. For
    // example, 10 source columns onto cxDest 20 gives kx 2.
    const QTransform place = QTransform(kx, 0, 0, ky, double(xDest) - src.left() * kx, double(yDest) - src.top() * ky) * t;
    if (!finiteTransform(place))
        return;
    QPainterPath outline;
    outline.addRect(QRectF(visibleSrc));
    const QPainterPath mapped = place.map(outline);
    if (!spend(mapped, 1, true))
        return;
    const QRectF box = mapped.controlPointRect();
    // A bitmap reaching beyond the coordinate limit is skipped whole, not clamped.
    if (box.left() < -kCoordLimit || box.top() < -kCoordLimit || box.right() > kCoordLimit || box.bottom() > kCoordLimit)
        return;

    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case kSrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case kSrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    case kSrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case kNotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
    default: break;   // SRCCOPY and the rest: the bitmap as it is
    }
    applyClip();
    painter_.setTransform(place);
    painter_.setCompositionMode(mode);
    // Enlarged bitmaps keep hard pixel edges, as on the device they were made for; reduced
    // ones are smoothed.
    const bool enlarged = std::abs(place.m11()) + std::abs(place.m21()) >= 1 && std::abs(place.m12()) + std::abs(place.m22()) >= 1;
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, !enlarged);
    rasterOp_ = rasterOp_ || mode != QPainter::CompositionMode_SourceOver;
    // Only the visible part of the bitmap is drawn.
    painter_.drawImage(QPointF(visibleSrc.topLeft()), bitmap, visibleSrc);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drew_ = true;
}

} // namespace vv::emf
