// Device-independent bitmaps inside metafile records (bitmap blits and pattern brushes).

#include "EmfRecords.h"

#include "../ImageTypes.h"

#include <bit>
#include <vector>

namespace vv::emf {

namespace {

// Compression codes from the bitmap info header. Only uncompressed data, or bit fields at 16 or 32
// bits, gets past the checks below.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // shift is the number of zero bits below the mask and max is the mask shifted down. For
    // example, mask 0x03E0 gives shift 5 and max 31. A zero mask leaves max at 0, so value() gives
    // 0.
    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    int value(uint32_t px) const
    {
        if (!max)
            return 0;
        // Scales the field to 0..255, rounding to nearest. For example, with max 31 a field of 16
        // gives (4080 + 15) / 31 = 132. The 64-bit product keeps a 32-bit field times 255 from
        // overflowing.
        return int((uint64_t((px & mask) >> shift) * 255 + max / 2) / max);
    }
};

} // namespace

QImage dibToImage(const Record& r, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
                  bool paletteIndices)
{
    // Both byte ranges must lie inside the record, and at least the 12-byte core header must be
    // present.
    if (!r.has(offBmi, cbBmi) || !r.has(offBits, cbBits) || cbBmi < 12)
        return {};
    const uint32_t hdrSize = r.u32(offBmi);
    if (hdrSize < 12 || hdrSize > cbBmi)
        return {};

    int64_t width = 0, height = 0;
    int bpp = 0;
    uint32_t compression = kBiRgb;
    uint32_t clrUsed = 0;
    // A header under 40 bytes is read as the 12-byte core form, which has 16-bit sizes and no
    // compression or colour count. Any other size below 40 is refused.
    bool core = hdrSize < 40;
    if (core) {
        if (hdrSize != 12)
            return {};
        width = r.u16(offBmi + 4);
        height = r.u16(offBmi + 6);
        bpp = r.u16(offBmi + 10);
    } else {
        width = r.i32(offBmi + 4);
        height = r.i32(offBmi + 8);
        bpp = r.u16(offBmi + 14);
        compression = r.u32(offBmi + 16);
        clrUsed = r.u32(offBmi + 32);
    }
    // A negative info-header height means rows are stored top to bottom. Core sizes are unsigned,
    // so they are always bottom-up.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // The size is checked before any stride or image is computed from it.
    if (!sizeAllowed(width, height) || width * height > kMaxDibPixels)
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};
    if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
        return {};

    // Bit-field masks: after a plain 40-byte header, or inside the larger ones.
    uint64_t tableAt = uint64_t(offBmi) + hdrSize;
    Channel red, green, blue;
    if (bpp == 16 || bpp == 32) {
        if (compression == kBiBitfields) {
            // Headers of 52 bytes or more hold the three masks at offset 40. After a plain 40-byte
            // header the masks follow it, so the colour table start moves 12 bytes further on.
            const uint64_t masksAt = hdrSize >= 52 ? uint64_t(offBmi) + 40 : tableAt;
            if (hdrSize < 52) {
                if (tableAt + 12 > uint64_t(offBmi) + cbBmi)
                    return {};
                tableAt += 12;
            }
            red = Channel(r.u32(masksAt));
            green = Channel(r.u32(masksAt + 4));
            blue = Channel(r.u32(masksAt + 8));
        } else if (bpp == 16) {
            // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8, with the
            // top byte ignored.
            red = Channel(0x7C00);
            green = Channel(0x03E0);
            blue = Channel(0x001F);
        } else {
            red = Channel(0x00FF0000);
            green = Channel(0x0000FF00);
            blue = Channel(0x000000FF);
        }
    }

    // Colour table: what the header asks for, as far as the header bytes hold it; missing
    // entries stay black.
    std::vector<QRgb> table;
    if (bpp <= 8) {
        const uint32_t full = 1u << bpp;
        // A zero or oversized colour count means a full table. For example, bpp 4 with clrUsed 6
        // reads 6 entries and leaves the other 10 black.
        const uint32_t wanted = (clrUsed == 0 || clrUsed > full) ? full : clrUsed;
        table.assign(full, qRgb(0, 0, 0));
        const uint64_t tableEnd = uint64_t(offBmi) + cbBmi;
        // With paletteIndices, each entry is a 2-byte index and its low byte is shown as a grey
        // level. Otherwise entries are 3-byte triples under a core header and 4-byte quads under
        // any other.
        const int entry = paletteIndices ? 2 : (core ? 3 : 4);
        for (uint32_t i = 0; i < wanted; ++i) {
            const uint64_t at = tableAt + uint64_t(i) * entry;
            if (at + entry > tableEnd)
                break;
            if (paletteIndices) {
                const int v = r.u16(at) & 0xFF;
                table[i] = qRgb(v, v, v);
            } else {
                // Table entries are stored blue, green, red.
                table[i] = qRgb(r.data[at + 2], r.data[at + 1], r.data[at]);
            }
        }
    }

    // Rows are padded to whole 4-byte words. For example, width 10 at 24 bpp is 240 bits, which
    // gives (240 + 31) / 32 = 8 words, or 32 bytes.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // Every row must fit in the pixel bytes the record declares, or nothing is decoded.
    if (stride * uint64_t(height) > cbBits)
        return {};

    QImage img(int(width), int(height), QImage::Format_RGB32);
    if (img.isNull())
        return {};
    const uint8_t* bits = r.data + offBits;
    const int w = int(width);
    for (int y = 0; y < int(height); ++y) {
        // A bottom-up bitmap stores its last row first, so output row y reads stored row height −
        // 1 − y.
        const uint8_t* row = bits + stride * uint64_t(topDown ? y : int(height) - 1 - y);
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(y));
        switch (bpp) {
        case 1:
            for (int x = 0; x < w; ++x)
                out[x] = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                out[x] = table[row[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                // 16-bit pixels are little-endian.
                const uint32_t px = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
                out[x] = qRgb(red.value(px), green.value(px), blue.value(px));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + 4 * x;
                const uint32_t px = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                out[x] = qRgb(red.value(px), green.value(px), blue.value(px));
            }
            break;
        }
    }
    return img;
}

} // namespace vv::emf
