#pragma once
// Plain value types shared by the decoders, the pixel operations and ImageEngine.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

#include "measure/HeaderBytes.h"  // kMaxPixels, kMaxSide, sizeAllowed

namespace vv {

class DecodeBudget;

// A picture of more pixels than this is held at the size it is shown at (the whole-picture
// commands decode its file again when they need it); smaller ones may be held whole.
inline constexpr qint64 kHeldFullPixels = 64LL * 1024 * 1024;

// What the file says of itself: the picture's size and the depth stored in the file.
struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;      // stored depth (a 4-bit BMP reports 4, a colour JPEG 24)
    QByteArray format;         // the codec that read it: "JPG", "PNG", ...
    bool isValid() const { return width > 0 && height > 0 && bitsPerPixel > 0; }
};

// JPEG decoding options, with the values the engine starts from.
struct JpegDecodeOptions {
    bool fancyUpsampling = true;  // JpegFancyUpsizing
    bool twoPassQuantize = true;  // JpegTwoPassQuantize
    int ditherMode = 0;           // DitherMode: 0 full colour, 1 always 256 colours, 2 when the picture has more than 256
    int dctMethod = 0;            // JpegDctMethod: 0 slow integer, 1 fast integer, 2 floating point
    int ditherMethod = 2;         // JpegDitherMethod: 0 none, 1 ordered, 2 Floyd-Steinberg
    bool operator==(const JpegDecodeOptions&) const = default;
};

// JPEG writing options (SaveJpeg).
struct JpegSaveOptions {
    int quality = 100;     // 1..100
    int smoothing = 100;   // 1..100; 100 writes unsmoothed (smoothing_factor = 100 - v)
    bool optimize = false;
};

struct DecodeRequest {
    // When valid, a decoder may return a smaller picture, aspect kept, as long as it still covers
    // this size (or is the full picture). Invalid: the full picture.
    QSize cover;
    JpegDecodeOptions jpeg;
    // With a cover: a picture its codec decoded at its stored size, of more pixels than this, is
    // scaled down to the cover before the decode returns, so its full-size pixels are gone at
    // once (0: whatever its size; thumbnails and pictures prepared ahead).
    qint64 fullUpTo = kHeldFullPixels;
    // Where a decoder takes the threads it starts itself (a large JPEG's bands) from: only spare
    // ones of this budget. None: as many as the cores allow.
    DecodeBudget* threadBudget = nullptr;
};

struct Decoded {
    QImage image;   // RGB32, ARGB32, Grayscale8 or Indexed8; may be reduced (see DecodeRequest::cover)
    ImageInfo info; // always the stored size and depth, never the reduced one
};

} // namespace vv
