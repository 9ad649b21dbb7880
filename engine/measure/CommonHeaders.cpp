#include "CommonHeaders.h"

#include "HeaderReaders.h"

#include <algorithm>
#include <climits>

namespace vv {

// ---- PNG ----------------------------------------------------------------------------------

namespace png {

// Width, height and stored depth from the IHDR chunk at `at` (the start of a PNG stream).
bool readPngHeader(const HeaderBytes& f, std::size_t at, HeaderInfo& info)
{
    if (!f.startsWith(kSignature, 8, at) || !f.has(at + 8, 8 + 13))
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
} // namespace png

namespace {

int sniffPng(const HeaderBytes& f)
{
    return f.startsWith(png::kSignature, 8) ? Signature : NotMine;
}

bool measurePng(const HeaderBytes& f, HeaderInfo& info)
{
    return png::readPngHeader(f, 0, info);
}

} // namespace

// ---- GIF ----------------------------------------------------------------------------------

namespace gif {

std::size_t firstImage(const HeaderBytes& f, std::size_t p)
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

std::size_t firstImage(const HeaderBytes& f)
{
    if (!f.has(0, 13))
        return 0;
    const uint8_t flags = f.data[10];
    return firstImage(f, 13 + ((flags & 0x80) ? std::size_t(3) << ((flags & 7) + 1) : 0));
}

} // namespace gif

namespace {

int sniffGif(const HeaderBytes& f)
{
    return f.startsWith("GIF87a", 6) || f.startsWith("GIF89a", 6) ? Signature : NotMine;
}

// The size is the logical screen's (the first frame is shown on a canvas of that size); a screen
// with a side of 0 gives the first image's size instead. The depth is the size of the global colour
// table, or of the first image's local one; a file with neither uses a 256-colour default.
bool measureGif(const HeaderBytes& f, HeaderInfo& info)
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
        const std::size_t image = gif::firstImage(f, start);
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

} // namespace

// ---- BMP ----------------------------------------------------------------------------------

namespace bmp {

namespace {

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

// Reads and checks the info header at `at`. Only the forms Qt's reader can show (directly or
// after our header rewrite) pass: OS/2 2.x's Huffman and RLE24, embedded JPEG/PNG and odd
// depths fail here, cleanly.
bool readDibHeader(const HeaderBytes& f, std::size_t at, DibHeader& h)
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

int sniffBmp(const HeaderBytes& f)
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

} // namespace

bool measureBmp(const HeaderBytes& f, HeaderInfo& info, DibHeader* header)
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

} // namespace bmp

// ---- ICO and CUR --------------------------------------------------------------------------

namespace ico {

namespace {

int sniffIcon(const HeaderBytes& f, int type)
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
int embeddedIconBits(const HeaderBytes& f, std::size_t at, std::size_t size, int* pngWidth, int* pngHeight)
{
    HeaderInfo png;
    if (f.startsWith(png::kSignature, 8, at)) {
        if (!f.has(at, size) || !png::readPngHeader(f, at, png))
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
bool bitmapEntryFits(const HeaderBytes& f, std::size_t at, int w, int h, int bits)
{
    const uint32_t headerSize = f.le32(at);
    const uint64_t used = headerSize >= 36 ? f.le32(at + 32) : 0;
    const uint64_t colours = bits <= 8 ? (used ? used : uint64_t(1) << bits) : 0;
    auto rowBytes = [w](int b) { return (uint64_t(w) * uint64_t(b) + 31) / 32 * 4; };
    const uint64_t need = uint64_t(std::max<uint32_t>(headerSize, 40)) + colours * 4
                          + uint64_t(h) * (rowBytes(bits) + (bits <= 8 ? rowBytes(1) : 0));
    return need <= f.size && f.has(at, std::size_t(need));
}

} // namespace

// An entry whose data lies outside the file is passed over; the first wins a tie.
bool measureIcon(const HeaderBytes& f, int type, HeaderInfo& info, int* chosen)
{
    if (sniffIcon(f, type) == NotMine)
        return false;
    const int count = f.le16(4);
    int best = -1;
    long long bestArea = 0;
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
        const long long area = static_cast<long long>(w) * h;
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

} // namespace ico

namespace {

int sniffBmp(const HeaderBytes& f) { return bmp::sniffBmp(f); }
bool measureBmp(const HeaderBytes& f, HeaderInfo& info) { return bmp::measureBmp(f, info); }
int sniffIco(const HeaderBytes& f) { return ico::sniffIcon(f, ico::kIconType); }
int sniffCur(const HeaderBytes& f) { return ico::sniffIcon(f, ico::kCursorType); }
bool measureIco(const HeaderBytes& f, HeaderInfo& info) { return ico::measureIcon(f, ico::kIconType, info, nullptr); }
bool measureCur(const HeaderBytes& f, HeaderInfo& info) { return ico::measureIcon(f, ico::kCursorType, info, nullptr); }

// ---- what a decode reads at most ----------------------------------------------------------

// Room for what a real file holds besides its pixels: colour profiles, text, EXIF and XMP blocks.
constexpr std::size_t kOtherChunks = std::size_t(64) << 20;

// The pixel rows with their filter bytes (an interlaced file adds a few bytes a row), stored at
// worst (deflate's stored blocks), in chunks of any size real writers use.
std::size_t pngReadBound(const HeaderBytes& f)
{
    HeaderInfo info;
    if (!measurePng(f, info))
        return f.size; // no decode gets past this header
    const std::size_t rowBytes = (std::size_t(info.width) * std::size_t(info.bitsPerPixel) + 7) / 8;
    const std::size_t rows = std::size_t(info.height) * (rowBytes + 1 + 8);
    return kOtherChunks + rows + rows / 8;
}

// The first picture's data, at the LZW code size's worst (12 bits a pixel), with its blocks'
// length bytes, and the extension blocks before it.
std::size_t gifReadBound(const HeaderBytes& f)
{
    HeaderInfo info;
    if (!measureGif(f, info))
        return 0; // perhaps only the start is too short: the whole file decides
    return std::size_t(16 << 20) + std::size_t(info.width) * std::size_t(info.height) * 2;
}

// The pixel rows after the header and colour table; run-length data takes at most two bytes a
// pixel and two a row.
std::size_t bmpReadBound(const HeaderBytes& f)
{
    HeaderInfo info;
    bmp::DibHeader h;
    if (!bmp::measureBmp(f, info, &h))
        return f.size;
    const std::size_t w = std::size_t(info.width), rows = std::size_t(info.height);
    const std::size_t pixels = h.compression == bmp::BiRle8 || h.compression == bmp::BiRle4
                                   ? (2 * w + 2) * rows + 2
                                   : (w * std::size_t(h.bits) + 31) / 32 * 4 * rows;
    const std::size_t table = bmp::kBmpFileHeader + std::size_t(h.size) + 12 + 4 * 256;
    return std::max<std::size_t>(f.le32(10), table) + pixels + 0x10000;
}

} // namespace

// PNG, GIF and BMP keep their whole header in the first bytes (or fail there and are read whole).
const HeaderReader kPngReader = {"PNG", sniffPng, measurePng, nullptr, true, pngReadBound};
const HeaderReader kGifReader = {"GIF", sniffGif, measureGif, nullptr, true, gifReadBound};
const HeaderReader kBmpReader = {"BMP", sniffBmp, measureBmp, nullptr, true, bmpReadBound};
const HeaderReader kIcoReader = {"ICO", sniffIco, measureIco, nullptr, false, nullptr};
const HeaderReader kCurReader = {"CUR", sniffCur, measureCur, nullptr, false, nullptr};

} // namespace vv
