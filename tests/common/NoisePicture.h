#pragma once
// Pictures of random pixels, which no encoder can shorten and no lossless round trip can fake.
#include <QImage>
#include <QRandomGenerator>

namespace vv::test {

// w x h pixels in `format`, the same ones for the same size; alpha varies only in ARGB32.
inline QImage noise(int w, int h, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(w * 7919 + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)),
                                     format == QImage::Format_ARGB32 ? int(rng.bounded(256)) : 255));
    return img.convertToFormat(format);
}

// Pixels as straight ARGB, for comparing pictures of different formats.
inline QImage plain(const QImage& img)
{
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace vv::test
