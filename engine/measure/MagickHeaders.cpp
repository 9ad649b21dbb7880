#include "MagickHeaders.h"

#include "HeaderReaders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace vv::magick {

namespace {

constexpr uint64_t kMaxInt = uint64_t(INT_MAX);

bool fits(uint64_t w, uint64_t h)
{
    return w > 0 && h > 0 && w <= kMaxInt && h <= kMaxInt;
}

// ---- PNM ----------------------------------------------------------------------------------

bool pnmSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next decimal number after whitespace and '#' comments.
bool pnmNumber(const HeaderBytes& f, std::size_t& pos, uint32_t& value)
{
    while (pos < f.size) {
        const uint8_t c = f.data[pos];
        if (pnmSpace(c)) {
            ++pos;
        } else if (c == '#') {
            while (pos < f.size && f.data[pos] != '\n' && f.data[pos] != '\r')
                ++pos;
        } else {
            break;
        }
    }
    uint64_t v = 0;
    int digits = 0;
    while (pos < f.size && f.data[pos] >= '0' && f.data[pos] <= '9') {
        v = v * 10 + uint64_t(f.data[pos] - '0');
        if (++digits > 10 || v > kMaxInt)
            return false;
        ++pos;
    }
    value = uint32_t(v);
    return digits > 0;
}

// ---- WordPerfect graphics -----------------------------------------------------------------

// WordPerfect's variable-length size: one byte below 0xFF, else 0xFF and a 16-bit value, which
// with its top bit set is the high half of a 31-bit value followed by the low half.
bool wpSize(const HeaderBytes& f, std::size_t& pos, uint32_t& value)
{
    if (!f.has(pos, 1))
        return false;
    const uint8_t b = f.data[pos++];
    if (b < 0xFF) {
        value = b;
        return true;
    }
    if (!f.has(pos, 2))
        return false;
    uint32_t v = f.le16(pos);
    pos += 2;
    if (v < 0x8000) {
        value = v;
        return true;
    }
    if (!f.has(pos, 2))
        return false;
    value = (v & 0x7FFF) << 16 | f.le16(pos);
    pos += 2;
    return true;
}

} // namespace

bool suffixIn(const HeaderBytes& f, std::initializer_list<const char*> suffixes)
{
    for (const char* s : suffixes) {
        if (f.suffix == s)
            return true;
    }
    return false;
}

bool pnmMagic(const HeaderBytes& f)
{
    return f.has(0, 3) && f.data[0] == 'P' && f.data[1] >= '1' && f.data[1] <= '6' && pnmSpace(f.data[2]);
}

bool readPnm(const HeaderBytes& f, Header& h)
{
    if (!pnmMagic(f))
        return false;
    const int kind = f.data[1] - '0';
    std::size_t pos = 2;
    uint32_t w = 0, ht = 0, maxval = 1;
    if (!pnmNumber(f, pos, w) || !pnmNumber(f, pos, ht))
        return false;
    if (kind != 1 && kind != 4) {
        if (!pnmNumber(f, pos, maxval) || maxval < 1 || maxval > 65535)
            return false;
    }
    // A single whitespace ends the header of the binary kinds; ASCII data starts after space too.
    if (!fits(w, ht) || pos >= f.size || !pnmSpace(f.data[pos]))
        return false;
    h.width = int(w);
    h.height = int(ht);
    switch (kind) {
    case 1: case 4: h.bitsPerPixel = 1; break;
    case 2: case 5: h.bitsPerPixel = maxval > 255 ? 16 : 8; break;
    default: h.bitsPerPixel = maxval > 255 ? 48 : 24; break;
    }
    h.alpha = false;
    return true;
}

