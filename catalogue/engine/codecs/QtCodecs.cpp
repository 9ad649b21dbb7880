// PNG, GIF, BMP (with the Windows RLE and .DIB files that carry a file header), ICO and CUR,
// decoded by Qt's image readers. The stored depth comes from our own header readers: a decoded
// QImage cannot tell a 1-, 2- or 4-bit picture from an 8-bit one.

#include "CodecList.h"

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

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Width, height and stored depth from the IHDR chunk at `at` (the start of a PNG stream).
bool readPngHeader(const FileBytes& f, std::size_t at, ImageInfo& info)
{
    if (!f.startsWith(kPngSignature, 8, at) || !f.has(at + 8, 8 + 13))
        return false;
    if (f.be32(at + 8) != 13 || !f.startsWith("IHDR", 4, at + 12))
        return false;
    const uint32_t w = f.be32(at + 16);
    const uint32_t h = f.be32(at + 20);
    const int depth = f.data[at + 24];
    const int colourType = f.data[at + 25];
    if (w == 0 || h == 0 || w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX))
        return false;
    const bool depth8or16 = depth == 8 || depth == 16;
    int bits = 0;
    switch (colourType) {
    case 0: // grey
        if (depth == 1 || depth == 2 || depth == 4 || depth8or16)
            bits = depth;
        break;
    case 2: // RGB
        if (depth8or16)
            bits = 3 * depth;
        break;
    case 3: // palette
        if (depth == 1 || depth == 2 || depth == 4 || depth == 8)
            bits = depth;
        break;
    case 4: // grey and alpha
        if (depth8or16)
            bits = 2 * depth;
        break;
    case 6: // RGBA
        if (depth8or16)
            bits = 4 * depth;
        break;
    }
    if (bits == 0)
        return false;
    info.width = int(w);
    info.height = int(h);
    info.bitsPerPixel = bits;
    return true;
}

int sniffPng(const FileBytes& f)
{
    return f.startsWith(kPngSignature, 8) ? Signature : NotMine;
}

bool measurePng(const FileBytes& f, ImageInfo& info)
{
    return readPngHeader(f, 0, info);
}

bool decodePng(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    ImageInfo info;
    if (!measurePng(f, info) || !sizeAllowed(info.width, info.height))
        return false;
    return finish(readWithQt(f, "png"), info, out);
}

// ---- GIF ----------------------------------------------------------------------------------

int sniffGif(const FileBytes& f)
{
    return f.startsWith("GIF87a", 6) || f.startsWith("GIF89a", 6) ? Signature : NotMine;
}

// The offset of the first image descriptor, past any extension blocks; 0 when there is none.
std::size_t firstGifImage(const FileBytes& f, std::size_t p)
{
    while (f.has(p, 1)) {
        const uint8_t block = f.data[p];
        if (block == 0x2C)
            return f.has(p, 10) ? p : 0;
        if (block != 0x21 || !f.has(p, 2))
            return 0; // trailer, or not a GIF block
        p += 2;
        while (f.has(p, 1) && f.data[p] != 0)
            p += std::size_t(f.data[p]) + 1;
        p += 1;
    }
    return 0;
}

// The size is the logical screen's (Qt paints the first frame onto a canvas of that size); only
// a screen of 0 x 0 falls back to the first image's. The depth is the size of the global colour
// table, or of the first image's local one; a file with neither uses a 256-colour default.
bool measureGif(const FileBytes& f, ImageInfo& info)
{
    if (!f.has(0, 13))
        return false;
    int w = f.le16(6);
    int h = f.le16(8);
    const uint8_t flags = f.data[10];
    int bits = 0;
    if (flags & 0x80) {
        bits = (flags & 7) + 1;
        if (!f.has(13, std::size_t(3) << bits))
            return false;
    }
    if (bits == 0 || w == 0 || h == 0) {
        const std::size_t start = 13 + ((flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : 0);
        const std::size_t image = firstGifImage(f, start);
        if (image == 0)
            return false;
        if (w == 0 || h == 0) {
            w = f.le16(image + 5);
            h = f.le16(image + 7);
        }
        if (bits == 0) {
            const uint8_t local = f.data[image + 9];
            bits = (local & 0x80) ? (local & 7) + 1 : 8;
        }
    }
    if (w == 0 || h == 0)
        return false;
    info.width = w;
    info.height = h;
    info.bitsPerPixel = bits;
    return true;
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

constexpr std::size_t kBmpFileHeader = 14;

enum BmpCompression : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3 };

// 12: OS/2 1.x; 16 and 64: OS/2 2.x (short and full); 40: Windows; 52 and 56: with the
// colour masks (and alpha) in the header; 108 and 124: V4 and V5.
bool knownDibHeaderSize(uint32_t size)
{
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
        return true;
    default:
        return false;
    }
}

