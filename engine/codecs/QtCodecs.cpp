// PNG, GIF, BMP (with the Windows RLE and .DIB files that carry a file header), ICO and CUR,
// decoded by Qt's image readers. The stored depth comes from our own header readers: a decoded
// QImage cannot tell a 1-, 2- or 4-bit picture from an 8-bit one.

#include "CodecList.h"
#include "PngReduced.h"

#include "../measure/CommonHeaders.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace vv {

namespace {

// ---- shared -------------------------------------------------------------------------------

// Decodes image `index` of `bytes` with the named Qt reader only (no guessing by content:
// the codec table has already chosen).
QImage readWithQt(const char* data, std::size_t size, const char* format, int index = 0)
{
    if (size > std::size_t(INT_MAX))
        return {};
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

QImage readWithQt(const FileBytes& f, const char* format, int index = 0)
{
    return readWithQt(reinterpret_cast<const char*>(f.data), f.size, format, index);
}

// Brings a Qt result to the engine's formats: RGB32 / ARGB32, or Grayscale8 / Indexed8 as read.
QImage normalise(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

bool finish(QImage image, const ImageInfo& info, Decoded& out)
{
    out.image = normalise(image);
    out.info = info;
    return !out.image.isNull();
}

// ---- PNG ----------------------------------------------------------------------------------

bool measurePng(const FileBytes& f, ImageInfo& info)
{
    return measureWith(kPngReader, f, info);
}

bool decodePng(const FileBytes& f, const DecodeRequest& request, Decoded& out)
{
    ImageInfo info;
    if (!measurePng(f, info) || !sizeAllowed(info.width, info.height))
        return false;
    // Asked for smaller than it is and not to be kept whole: read reduced, row by row.
    if (const QSize to = pngReducedSize(f, info, request); to.isValid()) {
        QImage reduced = decodePngReduced(f, to);
        if (!reduced.isNull())
            return finish(std::move(reduced), info, out);
        // Refused there: the toolkit's reader has the last word, as for any other file.
    }
    return finish(readWithQt(f, "png"), info, out);
}

// ---- GIF ----------------------------------------------------------------------------------

bool measureGif(const FileBytes& f, ImageInfo& info)
{
    return measureWith(kGifReader, f, info);
}

std::size_t firstGifImage(const FileBytes& f, std::size_t p)
{
    return gif::firstImage(f, p);
}

// An LZW code stands for at most 4096 pixels and takes at least 3 bits, so a frame's data holds
// at most about 10,923 pixels a byte. A first frame that declares more cannot be filled by its
// file: it is refused before Qt paints a canvas of the declared size (a few dozen bytes could
// otherwise cost seconds and hundreds of megabytes).
bool gifFirstFrameFitsItsData(const FileBytes& f)
{
    const uint8_t flags = f.data[10];
    const std::size_t start = 13 + ((flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : 0);
    const std::size_t image = firstGifImage(f, start);
    if (image == 0)
        return true; // no frame: Qt finds nothing to show either
    const uint64_t area = uint64_t(f.le16(image + 5)) * f.le16(image + 7);
    const uint8_t local = f.data[image + 9];
    std::size_t p = image + 10 + ((local & 0x80) ? std::size_t(3) << ((local & 7) + 1) : 0) + 1;
    uint64_t bytes = 0;
    while (f.has(p, 1) && f.data[p] != 0) {
        bytes += f.data[p];
        p += std::size_t(f.data[p]) + 1;
    }
    return area <= bytes * 10923 + 4096;
}

// Qt's reader paints the first frame on a canvas of the logical screen's size; where a side of
// the screen is 0 it takes the frame's far edge (its offset plus its size) for that side and
// keeps the other. A screen of 39200 x 0 with a 9 x 1280 frame at row 1541 so made a canvas of
// 39200 x 2821 (440 MB, seconds to clear) for a picture measured, and then refused, at the
// frame's size. Such a file goes to Qt with the screen set to the frame's size and the frame at
// its corner: the canvas is then the picture measured, and the first frame fills it.
QByteArray gifForQt(const FileBytes& f)
{
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(f.data), qsizetype(f.size));
    if (f.le16(6) != 0 && f.le16(8) != 0)
        return raw;
    const uint8_t flags = f.data[10];
    const std::size_t start = 13 + ((flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : 0);
    const std::size_t image = firstGifImage(f, start);
    if (image == 0)
        return raw; // no frame: Qt finds nothing to show either
    QByteArray copy(reinterpret_cast<const char*>(f.data), qsizetype(f.size));
    std::memcpy(copy.data() + 6, f.data + image + 5, 4);  // the screen: the frame's width and height
    std::memset(copy.data() + image + 1, 0, 4);          // the frame: at the top left corner
    return copy;
}

bool decodeGif(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    ImageInfo info;
    if (!measureGif(f, info) || !sizeAllowed(info.width, info.height) || !gifFirstFrameFitsItsData(f))
        return false;
    // The first frame. Should Qt still size the canvas otherwise than measured, the picture is
    // refused.
    const QByteArray bytes = gifForQt(f);
    const QImage image = readWithQt(bytes.constData(), std::size_t(bytes.size()), "gif");
    if (!image.isNull() && image.size() != QSize(info.width, info.height))
        return false;
    return finish(image, info, out);
}

// ---- BMP ----------------------------------------------------------------------------------

using bmp::BiBitfields;
using bmp::DibHeader;
using bmp::kBmpFileHeader;

bool measureBmp(const FileBytes& f, ImageInfo& info, DibHeader* header)
{
    HeaderInfo h;
    if (!bmp::measureBmp(f, h, header))
        return false;
    info = imageInfoOf(h);
    info.format = "BMP";
    return true;
}

// Qt reads the 12-, 40-, 64-, 108- and 124-byte headers; the others are rewritten in memory
// into the nearest form it reads: the short OS/2 2.x header into the 40-byte one (its missing
// fields are zero either way), the 52- and 56-byte ones into V4, which keeps their masks.
QByteArray bmpForQt(const FileBytes& f, const DibHeader& h)
{
    uint32_t newSize = 0;
    if (h.size == 16)
        newSize = 40;
    else if (h.size == 52 || h.size == 56)
        newSize = 108;
    else
        return QByteArray::fromRawData(reinterpret_cast<const char*>(f.data), qsizetype(f.size));
    const std::size_t oldEnd = kBmpFileHeader + h.size;
    const std::size_t grow = newSize - h.size;
    if (f.size > std::size_t(INT_MAX) - grow)
        return {};
    QByteArray out(qsizetype(f.size + grow), '\0');
    char* p = out.data();
    std::memcpy(p, f.data, oldEnd);
    std::memcpy(p + oldEnd + grow, f.data + oldEnd, f.size - oldEnd);
    auto put32 = [p](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = char(v >> (8 * i));
    };
    put32(2, uint32_t(out.size()));
    put32(10, f.le32(10) + uint32_t(grow));
    put32(kBmpFileHeader, newSize);
    return out;
}

// Qt widens an n-bit channel of a 16-bit bitmap by shifting (31 -> 248, a 1-bit alpha -> 128):
// white would show grey and ARGB1555 half transparent. This scales each channel to the full
// 0..255 range; it also holds for a reader that already scales exactly.
void widenBitfields(const FileBytes& f, const DibHeader& h, QImage& image)
{
    if (h.bits != 16 || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        return;
    uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (h.compression == BiBitfields) {
        const std::size_t at = kBmpFileHeader + 40; // after a 40-byte header, or inside a longer one
        for (int i = 0; i < 3; ++i)
            masks[i] = f.le32(at + 4 * i);
        masks[3] = h.size >= 56 ? f.le32(at + 12) : 0;
    }
    if (image.format() != QImage::Format_ARGB32)
        masks[3] = 0;
    uint8_t lut[4][256];
    bool needed = false;
    for (int c = 0; c < 4; ++c) {
        const uint32_t m = masks[c] & 0xFFFF;
        const int width = m ? std::popcount(m) : 0;
        for (int v = 0; v < 256; ++v)
            lut[c][v] = uint8_t(v);
        if (width == 0 || width >= 8 || (m >> std::countr_zero(m)) != (1u << width) - 1)
            continue;
        needed = true;
        const int max = (1 << width) - 1;
        for (int v = 0; v < 256; ++v)
            lut[c][v] = uint8_t(((v >> (8 - width)) * 255 + max / 2) / max);
    }
    if (!needed)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(lut[0][qRed(p)], lut[1][qGreen(p)], lut[2][qBlue(p)], lut[3][qAlpha(p)]);
        }
    }
}

bool decodeBmp(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    ImageInfo info;
    DibHeader h;
    if (!measureBmp(f, info, &h) || !sizeAllowed(info.width, info.height))
        return false;
    const QByteArray bytes = bmpForQt(f, h);
    if (bytes.isEmpty())
        return false;
    QImage image = normalise(readWithQt(bytes.constData(), std::size_t(bytes.size()), "bmp"));
    if (image.isNull())
        return false;
    widenBitfields(f, h, image);
    out.image = image;
    out.info = info;
    return true;
}

// ---- ICO and CUR --------------------------------------------------------------------------

using ico::kCursorType;
using ico::kIconType;

bool measureIcon(const FileBytes& f, int type, ImageInfo& info, int* chosen)
{
    HeaderInfo h;
    if (!ico::measureIcon(f, type, h, chosen))
        return false;
    info = imageInfoOf(h);
    info.format = type == kIconType ? "ICO" : "CUR";
    return true;
}

bool decodeIcon(const FileBytes& f, int type, Decoded& out)
{
    ImageInfo info;
    int index = 0;
    if (!measureIcon(f, type, info, &index) || !sizeAllowed(info.width, info.height))
        return false;
    // Qt's icon reader reads cursors too. It sizes a bitmap entry from the directory and the
    // bitmap header by its own rules, so a file whose two disagree can come out at another size
    // than the one measured: such a file is refused rather than shown at a size it does not report.
    const QImage image = readWithQt(f, "ico", index);
    if (!image.isNull() && image.size() != QSize(info.width, info.height))
        return false;
    return finish(image, info, out);
}

bool decodeIco(const FileBytes& f, const DecodeRequest&, Decoded& out) { return decodeIcon(f, kIconType, out); }
bool decodeCur(const FileBytes& f, const DecodeRequest&, Decoded& out) { return decodeIcon(f, kCursorType, out); }

} // namespace

const Codec kPngCodec = {"PNG", sniffBy<kPngReader>, measureBy<kPngReader>, decodePng};
const Codec kGifCodec = {"GIF", sniffBy<kGifReader>, measureBy<kGifReader>, decodeGif};
const Codec kBmpCodec = {"BMP", sniffBy<kBmpReader>, measureBy<kBmpReader>, decodeBmp};
const Codec kIcoCodec = {"ICO", sniffBy<kIcoReader>, measureBy<kIcoReader>, decodeIco};
const Codec kCurCodec = {"CUR", sniffBy<kCurReader>, measureBy<kCurReader>, decodeCur};

} // namespace vv
