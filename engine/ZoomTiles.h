#pragma once
// The zoomed picture, made in tiles as they come into view: a picture at 500 % is never held
// whole, so the largest zoom costs about what 100 % costs, and scrolling only makes the tiles
// that scroll in. Kept tiles are the ones seen last.

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

namespace vv {

// How the shown (zoomed) picture maps onto the held one: shown pixel d of an axis shows held
// pixel floor(d * srcPerShown), the same rule the colour read-out uses.
struct ZoomMapping {
    QSize shown;              // the zoomed size in shown pixels
    double srcPerShownX = 1;  // held pixels per shown pixel
    double srcPerShownY = 1;
    bool operator==(const ZoomMapping&) const = default;
};

// The held pixel that shown position `shown` falls on (one axis).
int heldIndex(double shown, double srcPerShown);

class ZoomTiles {
public:
    // Tiles are square; 240 / zoom is a whole number for 25, 50 and 75 %, so smoothed tiles
    // shrink whole source blocks and meet without seams.
    static constexpr int kTile = 240;

    // The tile (tx, ty) of the shown picture: nearest held pixel when enlarging (each shown pixel
    // is one held pixel, as the read-out reports it), averaged when shrinking. Null outside.
    static QImage makeTile(const QImage& picture, const ZoomMapping& map, int tx, int ty);

    // Draws the part of the shown picture that falls in `target` (widget coordinates; the shown
    // picture's top-left corner is at -scroll), making the tiles it lacks. It keeps the tiles
    // last drawn, twice as many as the painter's whole surface shows.
    void draw(QPainter& painter, const QImage& picture, const ZoomMapping& map, QPoint scroll, QRect target);

    // Forgets every tile (a new picture or zoom does this by itself).
    void clear();
    int tileCount() const { return int(tiles_.size()); }
    qint64 bytesHeld() const;

private:
    struct Tile {
        QImage image;
        quint64 used = 0;
    };
    void evictBeyond(int keep);

    qint64 pictureKey_ = 0;
    ZoomMapping map_;
    QHash<quint64, Tile> tiles_;
    quint64 clock_ = 0;
};

} // namespace vv