bool readTga(const HeaderBytes& f, Header& h)
{
    if (!f.has(0, 18))
        return false;
    const uint8_t idLength = f.data[0];
    const uint8_t mapType = f.data[1];
    const uint8_t type = f.data[2];
    const uint16_t mapLength = f.le16(5);
    const uint8_t mapEntry = f.data[7];
    const uint16_t w = f.le16(12), ht = f.le16(14);
    const uint8_t depth = f.data[16];
    const uint8_t descriptor = f.data[17];
    const bool mapped = type == 1 || type == 9;
    const bool truecolour = type == 2 || type == 10;
    const bool grey = type == 3 || type == 11;
    if (!mapped && !truecolour && !grey)
        return false;
    if (mapType > 1 || (mapped && mapType != 1) || w == 0 || ht == 0)
        return false;
    if ((descriptor & 0xC0) != 0 || (descriptor & 0x0F) > 8)
        return false;
    uint64_t mapBytes = 0;
    if (mapType == 1) {
        if (mapLength == 0 || (mapEntry != 15 && mapEntry != 16 && mapEntry != 24 && mapEntry != 32))
            return false;
        mapBytes = uint64_t(mapLength) * ((mapEntry + 7) / 8);
    } else if (mapLength != 0) {
        return false;
    }
    if (mapped && depth != 8 && depth != 16)
        return false;
    if (truecolour && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return false;
    if (grey && depth != 8 && depth != 16)
        return false;
    const uint64_t dataStart = 18 + uint64_t(idLength) + mapBytes;
    const uint64_t pixelBytes = uint64_t(w) * ht * ((depth + 7) / 8);
    const bool rle = type >= 9;
    // A run packet (a count byte and one pixel) covers at most 128 pixels: a compressed file
    // shorter than that needs cannot hold its picture, and is refused before the library sizes it.
    const uint64_t rleBytes = (uint64_t(w) * ht + 127) / 128 * (1 + (depth + 7) / 8);
    if (dataStart + (rle ? rleBytes : pixelBytes) > f.size)
        return false;
    h.width = w;
    h.height = ht;
    if (mapped)
        h.bitsPerPixel = 8;
    else if (depth == 15)
        h.bitsPerPixel = 16;
    else
        h.bitsPerPixel = depth;
    h.alpha = (descriptor & 0x0F) > 0 || (grey && depth == 16);
    return true;
}

std::size_t dibPixelOffset(const HeaderBytes& f)
{
    const uint32_t size = f.le32(0);
    if ((size != 40 && size != 108 && size != 124) || !f.has(0, size))
        return 0;
    const int32_t w = int32_t(f.le32(4));
    const int32_t ht = int32_t(f.le32(8));
    const uint16_t planes = f.le16(12);
    const uint16_t bpp = f.le16(14);
    const uint32_t compression = f.le32(16);
    const uint32_t used = f.le32(32);
    if (planes != 1 || w <= 0 || ht == 0 || ht == INT32_MIN)
        return 0;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    const bool rle = compression == 1 || compression == 2;
    const bool valid = compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)
        || (compression == 3 && (bpp == 16 || bpp == 32));
    if (!valid || (rle && ht < 0))
        return 0;
    uint64_t colours = 0;
    if (bpp <= 8) {
        if (used > (1u << bpp))
            return 0;
        colours = used ? used : (1u << bpp);
    } else {
        if (used > 256)
            return 0;
        colours = used;
    }
    const uint64_t masks = (size == 40 && compression == 3) ? 12 : 0;
    const uint64_t offset = size + masks + 4 * colours;
    const uint64_t rows = uint64_t(ht < 0 ? -int64_t(ht) : int64_t(ht));
    const uint64_t rowBytes = (uint64_t(w) * bpp + 31) / 32 * 4;
    const uint64_t need = rle ? offset + 2 : offset + rowBytes * rows;
    if (need > f.size)
        return 0;
    return std::size_t(offset);
}

