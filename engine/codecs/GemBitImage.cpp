/*
 * Gives GEM metafiles their bit images by loading, placing and resampling the named IMG files.
 * BitImages::find reads each name at most once, within name, file-size and total-pixel limits, and
 * caches failures as null entries. placeBitImage then fits the picture into the escape's rectangle
 * by scale mode and alignment. sampleBitImage renders only the visible pixels of that placement: a
 * box average when shrinking, the nearest pixel when enlarging.
 */
#include "GemBitImage.h"

#include "CodecList.h"
#include "Sidecar.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vv {

namespace {

// One metafile may name this many different files; a file may be this large. Together the
// pictures stay within the engine's pixel cap.
constexpr std::size_t kMaxNames = 16;
// 256 MiB.
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

// A whole multiple, or a whole fraction, at most `scale`.
double wholeScale(double scale)
{
    // Example: 2.7 gives 2; 0.4 gives 1 / ceil(2.5) = 1/3. A scale of exactly 1 stays 1.
    if (scale >= 1)
        return std::floor(scale);
    return 1 / std::ceil(1 / scale);
}

// The source pixels [first, last) under output pixel i of an axis where `per` source pixels
// fall on one output pixel and the output starts at `offset` (in output pixels).
void sourceSpan(int i, double offset, double per, int size, int& first, int& last)
{
    // The output pixel's centre is sampled. Example: offset 0, per 0.5, i 3 gives floor(3.5 * 0.5)
    // = source pixel 1.
    if (per <= 1) {
        // Enlarged: the nearest pixel.
        first = std::clamp(int(std::floor((i + 0.5 - offset) * per)), 0, size - 1);
        last = first + 1;
        return;
    }
    // Example: per 3, offset 0, i 2 covers [6, 9). last is clamped to at least first + 1, so every
    // span holds one pixel or more.
    first = std::clamp(int(std::floor((i - offset) * per)), 0, size - 1);
    last = std::clamp(int(std::ceil((i + 1 - offset) * per)), first + 1, size);
}

} // namespace

const BitImage* BitImages::find(const QString& name)
{
    // Failed names are cached too, with a null image, so a missing file is looked up only once per
    // metafile.
    for (const Entry& e : entries_) {
        if (e.name == name)
            return e.picture.image.isNull() ? nullptr : &e.picture;
    }
    // A new name past the limit is neither looked up nor cached.
    if (entries_.size() >= kMaxNames)
        return nullptr;
    // Since the vector never grows past kMaxNames, push_back never reallocates, so earlier
    // returned pointers stay valid.
    entries_.reserve(kMaxNames);   // the pointers handed out stay valid
    Entry entry{name, {}};
    const QString path = sidecarBeside(metafile_, name);
    if (!path.isEmpty()) {
        withFileBytes(path, kMaxFileBytes, [&](const FileBytes& f) {
            ImageInfo info;
            // The pixel cap counts every picture already decoded for this metafile, not just this
            // one.
            if (kImgCodec.sniff(f) == NotMine || !kImgCodec.measure(f, info)
                || pixels_ + qint64(info.width) * info.height > kMaxPixels)
                return false;
            Decoded d;
            // Running out of memory fails only this name, not the whole metafile.
            try {
                if (!kImgCodec.decode(f, DecodeRequest{}, d))
                    return false;
            } catch (const std::bad_alloc&) {
                return false;
            }
            pixels_ += qint64(info.width) * info.height;
            entry.picture.image = std::move(d.image);
            // The pixel width and height in microns are read from the big-endian words at bytes 8
            // and 10 of the file.
            entry.picture.pixelMicrons = QSizeF(f.be16(8), f.be16(10));
            return true;
        });
    }
    entries_.push_back(std::move(entry));
    return entries_.back().picture.image.isNull() ? nullptr : &entries_.back().picture;
}

QRectF placeBitImage(const QRectF& rect, const BitImage& picture, const BitImageRequest& request)
{
    const double w = picture.image.width();
    double h = picture.image.height();
    // Without keepAspect the two axes scale independently, so the picture fills the rectangle
    // exactly.
    double sx = rect.width() / w, sy = rect.height() / h;
    if (request.keepAspect) {
        // The picture's height in units of its pixel width, then one scale for both sides.
        const QSizeF& microns = picture.pixelMicrons;
        // Example: a 100x50 image whose pixels are 1.5 times as tall as wide gets h = 75, so it is
        // fitted as 100x75.
        if (microns.width() > 0 && microns.height() > 0)
            h *= microns.height() / microns.width();
        sx = sy = std::min(rect.width() / w, rect.height() / h);
    }
    if (request.wholeScale) {
        sx = wholeScale(sx);
        sy = wholeScale(sy);
    }
    const double placedW = w * sx, placedH = h * sy;
    const double spareW = rect.width() - placedW, spareH = rect.height() - placedH;
    // Any alignment other than 1 or 2 places it at the left (or top) edge.
    const double x = rect.left() + (request.hAlign == 1 ? spareW / 2 : request.hAlign == 2 ? spareW : 0);
    const double y = rect.top() + (request.vAlign == 1 ? spareH / 2 : request.vAlign == 2 ? spareH : 0);
    return QRectF(x, y, placedW, placedH);
}

QImage sampleBitImage(const QImage& source, const QRectF& place, const QRect& visible)
{
    // The negated comparisons also reject NaN sizes.
    if (source.isNull() || visible.isEmpty() || !(place.width() > 0) || !(place.height() > 0))
        return {};
    QImage out(visible.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int sw = source.width(), sh = source.height();
    const double perX = sw / place.width(), perY = sh / place.height();
    const bool indexed = source.format() == QImage::Format_Indexed8;
    // Indexed8 is read through its colour table, and indices past the table give black. RGB32 and
    // ARGB32 are read as they are, with alpha ignored. Any other format is converted first.
    const QImage rgb = indexed || source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> table = indexed ? rgb.colorTable() : QList<QRgb>();
    auto pixel = [&](const uchar* line, int x) -> QRgb {
        if (!indexed)
            return reinterpret_cast<const QRgb*>(line)[x];
        const int index = line[x];
        return index < table.size() ? table[index] : qRgb(0, 0, 0);
    };

    // Column spans are the same for every row, so they are computed once.
    std::vector<std::pair<int, int>> columns(std::size_t(visible.width()));
    for (int i = 0; i < visible.width(); ++i)
        sourceSpan(visible.left() + i, place.left(), perX, sw, columns[std::size_t(i)].first, columns[std::size_t(i)].second);
    for (int j = 0; j < visible.height(); ++j) {
        int firstRow = 0, lastRow = 0;
        sourceSpan(visible.top() + j, place.top(), perY, sh, firstRow, lastRow);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < visible.width(); ++i) {
            const auto [firstColumn, lastColumn] = columns[std::size_t(i)];
            uint64_t r = 0, g = 0, b = 0;
            for (int y = firstRow; y < lastRow; ++y) {
                const uchar* line = rgb.constScanLine(y);
                for (int x = firstColumn; x < lastColumn; ++x) {
                    const QRgb c = pixel(line, x);
                    r += uint64_t(qRed(c));
                    g += uint64_t(qGreen(c));
                    b += uint64_t(qBlue(c));
                }
            }
            // n is at least 1 because every span is non-empty. Adding n / 2 rounds the average to
            // the nearest value.
            const uint64_t n = uint64_t(lastRow - firstRow) * uint64_t(lastColumn - firstColumn);
            dst[i] = qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
        }
    }
    return out;
}

} // namespace vv