struct DibHeader {
    uint32_t size = 0;
    int width = 0;
    int height = 0; // negative: rows stored top row first
    int bits = 0;
    uint32_t compression = BiRgb;
};

// Reads and checks the info header at `at`. Only the forms Qt's reader can show (directly or
// after our header rewrite) pass: OS/2 2.x's Huffman and RLE24, embedded JPEG/PNG and odd
// depths fail here, cleanly.
bool readDibHeader(const FileBytes& f, std::size_t at, DibHeader& h)
{
    h.size = f.le32(at);
    if (!knownDibHeaderSize(h.size) || !f.has(at, h.size))
        return false;
    int planes = 0;
    if (h.size == 12) {
        h.width = f.le16(at + 4);
        h.height = f.le16(at + 6);
        planes = f.le16(at + 8);
        h.bits = f.le16(at + 10);
        h.compression = BiRgb;
    } else {
        h.width = int32_t(f.le32(at + 4));
        h.height = int32_t(f.le32(at + 8));
        planes = f.le16(at + 12);
        h.bits = f.le16(at + 14);
        h.compression = h.size >= 20 ? f.le32(at + 16) : BiRgb;
    }
    if (planes != 1 || h.width <= 0 || h.height == 0 || h.height == INT_MIN)
        return false;
    const bool os2 = h.size == 12 || h.size == 16 || h.size == 64;
    switch (h.compression) {
    case BiRgb:
        if (h.bits == 16 || h.bits == 32)
            return h.size != 12;
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24;
    case BiRle8:
        return h.bits == 8 && h.height > 0;
    case BiRle4:
        return h.bits == 4 && h.height > 0;
    case BiBitfields: // for OS/2 2.x the same number means Huffman 1D
        return !os2 && (h.bits == 16 || h.bits == 32);
    default:
        return false;
    }
}

int sniffBmp(const FileBytes& f)
{
    if (!f.startsWith("BM", 2) || !f.has(0, kBmpFileHeader + 4))
        return NotMine;
    const uint32_t headerSize = f.le32(kBmpFileHeader);
    if (!knownDibHeaderSize(headerSize))
        return NotMine;
    const uint32_t fileSize = f.le32(2);
    const uint32_t pixels = f.le32(10);
    if (fileSize != 0 && fileSize < kBmpFileHeader + headerSize)
        return NotMine;
    if (pixels < kBmpFileHeader + headerSize || pixels > uint32_t(INT_MAX))
        return NotMine;
    return Signature;
}