bool readDib(const HeaderBytes& f, Header& h)
{
    if (dibPixelOffset(f) == 0)
        return false;
    const int32_t ht = int32_t(f.le32(8));
    const uint16_t bpp = f.le16(14);
    const uint32_t size = f.le32(0);
    h.width = int32_t(f.le32(4));
    h.height = ht < 0 ? -ht : ht;
    h.bitsPerPixel = bpp;
    // Only V4 and V5 headers name an alpha mask; a 32-bit DIB without one holds padding.
    h.alpha = size >= 108 && (bpp == 16 || bpp == 32) && f.le32(52) != 0;
    return true;
}

bool readPcx(const HeaderBytes& f, Header& h)
{
    if (!f.has(0, 128) || f.size == 128 || f.data[0] != 0x0A || f.data[1] > 5 || f.data[2] > 1)
        return false;
    const uint8_t bits = f.data[3];
    const uint8_t planes = f.data[65];
    if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4)
        return false;
    const uint16_t xmin = f.le16(4), ymin = f.le16(6), xmax = f.le16(8), ymax = f.le16(10);
    if (xmax < xmin || ymax < ymin)
        return false;
    const uint32_t w = uint32_t(xmax) - xmin + 1, ht = uint32_t(ymax) - ymin + 1;
    const uint16_t bytesPerLine = f.le16(66);
    if (bytesPerLine == 0 || uint64_t(bytesPerLine) * 8 < uint64_t(w) * bits)
        return false;
    h.width = int(w);
    h.height = int(ht);
    h.bitsPerPixel = planes * bits;
    h.alpha = planes == 4 && bits == 8;
    return true;
}

bool readRle(const HeaderBytes& f, Header& h)
{
    if (!f.has(0, 16) || f.data[0] != 0x52 || f.data[1] != 0xCC)
        return false;
    const uint16_t w = f.le16(6), ht = f.le16(8);
    const uint8_t flags = f.data[10], channels = f.data[11], bits = f.data[12];
    const uint8_t mapChannels = f.data[13], mapLog = f.data[14];
    if (w == 0 || ht == 0 || channels == 0 || channels > 4 || bits != 8 || mapChannels > 3 || mapLog > 8)
        return false;
    const bool alpha = flags & 0x04;
    h.width = w;
    h.height = ht;
    h.bitsPerPixel = (channels + (alpha ? 1 : 0)) * 8;  // one channel with a colour map: 8
    h.alpha = alpha;
    return true;
}

bool readCut(const HeaderBytes& f, Header& h)
{
    if (!f.has(0, 9))
        return false;
    const uint16_t w = f.le16(0), ht = f.le16(2);
    if (w == 0 || ht == 0 || f.le16(4) != 0)
        return false;
    // The first line decides the bits per pixel, as the decoder guesses them: its byte count must
    // match its runs, and the pixels it holds give 8, 4 or 1 bits for the width.
    uint32_t remaining = f.le16(6);
    std::size_t pos = 8;
    uint64_t lineBytes = 0;
    for (;;) {
        if (!f.has(pos, 1))
            return false;
        const uint8_t run = f.data[pos++];
        const uint8_t count = run & 0x7F;
        if (count == 0)
            break;
        const uint32_t skip = run >= 0x80 ? 1 : count;
        if (!f.has(pos, skip + 1))
            return false;
        pos += skip;
        remaining -= skip + 1;
        lineBytes += count;
    }
    if (remaining != 1)
        return false;
    int bits = 0;
    if (lineBytes == w)
        bits = 8;
    if (2 * lineBytes == w)
        bits = 4;
    if (8 * lineBytes == w)
        bits = 1;
    if (bits == 0)
        return false;
    // Every line starts with its byte count: the lines must fit in the file.
    std::size_t line = 6;
    for (uint32_t y = 0; y < ht; ++y) {
        if (!f.has(line, 3))
            return false;
        line += 2 + std::size_t(f.le16(line));
    }
    if (line > f.size)
        return false;
    h.width = w;
    h.height = ht;
    h.bitsPerPixel = bits;
    h.alpha = false;
    return true;
}

