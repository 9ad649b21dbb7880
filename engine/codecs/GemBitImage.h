#pragma once
// Bit images in GEM metafiles: the escape that places a GEM raster (IMG) file, named inside the
// metafile, in a rectangle of the drawing. GEM Paint writes its pictures this way, a metafile
// beside each IMG. The named file is looked up beside the metafile only (Sidecar.h) and decoded
// by the IMG codec.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace vv {

// What the escape asks for, besides its rectangle.
struct BitImageRequest {
    QString name;         // as written in the metafile: may hold a DOS drive and folders
    bool keepAspect = false;   // keep the picture's pixel aspect ratio (else fill the rectangle)
    bool wholeScale = false;   // scale by whole multiples (or whole fractions) only
    int hAlign = 0;       // 0 left, 1 centre, 2 right: where a picture narrower than the rectangle goes
    int vAlign = 0;       // 0 top, 1 middle, 2 bottom
};

// A decoded IMG and the size of its pixels in microns (0 when the file does not say).
struct BitImage {
    QImage image;
    QSizeF pixelMicrons;
};

// The IMG files one metafile names, each read and decoded once. A name that cannot be had (no
// such file beside the metafile, not an IMG, too large, or past the limits of one metafile) gives
// nullptr, and its rectangle stays as it was.
class BitImages {
public:
    explicit BitImages(QString metafilePath) : metafile_(std::move(metafilePath)) {}

    const BitImage* find(const QString& name);

private:
    struct Entry {
        QString name;
        BitImage picture;   // a null image when the name could not be had
    };
    QString metafile_;
    std::vector<Entry> entries_;
    qint64 pixels_ = 0;
};

// Where the picture goes in the escape's rectangle (both in the rendered picture's pixels).
QRectF placeBitImage(const QRectF& rect, const BitImage& picture, const BitImageRequest& request);

// The part `visible` (whole pixels of the rendered picture) of `source` stretched over `place`:
// each pixel the average of the source pixels it covers, or the nearest source pixel where the
// source is enlarged. Opaque RGB32, the size of `visible`.
QImage sampleBitImage(const QImage& source, const QRectF& place, const QRect& visible);

} // namespace vv