bool measureBmp(const FileBytes& f, ImageInfo& info, DibHeader* header = nullptr)
{
    if (sniffBmp(f) == NotMine)
        return false;
    DibHeader h;
    if (!readDibHeader(f, kBmpFileHeader, h))
        return false;
    info.width = h.width;
    info.height = h.height < 0 ? -h.height : h.height;
    info.bitsPerPixel = h.bits;
    if (header)
        *header = h;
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

bool measureBmpCodec(const FileBytes& f, ImageInfo& info)
{
    return measureBmp(f, info);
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

constexpr int kIconType = 1;
constexpr int kCursorType = 2;

int sniffIcon(const FileBytes& f, int type)
{
    if (!f.has(0, 6) || f.le16(0) != 0 || f.le16(2) != type)
        return NotMine;
    const std::size_t count = f.le16(4);
    const std::size_t directoryEnd = 6 + 16 * count;
    if (count == 0 || !f.has(0, directoryEnd))
        return NotMine;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * i;
        if (f.le32(e + 8) == 0 || f.le32(e + 12) < directoryEnd)
            return NotMine;
    }
    return Signature;
}

int sniffIco(const FileBytes& f) { return sniffIcon(f, kIconType); }
int sniffCur(const FileBytes& f) { return sniffIcon(f, kCursorType); }

bool plausibleIconBits(int bits)
{
    switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

// The depth stored in an entry's own data: a PNG's IHDR, or the BMP info header's bit count.
// A PNG entry is read as the directory's byte count says, so it must lie in the file. A bitmap
// entry is read as its header says, whatever the count: some writers count only the pixel rows,
// which for a small entry (a 1 x 4 one-bit cursor has 32 bytes of rows) is less than the header
// alone. Whether its rows are there is checked once its size is known (bitmapEntryFits).
int embeddedIconBits(const FileBytes& f, std::size_t at, std::size_t size, int* pngWidth, int* pngHeight)
{
    ImageInfo png;
    if (f.startsWith(kPngSignature, 8, at)) {
        if (!f.has(at, size) || !readPngHeader(f, at, png))
            return 0;
        *pngWidth = png.width;
        *pngHeight = png.height;
        return png.bitsPerPixel;
    }
    const uint32_t headerSize = f.le32(at);
    if (headerSize < 12 || !f.has(at, headerSize))
        return 0;
    const int bits = headerSize == 12 ? f.le16(at + 10) : f.le16(at + 14);
    return plausibleIconBits(bits) ? bits : 0;
}

// Whether a bitmap entry of w x h pixels at `at` holds what the reader takes from it: the info
// header, the colour table (as many entries as the header says are used, or all of them), the
// colour rows and, for a palette entry, the mask rows; each row padded to four bytes. (An entry
// of 16 bits or more carries its own transparency, and its mask is not read.)
bool bitmapEntryFits(const FileBytes& f, std::size_t at, int w, int h, int bits)
{
    const uint32_t headerSize = f.le32(at);
    const uint64_t used = headerSize >= 36 ? f.le32(at + 32) : 0;
    const uint64_t colours = bits <= 8 ? (used ? used : uint64_t(1) << bits) : 0;
    auto rowBytes = [w](int b) { return (uint64_t(w) * uint64_t(b) + 31) / 32 * 4; };
    const uint64_t need = uint64_t(std::max<uint32_t>(headerSize, 40)) + colours * 4
                          + uint64_t(h) * (rowBytes(bits) + (bits <= 8 ? rowBytes(1) : 0));
    return need <= f.size && f.has(at, std::size_t(need));
}

// The entry shown and reported: the largest, and of those the deepest; the first on a tie.
// An entry whose data lies outside the file is passed over.
bool measureIcon(const FileBytes& f, int type, ImageInfo& info, int* chosen)
{
    if (sniffIcon(f, type) == NotMine)
        return false;
    const int count = f.le16(4);
    int best = -1;
    qint64 bestArea = 0;
    int bestBits = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t e = 6 + 16 * std::size_t(i);
        int w = f.data[e] ? f.data[e] : 256;
        int h = f.data[e + 1] ? f.data[e + 1] : 256;
        const std::size_t size = f.le32(e + 8);
        const std::size_t offset = f.le32(e + 12);
        int pngWidth = 0, pngHeight = 0;
        const int embedded = embeddedIconBits(f, offset, size, &pngWidth, &pngHeight);
        if (embedded == 0)
            continue; // no readable picture there
        // A cursor's two directory fields hold the hotspot; an icon's depth field may be 0.
        const int directoryBits = type == kIconType ? f.le16(e + 6) : 0;
        const int bits = plausibleIconBits(directoryBits) ? directoryBits : embedded;
        if (pngWidth > 0 && (f.data[e] == 0 || f.data[e + 1] == 0)) {
            // "0" only says 256 or more; the PNG knows its size.
            w = pngWidth;
            h = pngHeight;
        }
        if (pngWidth == 0 && !bitmapEntryFits(f, offset, w, h, embedded))
            continue; // its rows run past the end of the file
        const qint64 area = qint64(w) * h;
        if (best < 0 || area > bestArea || (area == bestArea && bits > bestBits)) {
            best = i;
            bestArea = area;
            bestBits = bits;
            info.width = w;
            info.height = h;
            info.bitsPerPixel = bits;
        }
    }
    if (best < 0)
        return false;
    if (chosen)
        *chosen = best;
    return true;
}

bool measureIco(const FileBytes& f, ImageInfo& info) { return measureIcon(f, kIconType, info, nullptr); }
bool measureCur(const FileBytes& f, ImageInfo& info) { return measureIcon(f, kCursorType, info, nullptr); }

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

const Codec kPngCodec = {"PNG", sniffPng, measurePng, decodePng};
const CodecHeader kPngHeader = {"PNG", sniffPng, measurePng};
const Codec kGifCodec = {"GIF", sniffGif, measureGif, decodeGif};
const CodecHeader kGifHeader = {"GIF", sniffGif, measureGif};
const Codec kBmpCodec = {"BMP", sniffBmp, measureBmpCodec, decodeBmp};
const CodecHeader kBmpHeader = {"BMP", sniffBmp, measureBmpCodec};
const Codec kIcoCodec = {"ICO", sniffIco, measureIco, decodeIco};
const CodecHeader kIcoHeader = {"ICO", sniffIco, measureIco};
const Codec kCurCodec = {"CUR", sniffCur, measureCur, decodeCur};
const CodecHeader kCurHeader = {"CUR", sniffCur, measureCur};

} // namespace vv
