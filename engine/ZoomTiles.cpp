/*
 * Draws a zoomed picture as square tiles of kTile shown pixels, each built on first use from the
 * held picture and cached under its column and row. A shown pixel is mapped to a held pixel
 * through the mapping's source-per-shown factors: tiles repeat held pixels when enlarging and
 * average held blocks when shrinking. Each draw stamps the tiles it paints with a rising clock,
 * and the least recently used tiles beyond twice the view's count are evicted. A new picture or
 * mapping drops every tile.
 */
#include "ZoomTiles.h"

#include "PixelOps.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vv {

namespace {

quint64 keyOf(int tx, int ty)
{
    // The row goes in the high 32 bits and the column in the low 32, so every tile position gets
    // its own key.
    return quint64(quint32(ty)) << 32 | quint32(tx);
}

QImage::Format tileFormat(const QImage& picture)
{
    // Tiles are always 32 bits per pixel, so the enlarging loop can copy each pixel as one
    // quint32.
    return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace

// At zoom 3 the factor is 1/3, and shown pixel 3 gives 3 * 0.333… = 0.9999…; without the allowance
// that floors to 0 instead of 1.
int heldIndex(double shown, double srcPerShown)
{
    // The small allowance keeps d * (1 / zoom) on the right side of a whole number.
    return int(std::floor(shown * srcPerShown + 1e-9));
}

QImage ZoomTiles::makeTile(const QImage& picture, const ZoomMapping& map, int tx, int ty)
{
    // Tiles on the right and bottom edges are clipped to the shown size, so they can be smaller
    // than kTile.
    const QRect part = QRect(tx * kTile, ty * kTile, kTile, kTile) & QRect(QPoint(0, 0), map.shown);
    if (part.isEmpty() || picture.isNull())
        return {};
    const int w = picture.width(), h = picture.height();
    const double fx = map.srcPerShownX, fy = map.srcPerShownY;
    const auto clampX = [w](int v) { return std::clamp(v, 0, w - 1); };
    const auto clampY = [h](int v) { return std::clamp(v, 0, h - 1); };
    const QImage::Format format = tileFormat(picture);

    if (fx <= 1.0 && fy <= 1.0) {
        // Enlarging (or 1:1): every shown pixel repeats one held pixel.
        const int sx0 = clampX(heldIndex(part.left(), fx)), sx1 = clampX(heldIndex(part.right(), fx));
        const int sy0 = clampY(heldIndex(part.top(), fy)), sy1 = clampY(heldIndex(part.bottom(), fy));
        // Only the held pixels this tile needs are copied, and they are converted once, not per
        // row.
        const QImage block = picture.copy(QRect(sx0, sy0, sx1 - sx0 + 1, sy1 - sy0 + 1)).convertToFormat(format);
        if (block.isNull())
            return {};
        // At 1:1 the block already matches the tile and is returned as it is.
        if (block.size() == part.size())
            return block;
        // The column lookup is built once and reused for every row.
        std::vector<int> column(size_t(part.width()));
        for (int x = 0; x < part.width(); ++x)
            column[size_t(x)] = clampX(heldIndex(part.left() + x, fx)) - sx0;
        QImage tile(part.size(), format);
        if (tile.isNull())
            return {};
        for (int y = 0; y < part.height(); ++y) {
            const int sy = clampY(heldIndex(part.top() + y, fy)) - sy0;
            const auto* src = reinterpret_cast<const quint32*>(block.constScanLine(sy));
            auto* dst = reinterpret_cast<quint32*>(tile.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                dst[x] = src[column[size_t(x)]];
        }
        return tile;
    }

    // Shrinking: the held block that the tile covers, averaged down to the tile.
    const int sx0 = clampX(heldIndex(part.left(), fx));
    const int sy0 = clampY(heldIndex(part.top(), fy));
    // The exclusive end in held pixels: with factor 2.5 and right edge 255, the end is ceil(256 ×
    // 2.5) = 640. It is at least one pixel past the start and no more than the width.
    const int sx1 = std::clamp(int(std::ceil((part.right() + 1) * fx - 1e-9)), sx0 + 1, w);
    const int sy1 = std::clamp(int(std::ceil((part.bottom() + 1) * fy - 1e-9)), sy0 + 1, h);
    const QImage block = picture.copy(QRect(sx0, sy0, sx1 - sx0, sy1 - sy0));
    return scaledTo(block, part.width(), part.height()).convertToFormat(format);
}

void ZoomTiles::draw(QPainter& painter, const QImage& picture, const ZoomMapping& map, QPoint scroll, QRect target)
{
    if (picture.cacheKey() != pictureKey_ || !(map == map_)) {
        clear();
        pictureKey_ = picture.cacheKey();
        map_ = map;
    }
    // The target is in widget coordinates; adding the scroll turns it into shown-picture
    // coordinates.
    const QRect want = target.translated(scroll) & QRect(QPoint(0, 0), map.shown);
    if (want.isEmpty() || picture.isNull())
        return;
    const int tx0 = want.left() / kTile, tx1 = want.right() / kTile;
    const int ty0 = want.top() / kTile, ty1 = want.bottom() / kTile;
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            // A missing key adds an empty tile, which is built on the line below.
            Tile& tile = tiles_[keyOf(tx, ty)];
            if (tile.image.isNull())
                tile.image = makeTile(picture, map, tx, ty);
            tile.used = ++clock_;
            painter.drawImage(QPoint(tx * kTile - scroll.x(), ty * kTile - scroll.y()), tile.image);
        }
    }
    // Twice what the whole view needs, whatever part this paint covered (a small repaint, such
    // as a closing menu's, must not drop the rest of the view): a step back after scrolling
    // costs nothing.
    const QRect view = QRect(scroll, QSize(painter.device()->width(), painter.device()->height()))
                       & QRect(QPoint(0, 0), map.shown);
    const int inView = view.isEmpty() ? 0
                                      : (view.right() / kTile - view.left() / kTile + 1)
                                            * (view.bottom() / kTile - view.top() / kTile + 1);
    evictBeyond(std::max(8, 2 * inView));
}

void ZoomTiles::evictBeyond(int keep)
{
    if (tiles_.size() <= keep)
        return;
    std::vector<quint64> stamps;
    stamps.reserve(size_t(tiles_.size()));
    for (const Tile& t : tiles_)
        stamps.push_back(t.used);
    // The stamps are all distinct, so with 20 tiles and keep 8, the stamp at index 12 is the 8th
    // newest. The 12 older tiles are erased.
    std::nth_element(stamps.begin(), stamps.begin() + (stamps.size() - size_t(keep)), stamps.end());
    const quint64 oldestKept = stamps[stamps.size() - size_t(keep)];
    for (auto it = tiles_.begin(); it != tiles_.end();)
        it = it->used < oldestKept ? tiles_.erase(it) : std::next(it);
}

void ZoomTiles::clear()
{
    tiles_.clear();
    pictureKey_ = 0;
    map_ = ZoomMapping();
}

qint64 ZoomTiles::bytesHeld() const
{
    // Tiles whose images are null add nothing to the total.
    qint64 total = 0;
    for (const Tile& t : tiles_)
        total += t.image.sizeInBytes();
    return total;
}

} // namespace vv
