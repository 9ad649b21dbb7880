// Plays enhanced-metafile records with QPainter.
//
// Coordinates go logical -> (world transform) -> page -> (mapping mode, window and viewport)
// -> reference-device pixels -> (frame scaling) -> our image. The clip is kept as a region in
// image pixels, so every clip record is turned into image pixels when it is played.
//
// A hostile file is bounded by: the object table (the header's handle count), the save stack
// depth, the record count, the points drawn, and an area budget (a multiple of the picture's
// pixels) that stops playing once the drawing has covered the picture that many times over.

#include "EmfPlayer.h"

#include <algorithm>

namespace vv::emf {

namespace {

} // namespace

// Each pass keeps the part of the polygon on one side of one edge of the widened rectangle, in the
// order left, right, top, bottom. Kept points are copied, and a new point is added wherever an
// edge crosses the border. For example, with the picture starting at x = 0 the left border is -1,
// so the edge from (-50,10) to (50,10) gives t = 49/100 and the new point (-1,10).
QRegion regionFromPolygon(const QPolygonF& polygon, Qt::FillRule rule, const QRectF& picture)
{
    // Sutherland-Hodgman against each side of the picture (one pixel wider): points inside keep
    // their winding numbers, so either fill rule gives the same region there.
    const QRectF r = picture.adjusted(-1, -1, 1, 1);
    // The loop stops early once a pass leaves nothing, which happens when the polygon lies wholly
    // outside one side. The result is then an empty region.
    QPolygonF out = polygon;
    for (int side = 0; side < 4 && !out.isEmpty(); ++side) {
        // These lambdas are rebuilt on each pass so that they test and cut against the current
        // side only.
        auto inside = [&](const QPointF& p) {
            switch (side) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        // This is called only when exactly one endpoint is inside. The two coordinates it divides
        // by therefore differ, and t lies in [0,1].
        auto crossing = [&](const QPointF& a, const QPointF& b) {
            const double t = side == 0 ? (r.left() - a.x()) / (b.x() - a.x())
                           : side == 1 ? (r.right() - a.x()) / (b.x() - a.x())
                           : side == 2 ? (r.top() - a.y()) / (b.y() - a.y())
                                       : (r.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        // A copy is kept because out is rebuilt from scratch during this pass.
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF& cur = in[i];
            // For i = 0 the previous vertex wraps round to the last one, so the closing edge is
            // also clipped.
            const QPointF& prev = in[(i + in.size() - 1) % in.size()];
            const bool curIn = inside(cur), prevIn = inside(prev);
            // There are four cases. In to in keeps the current point, out to in adds the crossing
            // and then the point, in to out adds only the crossing, and out to out adds nothing.
            if (curIn) {
                if (!prevIn)
                    out.append(crossing(prev, cur));
                out.append(cur);
            } else if (prevIn) {
                out.append(crossing(prev, cur));
            }
        }
    }
    // toPolygon rounds the vertices to whole pixels before the region is built.
    return QRegion(out.toPolygon(), rule);
}

// devToImage_ maps reference-device pixels inside the frame onto the image. For a frame from x =
// 20 to x = 220 and an image 100 pixels wide, sx is 0.5 and the x offset is -10, so device x 20
// lands on image x 0.
Player::Player(const FileBytes& file, const Picture& picture, QImage& image)
    : file_(file), picture_(picture), image_(image)
{
    const double sx = image.width() / picture.frame.width();
    const double sy = image.height() / picture.frame.height();
    devToImage_ = QTransform(sx, 0, 0, sy, -picture.frame.left() * sx, -picture.frame.top() * sy);
    // full_ stands in for "no clip" and bounds every clip that is combined later.
    full_ = QRegion(image.rect());
    imageRect_ = QRectF(image.rect());
    // For a 1000 by 1000 image the factor gives 64e6. That is below the floor of about 67.1e6, so
    // the floor is used.
    areaBudget_ = std::max(kAreaBudgetFloor, kAreaBudgetFactor * image.width() * double(image.height()));
    // storeObject rejects handles at or above this count, which caps the object table.
    handleLimit_ = picture.handles;
}

bool Player::play()
{
    // If the painter cannot start on the image, play returns false with nothing drawn.
    if (!painter_.begin(&image_))
        return false;
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const uint8_t* data = file_.data;
    const std::size_t size = file_.size;
    // Records start straight after the header, whose size the Picture carries.
    std::size_t offset = picture_.headerSize;
    uint64_t count = 0;
    bool complete = false;
    // Testing offset <= size first keeps size - offset from wrapping. At least 8 bytes are needed
    // to read a record's type and size.
    while (!stop_ && offset <= size && size - offset >= 8) {
        Record r;
        r.data = data + offset;
        // Both the type and the size are 32-bit little-endian values, assembled byte by byte.
        r.type = uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
                 uint32_t(data[offset + 3]) << 24;
        r.size = uint32_t(data[offset + 4]) | uint32_t(data[offset + 5]) << 8 | uint32_t(data[offset + 6]) << 16 |
                 uint32_t(data[offset + 7]) << 24;
        // A size below 8 would fail to move the offset past the record header. A size past the end
        // of the data would read outside it.
        if (r.size < 8 || r.size > size - offset)
            break;   // a damaged size: keep what was played so far
        if (r.type == Eof) {
            complete = true;
            break;
        }
        // Only played records count here, so the end record never counts towards the limit.
        if (++count > kMaxRecords)
            break;
        record(r);
        // Every accepted size is at least 8, so the loop always moves forward.
        offset += r.size;
    }
    // This also covers the case where the last record ends exactly at the end of the data.
    if (offset == size)
        complete = true;   // no end record, but nothing is missing either
    painter_.end();
    // rasterOp_ is set only when drawing used one of those modes. Otherwise the alpha pass is
    // skipped.
    if (rasterOp_) {
        // Inverting and exclusive-or also flip the unused alpha byte of RGB32 pixels: set it back.
        for (int y = 0; y < image_.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < image_.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    // Playing fails only when the file ended early and nothing was drawn. A run cut short by a
    // limit still returns the image as far as it got.
    return complete || drew_ || stop_;
}

// ---------------------------------------------------------------------------------------------
// Mapping

QTransform Player::pageTransform() const
{
    // Text mode and any unknown mode keep a scale of 1, so logical units are then device pixels.
    double sx = 1, sy = 1;
    const double pxmmX = picture_.pxPerMm.width();
    const double pxmmY = picture_.pxPerMm.height();
    switch (dc_.mapMode) {
    // The fixed modes turn their unit into millimetres and then into device pixels. Y is negated
    // because these modes count upward. For example, 0.1 mm at 4 pixels per mm gives sx 0.4 and sy
    // -0.4.
    case MmLoMetric: sx = 0.1 * pxmmX; sy = -0.1 * pxmmY; break;
    case MmHiMetric: sx = 0.01 * pxmmX; sy = -0.01 * pxmmY; break;
    case MmLoEnglish: sx = 0.254 * pxmmX; sy = -0.254 * pxmmY; break;
    case MmHiEnglish: sx = 0.0254 * pxmmX; sy = -0.0254 * pxmmY; break;
    // A twip is 1/1440 inch, and 25.4/1440 turns it into millimetres.
    case MmTwips: sx = 25.4 / 1440 * pxmmX; sy = -25.4 / 1440 * pxmmY; break;
    case MmIsotropic:
    case MmAnisotropic: {
        const double wx = dc_.windowExt.width(), wy = dc_.windowExt.height();
        // A zero window extent leaves a scale of 1 instead of dividing by zero.
        sx = wx != 0 ? dc_.viewportExt.width() / wx : 1;
        sy = wy != 0 ? dc_.viewportExt.height() / wy : 1;
        // Isotropic mode uses the smaller magnitude on both axes and keeps each sign. A window of
        // 100 by 50 and a viewport of 200 by 200 give 2 and 4, so both become 2.
        if (dc_.mapMode == MmIsotropic) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    }
    default: break;
    }
    // The translation sends windowOrg to viewportOrg after scaling, in every mode.
    return QTransform(sx, 0, 0, sy, dc_.viewportOrg.x() - dc_.windowOrg.x() * sx,
                      dc_.viewportOrg.y() - dc_.windowOrg.y() * sy);
}

bool Player::currentTransform(QTransform& t) const
{
    // Qt applies these left to right to a point: world first, then page, then image.
    t = dc_.world * pageTransform() * devToImage_;
    // The transform is rejected if it is non-finite, huge, or projective. Callers then skip the
    // record.
    return finiteTransform(t) && t.type() <= QTransform::TxShear;
}

// ---------------------------------------------------------------------------------------------
// Objects

bool Player::storeObject(uint32_t ih, GdiObject obj)
{
    // Handle 0 is rejected. A handle that is reused replaces the earlier object.
    if (ih == 0 || ih >= handleLimit_)
        return false;
    objects_[ih] = std::move(obj);
    return true;
}

void Player::createPen(const Record& r)
{
    // Each create record needs the bytes for its fields. A record that is too short is ignored.
    if (r.size < 28)
        return;
    GdiObject o;
    o.kind = GdiObject::Pen;
    const uint32_t style = r.u32(12);
    // The low four bits give the line style. The rest keep the end cap, join and geometric flags.
    o.pen.style = style & kPsStyleMask;
    o.pen.flags = style & ~kPsStyleMask;
    o.pen.null = o.pen.style == kPsNull;
    o.pen.width = std::abs(double(r.i32(16)));
    o.pen.color = colorRef(r.u32(24));
    storeObject(r.u32(8), std::move(o));
}

void Player::extCreatePen(const Record& r)
{
    if (r.size < 52)
        return;
    GdiObject o;
    o.kind = GdiObject::Pen;
    const uint32_t style = r.u32(28);
    o.pen.style = style & kPsStyleMask;
    o.pen.flags = style & ~kPsStyleMask;
    // A cosmetic pen gets width 0, which draws one device pixel.
    o.pen.width = (style & kPsGeometric) ? double(r.u32(32)) : 0;
    // The pen is empty if either its style or its brush style is null.
    o.pen.null = o.pen.style == kPsNull || r.u32(36) == kBsNull;
    o.pen.color = colorRef(r.u32(40));
    if (o.pen.style == kPsUserStyle) {
        // At most 16 dash entries are read, and only while the record still holds their bytes.
        const uint32_t n = std::min<uint32_t>(r.u32(48), 16);
        for (uint32_t i = 0; i < n && r.has(52 + 4 * i, 4); ++i)
            o.pen.dashes.append(double(r.u32(52 + 4 * i)));
    }
    storeObject(r.u32(8), std::move(o));
}

void Player::createBrush(const Record& r)
{
    if (r.size < 24)
        return;
    GdiObject o;
    o.kind = GdiObject::Brush;
    const uint32_t style = r.u32(12);
    o.brush.color = colorRef(r.u32(16));
    o.brush.hatch = int(r.u32(20));
    if (style == kBsNull)
        o.brush.kind = BrushDef::Null;
    else if (style == kBsHatched && o.brush.hatch >= 0 && o.brush.hatch <= 5)
        o.brush.kind = BrushDef::Hatched;
    else
        o.brush.kind = BrushDef::Solid;   // patterns without a bitmap: their colour is all we have
    storeObject(r.u32(8), std::move(o));
}

void Player::createPatternBrush(const Record& r)
{
    if (r.size < 32)
        return;
    GdiObject o;
    o.kind = GdiObject::Brush;
    o.brush.kind = BrushDef::Pattern;
    // The bitmap is decoded from the offsets and sizes given in the record.
    o.brush.pattern = dibToImage(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28), r.u32(12) == 1);
    const int64_t pixels = int64_t(o.brush.pattern.width()) * o.brush.pattern.height();
    // If decoding fails, the pattern is too large, or the budget shared by all pattern brushes
    // would run over, the brush becomes plain grey. Only accepted patterns are charged, and
    // deleting a brush gives nothing back.
    if (o.brush.pattern.isNull() || o.brush.pattern.width() > kMaxPatternSide ||
        o.brush.pattern.height() > kMaxPatternSide || patternPixels_ + pixels > kMaxPatternPixels) {
        o.brush.kind = BrushDef::Solid;
        o.brush.color = Qt::gray;
        o.brush.pattern = {};
    } else {
        patternPixels_ += pixels;
    }
    storeObject(r.u32(8), std::move(o));
}

void Player::createFont(const Record& r)
{
    // 104 bytes cover the fixed fields plus 32 UTF-16 units of face name, from offset 40 to 104.
    if (r.size < 104)
        return;
    GdiObject o;
    o.kind = GdiObject::Font;
    o.font.height = r.i32(12);
    o.font.escapement = r.i32(20);
    o.font.weight = r.i32(28);
    o.font.italic = r.data[32] != 0;
    o.font.underline = r.data[33] != 0;
    o.font.strikeOut = r.data[34] != 0;
    QString face;
    // The face name stops at its first NUL or after 32 units.
    for (int i = 0; i < 32; ++i) {
        const char16_t c = char16_t(r.u16(40 + 2 * i));
        if (c == 0)
            break;
        face.append(QChar(c));
    }
    o.font.face = face;
    storeObject(r.u32(8), std::move(o));
}

void Player::selectObject(uint32_t ih)
{
    // The high bit marks a stock object, and the low 31 bits index it. Stock indices without a
    // case change nothing.
    if (ih & kStockObject) {
        const uint32_t stock = ih & 0x7FFFFFFF;
        auto solidBrush = [this](int grey) {
            dc_.brush = BrushDef{};
            dc_.brush.color = QColor(grey, grey, grey);
        };
        switch (stock) {
        case 0: solidBrush(255); break;
        case 1: solidBrush(192); break;
        case 2: solidBrush(128); break;
        case 3: solidBrush(64); break;
        case 4: solidBrush(0); break;
        case 5: dc_.brush = BrushDef{}; dc_.brush.kind = BrushDef::Null; break;
        case 6: dc_.pen = PenDef{}; dc_.pen.color = Qt::white; break;
        case 7: dc_.pen = PenDef{}; break;
        case 8: dc_.pen = PenDef{}; dc_.pen.null = true; break;
        case 10: case 11: case 12: case 13: case 14: case 16: case 17: dc_.font = FontDef{}; break;
        case 18: solidBrush(255); break;   // DC brush: its colour record is not played
        case 19: dc_.pen = PenDef{}; break;
        default: break;
        }
        return;
    }
    // An unknown handle leaves the current selection as it is. The object is copied into dc_, so
    // later changes to the table do not affect it.
    const auto it = objects_.find(ih);
    if (it == objects_.end())
        return;
    switch (it->second.kind) {
    case GdiObject::Pen: dc_.pen = it->second.pen; break;
    case GdiObject::Brush: dc_.brush = it->second.brush; break;
    case GdiObject::Font: dc_.font = it->second.font; break;
    }
}

// ---------------------------------------------------------------------------------------------
// Paths and clipping

void Player::endPathUse(const Record& r)
{
    // Path records are ignored while a path is still open or when the path is empty.
    if (inPath_ || path_.isEmpty())
        return;
    switch (r.type) {
    case FillPath: paintPath(path_, true, false); break;
    case StrokePath: paintPath(path_, false, true); break;
    case StrokeAndFillPath: paintPath(path_, true, true); break;
    case SelectClipPath: {
        QTransform t;
        // Setting a clip path is charged against the budget like a fill. If the budget refuses,
        // the clip stays unchanged.
        if (currentTransform(t) && spend(t.map(path_), 0, true)) {
            QPainterPath p = path_;
            p.setFillRule(dc_.winding ? Qt::WindingFill : Qt::OddEvenFill);
            // The fill polygon is built already mapped to image pixels and is then cut to the
            // picture. When the record has no mode field, the path replaces the clip.
            combineClip(regionFromPolygon(p.toFillPolygon(t), p.fillRule(), imageRect_),
                        r.size >= 12 ? r.u32(8) : uint32_t(RgnCopy));
        }
        break;
    }
    default: break;
    }
    // After a fill, stroke or clip, the path is gone. A second use finds it empty and does
    // nothing.
    path_ = QPainterPath();   // a path is used once
}

void Player::combineClip(const QRegion& region, uint32_t mode)
{
    // When no clip is set, the full image is the base. So an RgnDiff, for example, gives the image
    // minus the region.
    const QRegion current = dc_.clipped ? dc_.clip : full_;
    switch (mode) {
    case RgnAnd: dc_.clip = current & region; break;
    case RgnOr: dc_.clip = current | region; break;
    case RgnXor: dc_.clip = current ^ region; break;
    case RgnDiff: dc_.clip = current - region; break;
    case RgnCopy: dc_.clip = region; break;
    // An unknown mode leaves the clip and its dirty flag untouched.
    default: return;
    }
    // Every clip is kept within the image, so the region never grows beyond it.
    dc_.clip &= full_;
    dc_.clipped = true;
    // clipDirty_ tells applyClip to hand the new region to the painter before the next drawing.
    clipDirty_ = true;
}

void Player::extSelectClipRgn(const Record& r)
{
    if (r.size < 16)
        return;
    const uint32_t cb = r.u32(8);
    const uint32_t mode = r.u32(12);
    // Region data shorter than its 32-byte header, or longer than the record, resets the clip only
    // in copy mode. Other modes ignore it.
    if (cb == 0 || !r.has(16, cb) || cb < 32) {
        if (mode == RgnCopy) {
            dc_.clipped = false;
            dc_.clip = QRegion();
            clipDirty_ = true;
        }
        return;
    }
    // The rectangle count sits in the region header. The bounds follow at 16+16 and the rectangles
    // at 16+32.
    const uint32_t count = r.u32(16 + 8);
    QRegion region;
    auto deviceRect = [&](uint64_t at) {
        const QRectF rect(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
        // Region rectangles are in device units, so only the frame mapping applies, not the world
        // or page transforms. Each rectangle is cut to the picture widened by one pixel.
        return devToImage_.mapRect(rect.normalized()).intersected(imageRect_.adjusted(-1, -1, 1, 1)).toAlignedRect();
    };
    // With cb = 80, the 48 bytes left hold 3 rectangles. A larger count is replaced by the bounds.
    if (count > kMaxRegionRects || uint64_t(count) * 16 > cb - 32) {
        region = QRegion(deviceRect(16 + 16));   // too many pieces: the bounds stand in for them
    } else {
        // Merged pairwise: unions one by one would be quadratic in the rectangle count.
        std::vector<QRegion> parts;
        parts.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            parts.emplace_back(deviceRect(16 + 32 + uint64_t(i) * 16));
        // Merging goes in rounds, for example 5 parts to 3, then 2, then 1. A count of 0 leaves an
        // empty region, which in copy mode clips everything away.
        while (parts.size() > 1) {
            std::vector<QRegion> next;
            next.reserve(parts.size() / 2 + 1);
            for (size_t i = 0; i + 1 < parts.size(); i += 2)
                next.push_back(parts[i] | parts[i + 1]);
            if (parts.size() % 2)
                next.push_back(parts.back());
            parts.swap(next);
        }
        if (!parts.empty())
            region = parts.front();
    }
    // The rectangles are charged to the point count, capped at the limit.
    points_ += std::min(count, kMaxRegionRects);
    combineClip(region, mode);
}

// ---------------------------------------------------------------------------------------------

void Player::record(const Record& r)
{
    switch (r.type) {
    case PolyBezier: case Polygon: case Polyline: case PolyBezierTo: case PolylineTo:
        poly(r, false);
        break;
    case PolyBezier16: case Polygon16: case Polyline16: case PolyBezierTo16: case PolylineTo16:
        poly(r, true);
        break;
    case PolyPolyline: case PolyPolygon: polyPoly(r, false); break;
    case PolyPolyline16: case PolyPolygon16: polyPoly(r, true); break;
    case PolyDraw: polyDraw(r, false); break;
    case PolyDraw16: polyDraw(r, true); break;

    case SetWindowExtEx:
        // An extent with a zero component is ignored, and the previous extent stays.
        if (r.size >= 16 && r.i32(8) != 0 && r.i32(12) != 0)
            dc_.windowExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case SetWindowOrgEx:
        if (r.size >= 16)
            dc_.windowOrg = QPointF(r.i32(8), r.i32(12));
        break;
    case SetViewportExtEx:
        if (r.size >= 16 && r.i32(8) != 0 && r.i32(12) != 0)
            dc_.viewportExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case SetViewportOrgEx:
        if (r.size >= 16)
            dc_.viewportOrg = QPointF(r.i32(8), r.i32(12));
        break;
    case ScaleViewportExtEx:
    case ScaleWindowExtEx: {
        if (r.size < 24)
            break;
        const double xn = r.i32(8), xd = r.i32(12), yn = r.i32(16), yd = r.i32(20);
        if (xn == 0 || xd == 0 || yn == 0 || yd == 0)
            break;
        QSizeF& ext = r.type == ScaleViewportExtEx ? dc_.viewportExt : dc_.windowExt;
        // Each axis scales by its own fraction. For example, a width of 100 with 3/2 becomes 150.
        ext = QSizeF(ext.width() * xn / xd, ext.height() * yn / yd);
        break;
    }
    case SetMapMode:
        // Only mode values from text to anisotropic are accepted. Other values keep the current
        // mode.
        if (r.size >= 12 && r.u32(8) >= MmText && r.u32(8) <= MmAnisotropic)
            dc_.mapMode = int(r.u32(8));
        break;
    case SetWorldTransform:
    case ModifyWorldTransform: {
        // A set-transform record has no mode field. A modify-transform record carries the mode at
        // offset 32.
        if (r.size < (r.type == SetWorldTransform ? 32u : 36u))
            break;
        const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
        const uint32_t mode = r.type == SetWorldTransform ? uint32_t(MwtSet) : r.u32(32);
        // Resetting to identity does not look at the matrix, so even a non-finite one is allowed
        // here.
        if (mode == MwtIdentity) {
            dc_.world = QTransform();
            break;
        }
        if (!finiteTransform(x))
            break;
        QTransform next = dc_.world;
        // Left multiply puts the record's matrix first in Qt's order. An unknown mode keeps the
        // world as it was.
        if (mode == MwtSet)
            next = x;
        else if (mode == MwtLeftMultiply)
            next = x * dc_.world;
        else if (mode == MwtRightMultiply)
            next = dc_.world * x;
        if (finiteTransform(next))
            dc_.world = next;
        break;
    }
    case SaveDc:
        // Saves past the depth limit are dropped, so matching restores later fail their index
        // check.
        if (saved_.size() < kMaxSaveDepth)
            saved_.push_back(dc_);
        break;
    case RestoreDc: {
        if (r.size < 12)
            break;
        const int64_t n = r.i32(8);
        const int64_t depth = int64_t(saved_.size());
        // A negative n counts back from the top, and a positive n counts from 1. With 3 saved
        // states, -1 gives index 2. An n of 0 gives -1 and is ignored.
        const int64_t index = n < 0 ? depth + n : n - 1;
        if (index < 0 || index >= depth)
            break;
        dc_ = saved_[size_t(index)];
        // The restored state is removed from the stack along with every state above it.
        saved_.resize(size_t(index));
        // The restored state may bring a different clip, so the painter's clip must be set again.
        clipDirty_ = true;
        break;
    }

    case CreatePen: createPen(r); break;
    case ExtCreatePen: extCreatePen(r); break;
    case CreateBrushIndirect: createBrush(r); break;
    case CreateMonoBrush:
    case CreateDibPatternBrushPt: createPatternBrush(r); break;
    case ExtCreateFontIndirectW: createFont(r); break;
    case SelectObject:
        if (r.size >= 12)
            selectObject(r.u32(8));
        break;
    case DeleteObject:
        if (r.size >= 12)
            objects_.erase(r.u32(8));   // the selected copy stays in use, as a device context keeps it
        break;

    case SetBkMode:
        if (r.size >= 12 && (r.u32(8) == Transparent || r.u32(8) == Opaque))
            dc_.bkMode = int(r.u32(8));
        break;
    case SetBkColor:
        if (r.size >= 12)
            dc_.bkColor = colorRef(r.u32(8));
        break;
    case SetTextColor:
        if (r.size >= 12)
            dc_.textColor = colorRef(r.u32(8));
        break;
    case SetTextAlign:
        if (r.size >= 12)
            dc_.textAlign = r.u32(8);
        break;
    case SetPolyFillMode:
        // The value 2 selects the winding rule. Any other value selects alternate filling.
        if (r.size >= 12)
            dc_.winding = r.u32(8) == 2;
        break;
    case SetArcDirection:
        if (r.size >= 12)
            dc_.clockwise = r.u32(8) == 2;
        break;

    case MoveToEx:
        if (r.size >= 16) {
            dc_.pos = QPointF(r.i32(8), r.i32(12));
            // The position stays in logical units. Mapping happens only when a shape is drawn.
            if (inPath_)
                path_.moveTo(dc_.pos);
        }
        break;
    case LineTo:
        if (r.size >= 16) {
            const QPointF to(r.i32(8), r.i32(12));
            if (inPath_) {
                // A new subpath starts when the path is empty or ends somewhere other than the
                // current position.
                if (path_.elementCount() == 0 || path_.currentPosition() != dc_.pos)
                    path_.moveTo(dc_.pos);
                path_.lineTo(to);
            } else {
                QPainterPath line;
                line.moveTo(dc_.pos);
                line.lineTo(to);
                // Outside a path, a line is stroked only, never filled.
                paintPath(line, false, true);
            }
            dc_.pos = to;
        }
        break;
    case SetPixelV:
        if (r.size >= 20 && !inPath_) {
            QTransform t;
            if (currentTransform(t)) {
                const QPointF at = t.map(QPointF(r.i32(8), r.i32(12)));
                // The dot covers one logical unit in image pixels, but never less than one pixel.
                // At a scale of 3 it becomes a 3 by 3 square at the mapped point.
                const double side = std::max(1.0, linearScale(t));
                QPainterPath dot;
                dot.addRect(QRectF(at, QSizeF(side, side)));
                if (spend(dot, 0, true)) {
                    applyClip();
                    painter_.fillPath(dot, colorRef(r.u32(16)));
                    drew_ = true;
                }
            }
        }
        break;
    case Rectangle:
    case Ellipse:
    case RoundRect: {
        if (r.size < (r.type == RoundRect ? 32u : 24u))
            break;
        const QRectF box = QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))).normalized();
        QPainterPath figure;
        if (r.type == Rectangle) {
            figure.addRect(box);
        } else if (r.type == Ellipse) {
            figure.addEllipse(box);
        } else {
            // The record gives the corner ellipse's width and height, so halving them gives the
            // radii, capped at half the box. A 100 by 40 box with 60 by 60 corners gets radii 30
            // and 20.
            const double rx = std::min(std::abs(double(r.i32(24))) / 2, box.width() / 2);
            const double ry = std::min(std::abs(double(r.i32(28))) / 2, box.height() / 2);
            figure.addRoundedRect(box, rx, ry);
        }
        shape(figure, true, true);
        break;
    }
    case Arc: case Chord: case Pie: case ArcTo: arcFamily(r); break;
    case AngleArc: angleArc(r); break;

    case BeginPath:
        inPath_ = true;
        // Starting a path throws away any path that was not used.
        path_ = QPainterPath();
        break;
    case EndPath: inPath_ = false; break;
    case AbortPath:
        inPath_ = false;
        path_ = QPainterPath();
        break;
    case CloseFigure:
        if (inPath_)
            path_.closeSubpath();
        break;
    case FillPath: case StrokePath: case StrokeAndFillPath: case SelectClipPath: endPathUse(r); break;

    case IntersectClipRect:
    case ExcludeClipRect: {
        QTransform t;
        if (r.size < 24 || !currentTransform(t))
            break;
        const QRectF rect = QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))).normalized();
        // A transform that only scales and translates maps the rectangle to a rectangle. Rotation
        // or shear goes through the polygon clipper.
        const QRegion region = t.type() <= QTransform::TxScale
            ? QRegion(t.mapRect(rect).intersected(imageRect_.adjusted(-1, -1, 1, 1)).toAlignedRect())
            : regionFromPolygon(t.map(QPolygonF(rect)), Qt::OddEvenFill, imageRect_);
        combineClip(region, r.type == IntersectClipRect ? RgnAnd : RgnDiff);
        break;
    }
    case OffsetClipRgn: {
        QTransform t;
        if (r.size < 16 || !dc_.clipped || !currentTransform(t))
            break;
        // The offset is in logical units, so only the linear part is used and the transform's
        // translation is left out. It is rounded to whole pixels because regions are integer.
        const QPointF d = linearPart(t).map(QPointF(r.i32(8), r.i32(12)));
        if (std::abs(d.x()) < kCoordLimit && std::abs(d.y()) < kCoordLimit) {
            dc_.clip.translate(int(std::lround(d.x())), int(std::lround(d.y())));
            // Parts moved outside the image are lost, even if a later offset moves the region
            // back.
            dc_.clip &= full_;
            clipDirty_ = true;
        }
        break;
    }
    case ExtSelectClipRgn: extSelectClipRgn(r); break;

    case ExtTextOutW: text(r, true); break;
    case ExtTextOutA: text(r, false); break;

    case BitBlt: case StretchBlt: case StretchDiBits: blit(r); break;

    default: break;   // comments, palettes and the records we do not draw
    }
}

bool playRecords(const FileBytes& file, const Picture& picture, QImage& target)
{
    // The frame size is a divisor in the constructor, so an empty frame is refused here.
    if (target.isNull() || picture.frame.width() <= 0 || picture.frame.height() <= 0)
        return false;
    Player player(file, picture, target);
    return player.play();
}

} // namespace vv::emf