bool readHrz(const HeaderBytes& f, Header& h)
{
    // 256 x 240 pixels of three 6-bit samples, nothing else: the size is the only mark.
    if (f.size != 256 * 240 * 3)
        return false;
    h.width = 256;
    h.height = 240;
    h.bitsPerPixel = 24;
    h.alpha = false;
    return true;
}

namespace {

// Where a MacPaint picture's data starts: after the 512-byte header, and after a 128-byte
// MacBinary header when one leads (the decoder tells them apart by the second byte). 0: not one.
std::size_t macDataOffset(const HeaderBytes& f)
{
    if (!f.has(0, 512) || f.data[0] != 0)
        return 0;
    if (f.data[1] == 0) {
        const uint32_t version = f.be32(0);
        return (version == 0 || version == 2 || version == 3) ? 512 : 0;
    }
    // MacBinary: file name length, then zero bytes at 74 and 82.
    if (f.data[1] > 63 || !f.has(0, 640) || f.data[74] != 0 || f.data[82] != 0)
        return 0;
    return 640;
}

} // namespace

bool readMac(const HeaderBytes& f, Header& h)
{
    if (macDataOffset(f) == 0)
        return false;
    h.width = 576;
    h.height = 720;
    h.bitsPerPixel = 1;
    h.alpha = false;
    return true;
}

std::size_t macRunsEnd(const HeaderBytes& f)
{
    // Walks the PackBits run headers the way the decoder reads them, without unpacking.
    std::size_t pos = macDataOffset(f);
    if (pos == 0)
        return 0;
    uint32_t produced = 0;
    while (produced < 720 * 72) {
        if (!f.has(pos, 1))
            return 0;
        const uint8_t rep = f.data[pos++];
        if (rep >= 128 || rep == 0) {
            if (!f.has(pos, 1))
                return 0;
            pos += 1;
            produced += uint8_t(~rep + 2);
        } else {
            if (!f.has(pos, rep + 1u))
                return 0;
            pos += rep + 1u;
            produced += rep + 1u;
        }
    }
    return pos;
}

bool macIsPaintBinary(const HeaderBytes& f)
{
    return macDataOffset(f) == 640 && f.startsWith("PNTG", 4, 65);
}

bool readArt(const HeaderBytes& f, Header& h)
{
    if (!f.has(0, 8))
        return false;
    const uint16_t w = f.le16(2), ht = f.le16(6);
    if (w == 0 || ht == 0)
        return false;
    const uint64_t rowBytes = (uint64_t(w) + 7) / 8;
    const uint64_t padded = rowBytes + (rowBytes & 1);
    if (f.size != 8 + padded * ht)
        return false;
    h.width = w;
    h.height = ht;
    h.bitsPerPixel = 1;
    h.alpha = false;
    return true;
}

bool wpgHeaderOk(const HeaderBytes& f)
{
    return f.has(0, 16) && f.startsWith("\xFFWPC", 4) && f.data[9] == 0x16
        && (f.data[10] == 1 || f.data[10] == 2) && f.le16(12) == 0 && f.le32(4) >= 16 && f.le32(4) < f.size;
}

namespace {

// Walks a WPG's records the way the decoder does (level 1: type and size; level 2: class, type,
// extension and size), calling visit(type offset, type, data offset, data size) for each whole
// record. Like the decoder, it goes on past an end record and stops at the first record that runs
// past the end of the file. visit returns false to stop.
template <typename Visit>
void walkWpg(const HeaderBytes& f, Visit visit)
{
    if (!wpgHeaderOk(f))
        return;
    std::size_t pos = f.le32(4);
    const bool level1 = f.data[10] == 1;
    while (pos < f.size) {
        if (!level1)
            pos += 1;                          // record class
        if (!f.has(pos, 1))
            return;
        const std::size_t typeAt = pos++;
        uint32_t extension = 0, length = 0;
        if ((!level1 && !wpSize(f, pos, extension)) || !wpSize(f, pos, length) || !f.has(pos, length))
            return;
        if (!visit(typeAt, f.data[typeAt], pos, length))
            return;
        pos += length;
    }
}

} // namespace

