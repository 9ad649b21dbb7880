/*
 * Pixel helpers used for fitting, thumbnails, rotation and tone edits. fitSize and centredIn place
 * a picture inside a box, and scaledTo and makeThumbnail resize with smoothing. Each tone edit
 * builds one 256-entry table per channel, and applyLuts maps every pixel through those tables
 * after toEditable has made the picture 32-bit. All rounding goes through roundHalfEven, so 2.5
 * gives 2 and 3.5 gives 4.
 */
#include "PixelOps.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace vv {

long long roundHalfEven(double v)
{
    // Depends on the floating-point rounding mode: if it were changed elsewhere, every fitted size
    // and table entry would change with it.
    return static_cast<long long>(std::nearbyint(v)); // the default rounding mode is to nearest, ties to even
}

QSize fitSize(long long w, long long h, int bw, int bh)
{
    // A picture that already fits is returned at its own size and never enlarged.
    if (w <= bw && h <= bh)
        return QSize(int(w), int(h));
    // The ratio is computed in double and held in single precision, as the view always did.
    const float rw = float(double(bw) / double(w));
    const float rh = float(double(bh) / double(h));
    // Example: 4000x3000 into 800x800 gives rw = 0.2 and rh = 0.2667. The width is over and rw <=
    // rh, so the result is 800 wide and 3000 x 0.2 = 600 high. The floor of 1 matters for extreme
    // shapes: 10000x1 into 100x100 would round to 0 high and gets 1.
    if (w > bw && (h <= bh || rw <= rh)) {
        const float nh = float(h) * rw;
        return QSize(bw, int(std::max<long long>(1, roundHalfEven(nh))));
    }
    const float nw = float(w) * rh;
    return QSize(int(std::max<long long>(1, roundHalfEven(nw))), bh);
}

QRectF centredIn(QSize fitted, int bw, int bh)
{
    // Example: 800x600 centred in 1000x1000 starts at (100, 200).
    return QRectF(bw / 2.0 - fitted.width() / 2.0, bh / 2.0 - fitted.height() / 2.0, fitted.width(), fitted.height());
}

QImage toEditable(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // Already 32-bit pictures are returned as they are. Others are converted, keeping alpha
        // when the picture has it.
        return picture;
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QImage scaledTo(const QImage& picture, int w, int h)
{
    if (picture.isNull() || w <= 0 || h <= 0)
        return {};
    if (picture.width() == w && picture.height() == h)
        return picture;
    QImage src = picture;
    // Indexed and one-bit pictures are made 32-bit before the smooth scale. A picture already at
    // the asked size is returned unchanged.
    if (src.format() == QImage::Format_Indexed8 || src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB)
        src = toEditable(src);
    return src.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage makeThumbnail(const QImage& picture, int n, bool raised)
{
    if (n <= 0)
        return {};
    QImage cell(n, n, QImage::Format_RGB32);
    cell.fill(QColor(192, 192, 192));
    const int border = raised ? 2 : 0;
    // Example: n = 64 and raised gives inner = 60. An 80x40 picture fits as 60x30 and is drawn at
    // (2, 17). The floor of 1 keeps inner positive for n up to 4.
    const int inner = std::max(1, n - 2 * border);
    if (!picture.isNull()) {
        const QSize fitted = fitSize(picture.width(), picture.height(), inner, inner);
        const QImage small = scaledTo(picture, fitted.width(), fitted.height());
        QPainter p(&cell);
        p.drawImage(border + (inner - fitted.width()) / 2, border + (inner - fitted.height()) / 2, small);
    }
    // A bevel drawn over the cell: white top and left edges, dark bottom and right edges, and a
    // grey line just inside those.
    if (raised) {
        QPainter p(&cell);
        const QColor light(255, 255, 255), shade(128, 128, 128), dark(64, 64, 64);
        p.setPen(light);
        p.drawLine(0, 0, n - 1, 0);
        p.drawLine(0, 0, 0, n - 1);
        p.setPen(dark);
        p.drawLine(0, n - 1, n - 1, n - 1);
        p.drawLine(n - 1, 0, n - 1, n - 1);
        p.setPen(shade);
        p.drawLine(1, n - 2, n - 2, n - 2);
        p.drawLine(n - 2, 1, n - 2, n - 2);
    }
    return cell;
}

QImage rotateQuarter(const QImage& picture, bool clockwise)
{
    if (picture.isNull())
        return {};
    QTransform t;
    t.rotate(clockwise ? 90 : -90);
    return picture.transformed(t);
}

namespace {

using Lut = std::array<uint8_t, 256>;

uint8_t clampByte(double v)
{
    // Example: 250 + 2.55 x 10 = 275.5 rounds to 276 and is clamped to 255.
    return uint8_t(std::clamp<long long>(roundHalfEven(v), 0, 255));
}

QImage applyLuts(const QImage& picture, const Lut& r, const Lut& g, const Lut& b)
{
    QImage out = toEditable(picture);
    // Detached so the writes below never reach an image that shares data with the caller's
    // picture. Alpha passes through unchanged.
    out.detach();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(r[qRed(p)], g[qGreen(p)], b[qBlue(p)], qAlpha(p));
        }
    }
    return out;
}

} // namespace

// Brightness v (-100..100) shifts every channel by v% of full scale: out = in + 2.55 v.
QImage adjustBrightness(const QImage& picture, int value)
{
    value = std::clamp(value, -100, 100);
    Lut lut;
    // Example: v = 20 adds 51, so 100 becomes 151.
    for (int i = 0; i < 256; ++i)
        lut[i] = clampByte(i + 2.55 * value);
    return applyLuts(picture, lut, lut, lut);
}

// Contrast v (-100..100) scales the distance from mid-grey: out = 128 + (in - 128) k, with
// k = (100 + v) / 100 below zero (v = -100 gives flat grey) and k = 100 / (100 - v) above
// (v = 100 gives k = 100, a threshold at mid-grey).
QImage adjustContrast(const QImage& picture, int value)
{
    value = std::clamp(value, -100, 100);
    // Example: v = 50 gives k = 2, so 100 becomes 72. v = -50 gives k = 0.5, so 100 becomes 114.
    // The max keeps v = 100 dividing by 1.
    const double k = value <= 0 ? (100.0 + value) / 100.0 : 100.0 / std::max(1, 100 - value);
    Lut lut;
    for (int i = 0; i < 256; ++i)
        lut[i] = clampByte(128.0 + (i - 128.0) * k);
    return applyLuts(picture, lut, lut, lut);
}

// Colour balance shifts each channel on its own by its value: out_c = in_c + 2.55 v_c.
QImage adjustColorBalance(const QImage& picture, int r, int g, int b)
{
    Lut lr, lg, lb;
    r = std::clamp(r, -100, 100);
    g = std::clamp(g, -100, 100);
    b = std::clamp(b, -100, 100);
    for (int i = 0; i < 256; ++i) {
        lr[i] = clampByte(i + 2.55 * r);
        lg[i] = clampByte(i + 2.55 * g);
        lb[i] = clampByte(i + 2.55 * b);
    }
    return applyLuts(picture, lr, lg, lb);
}

quint32 colourRef(const QImage& picture, int x, int y)
{
    // Null pictures and coordinates outside the picture give 0, the same value as black.
    if (picture.isNull() || !picture.valid(x, y))
        return 0;
    const QRgb p = picture.pixel(x, y);
    // Packs red in the lowest byte and blue in the third and drops alpha, so pure red gives
    // 0x0000FF.
    return quint32(qRed(p)) | quint32(qGreen(p)) << 8 | quint32(qBlue(p)) << 16;
}

} // namespace vv