bool readWpgBitmap(const HeaderBytes& f, Header& h)
{
    const bool level1 = wpgHeaderOk(f) && f.data[10] == 1;
    bool found = false;
    walkWpg(f, [&](std::size_t, uint8_t type, std::size_t pos, uint32_t length) {
        Header b;
        if (level1 && type == 0x0B && length >= 10) {          // bitmap, type 1
            b.width = f.le16(pos);
            b.height = f.le16(pos + 2);
            b.bitsPerPixel = f.le16(pos + 4);
        } else if (level1 && type == 0x14 && length >= 20) {   // bitmap, type 2 (may be turned)
            b.width = f.le16(pos + 10);
            b.height = f.le16(pos + 12);
            b.bitsPerPixel = f.le16(pos + 14);
            const int angle = f.le16(pos) & 0x0FFF;
            if (angle == 90 || angle == 270)
                std::swap(b.width, b.height);
        } else if (!level1 && type == 0x0E && length >= 6 && f.data[pos + 5] <= 1) {  // known compression
            static const int depths[9] = {0, 1, 2, 4, 8, 0, 0, 0, 24};
            const uint8_t code = f.data[pos + 4];
            b.width = f.le16(pos);
            b.height = f.le16(pos + 2);
            b.bitsPerPixel = code < 9 ? depths[code] : 0;
        } else {
            return true;
        }
        if (b.width <= 0 || b.height <= 0 || b.bitsPerPixel <= 0 || b.bitsPerPixel > 24)
            return !level1;  // level 1 rejects the file; level 2 skips a bitmap it cannot read
        h = b;
        found = true;
        return false;
    });
    return found;
}

void blankWpgEmbeddedFiles(uint8_t* wpg, std::size_t size)
{
    const HeaderBytes f{wpg, size, {}};
    const bool level1 = wpgHeaderOk(f) && f.data[10] == 1;
    std::vector<std::size_t> embedded;
    walkWpg(f, [&](std::size_t typeAt, uint8_t type, std::size_t, uint32_t) {
        if ((level1 && (type == 0x11 || type == 0x1B)) || (!level1 && type == 0x12))
            embedded.push_back(typeAt);
        return true;
    });
    for (std::size_t at : embedded)
        wpg[at] = 0;  // a record type the decoder skips
}

bool wmfHeaderOk(const HeaderBytes& f)
{
    static const uint8_t placeable[4] = {0xD7, 0xCD, 0xC6, 0x9A};
    auto standard = [&](std::size_t o) {
        return f.has(o, 18) && (f.data[o] == 1 || f.data[o] == 2) && f.data[o + 1] == 0 && f.data[o + 2] == 9
            && f.data[o + 3] == 0 && f.data[o + 4] == 0 && f.data[o + 5] == 3;
    };
    if (f.startsWith(reinterpret_cast<const char*>(placeable), 4))
        return standard(22);
    return standard(0);
}

std::vector<uint32_t> parseCutPalette(const uint8_t* pal, std::size_t size)
{
    const HeaderBytes f{pal, size, {}};
    if (!f.has(0, 40) || !f.startsWith("AH", 2))
        return {};
    const uint32_t maxIndex = f.le16(12);
    if (maxIndex < 1)
        return {};
    // A maximum of 0 means full scale; the decoder reads 16-bit samples.
    auto scale = [](uint32_t v, uint32_t max) {
        const double m = max ? max : 65535;
        return int(std::min(255.0, std::floor(v * 255.0 / m + 0.5)));
    };
    const uint32_t maxR = f.le16(14), maxG = f.le16(16), maxB = f.le16(18);
    std::vector<uint32_t> colours;
    colours.reserve(std::size_t(maxIndex) + 1);
    std::size_t pos = 40;
    for (uint32_t i = 0; i <= maxIndex; ++i) {
        // Entries never straddle a 512-byte block: the rest of a block is padding.
        if (pos % 512 > 512 - 6)
            pos = (pos / 512 + 1) * 512;
        colours.push_back(0xFF000000u | uint32_t(scale(f.le16(pos), maxR)) << 16 | uint32_t(scale(f.le16(pos + 2), maxG)) << 8
                          | uint32_t(scale(f.le16(pos + 4), maxB)));
        pos += 6;
    }
    return colours;
}

} // namespace vv::magick

// ---- the header sides of the types ----------------------------------------------------------

namespace vv {

namespace {

using magick::Header;

bool measureWith(bool (*read)(const HeaderBytes&, Header&), const HeaderBytes& f, HeaderInfo& info)
{
    Header h;
    if (!read(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

int byName(const HeaderBytes& f, std::initializer_list<const char*> suffixes, bool strict)
{
    if (magick::suffixIn(f, suffixes))
        return PlausibleByName;
    return strict ? Plausible : NotMine;
}

// A type known only by its header: plausible when the header checks out, more so under its names.
int sniffWith(bool (*read)(const HeaderBytes&, Header&), const HeaderBytes& f, std::initializer_list<const char*> suffixes)
{
    Header h;
    return read(f, h) ? byName(f, suffixes, true) : NotMine;
}

#define VV_MAGICK_MEASURE(fn, reader) \
    bool measure##fn(const HeaderBytes& f, HeaderInfo& i) { return measureWith(reader, f, i); }

VV_MAGICK_MEASURE(Pnm, magick::readPnm)
VV_MAGICK_MEASURE(Rle, magick::readRle)
VV_MAGICK_MEASURE(Pcx, magick::readPcx)
VV_MAGICK_MEASURE(Tga, magick::readTga)
VV_MAGICK_MEASURE(Hrz, magick::readHrz)
VV_MAGICK_MEASURE(Art, magick::readArt)
VV_MAGICK_MEASURE(Mac, magick::readMac)
VV_MAGICK_MEASURE(Dib, magick::readDib)
VV_MAGICK_MEASURE(Cut, magick::readCut)
// The decoder returns a WPG's bitmaps (it draws no vector records): the first bitmap record gives
// the size and depth.
VV_MAGICK_MEASURE(Wpg, magick::readWpgBitmap)
#undef VV_MAGICK_MEASURE

int sniffPnm(const HeaderBytes& f)
{
    return magick::pnmMagic(f) ? Signature : NotMine;
}

int sniffRle(const HeaderBytes& f)
{
    return f.startsWith("\x52\xCC", 2) ? Signature : NotMine;
}

int sniffPcx(const HeaderBytes& f)
{
    // A weak magic (0x0A, version, encoding, bits), so the whole geometry must check out too.
    Header h;
    return magick::readPcx(f, h) ? Signature : NotMine;
}

int sniffTga(const HeaderBytes& f)
{
    return sniffWith(magick::readTga, f, {"tga", "vda", "icb", "vst"});
}

int sniffHrz(const HeaderBytes& f)
{
    Header h;
    if (!magick::readHrz(f, h))
        return NotMine;
    // Without the suffix, only if the first row holds 6-bit samples as the format stores them.
    bool sixBit = true;
    for (std::size_t i = 0; i < 256 * 3 && sixBit; ++i)
        sixBit = f.data[i] < 64;
    return byName(f, {"hrz"}, sixBit);
}

int sniffArt(const HeaderBytes& f)
{
    Header h;
    if (!magick::readArt(f, h))
        return NotMine;
    return byName(f, {"art"}, f.le16(0) == 0 && f.le16(4) == 0);
}

int sniffMac(const HeaderBytes& f)
{
    // The 512-byte header holds little to check, so the runs must cover the page and end near the
    // end of the file (a MacBinary PNTG file may carry a resource fork after them).
    Header h;
    if (!magick::readMac(f, h))
        return NotMine;
    const std::size_t end = magick::macRunsEnd(f);
    if (end == 0 || (!magick::macIsPaintBinary(f) && f.size - end > 2048))
        return NotMine;
    return byName(f, {"mac", "pnt", "pntg"}, true);
}

int sniffDib(const HeaderBytes& f)
{
    return sniffWith(magick::readDib, f, {"dib"});
}

int sniffCut(const HeaderBytes& f)
{
    return sniffWith(magick::readCut, f, {"cut"});
}

int sniffWmf(const HeaderBytes& f)
{
    return magick::wmfHeaderOk(f) ? Signature : NotMine;
}

int sniffWpg(const HeaderBytes& f)
{
    return f.startsWith("\xFFWPC", 4) ? Signature : NotMine;
}

// ---- what a decode reads at most ----------------------------------------------------------

// The header (within the first 64 KB, or it does not measure) and the samples: binary ones as
// stored, plain ones as decimal numbers of up to five digits with the whitespace between them.
std::size_t pnmReadBound(const HeaderBytes& f)
{
    magick::Header h;
    if (!magick::readPnm(f, h))
        return 0; // perhaps only the start is too short: the whole file decides
    const std::size_t w = std::size_t(h.width), rows = std::size_t(h.height);
    const bool plain = f.data[1] <= '3';
    const std::size_t data = plain ? w * rows * std::size_t(std::max(1, h.bitsPerPixel / 8)) * 8
                                   : (w * std::size_t(h.bitsPerPixel) + 7) / 8 * rows;
    return (std::size_t(64) << 10) + data;
}

// The 128-byte header, the rows at run-length coding's worst (a run byte before every byte), and
// the 256-colour palette after them.
std::size_t pcxReadBound(const HeaderBytes& f)
{
    magick::Header h;
    if (!magick::readPcx(f, h))
        return f.size; // no decode gets past this header
    const std::size_t rowBytes = std::size_t(f.le16(66)) * f.data[65];
    return 128 + 2 * rowBytes * std::size_t(h.height) + 769 + 0x10000;
}

} // namespace

// PNM and PCX keep their whole header in the first bytes (or fail there and are read whole).
const HeaderReader kPnmReader = {"PNM", sniffPnm, measurePnm, nullptr, true, pnmReadBound};
const HeaderReader kRleReader = {"RLE", sniffRle, measureRle, nullptr, false, nullptr};
const HeaderReader kWpgReader = {"WPG", sniffWpg, measureWpg, nullptr, false, nullptr};
// A WMF's size comes from its bounding box and units, which for a file without the placeable
// header means scanning every record: GraphicsMagick's ping does that, in the rest of the engine.
const HeaderReader kWmfReader = {"WMF", sniffWmf, nullptr, nullptr, false, nullptr};
const HeaderReader kPcxReader = {"PCX", sniffPcx, measurePcx, nullptr, true, pcxReadBound};
const HeaderReader kDibReader = {"DIB", sniffDib, measureDib, nullptr, false, nullptr};
const HeaderReader kTgaReader = {"TGA", sniffTga, measureTga, nullptr, false, nullptr};
const HeaderReader kCutReader = {"CUT", sniffCut, measureCut, nullptr, false, nullptr};
const HeaderReader kHrzReader = {"HRZ", sniffHrz, measureHrz, nullptr, false, nullptr};
const HeaderReader kMacReader = {"MAC", sniffMac, measureMac, nullptr, false, nullptr};
const HeaderReader kArtReader = {"ART", sniffArt, measureArt, nullptr, false, nullptr};

} // namespace vv
