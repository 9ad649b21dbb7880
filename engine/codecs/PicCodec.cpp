// PC Paint pictures (.PIC), the format with the little-endian magic 0x1234.
//
// Header (17 bytes): magic, width, height, x and y offset, plane info (low nibble bits per pixel
// in a plane, high nibble planes - 1), palette flag 0xFF, video mode, palette type and palette
// length; the palette bytes follow, then the number of packed blocks (0: the pixels are stored
// as they are). A block is its packed length (with its 5-byte head), its unpacked length and a
// run marker; in it, marker, count, value is a run (count 0: a 16-bit count follows), any
// other byte is itself.
//
// Pixels: rows from the bottom up, (width * bits + 7) / 8 bytes each, most significant bits
// first; with several planes each plane is a whole picture of such rows, plane 0 first.
// Palette types: 0 none (the adapter's default colours), 1 CGA palette number and background,
// 2 PCjr colour numbers, 3 EGA colour numbers, 4 and 5 RGB triples (0..63).
//
// Pixel data that ends before the picture is complete fails the decode.

#include "CodecList.h"

#include "../measure/OwnHeaders.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <vector>

namespace vv {

namespace {

using pic::kHeaderSize;
using pic::PicHeader;
using pic::readHeader;


// The 16 colours of the PC text and EGA modes.
constexpr std::array<QRgb, 16> kPc16 = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

// The CGA four-colour palettes in PC Paint's numbering (as colours of kPc16): palette 1, palette
// 0 and the colour-burst-off palette, at low and then at high intensity. Colour 0 is the
// background.
constexpr int kCgaPalettes[6][4] = {{0, 3, 5, 7}, {0, 2, 4, 6}, {0, 3, 4, 7},
                                    {0, 11, 13, 15}, {0, 10, 12, 14}, {0, 11, 12, 15}};

// An EGA colour number: bits 0-2 blue, green, red at two thirds, bits 3-5 the same at one third.
QRgb egaColour(int n)
{
    const int b = (n & 1 ? 0xAA : 0) + (n & 8 ? 0x55 : 0);
    const int g = (n & 2 ? 0xAA : 0) + (n & 16 ? 0x55 : 0);
    const int r = (n & 4 ? 0xAA : 0) + (n & 32 ? 0x55 : 0);
    return qRgb(r, g, b);
}

int from63(int v)
{
    return (v * 255 + 31) / 63;
}

// The VGA's power-on 256 colours: the 16 EGA colours, 16 greys, then 24 hues at three
// saturations for each of three brightnesses, and 8 blacks.
void vgaDefault(std::vector<QRgb>& pal)
{
    static constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    static constexpr int kLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // The hue circle from blue through magenta, red, yellow, green and cyan, as level numbers.
    static constexpr int kHues[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    pal.assign(256, qRgb(0, 0, 0));
    for (int i = 0; i < 16; ++i)
        pal[std::size_t(i)] = kPc16[std::size_t(i)];
    for (int i = 0; i < 16; ++i)
        pal[std::size_t(16 + i)] = qRgb(from63(kGreys[i]), from63(kGreys[i]), from63(kGreys[i]));
    for (int group = 0; group < 9; ++group) {
        for (int hue = 0; hue < 24; ++hue) {
            const int* l = kLevels[group];
            pal[std::size_t(32 + group * 24 + hue)] =
                qRgb(from63(l[kHues[hue][0]]), from63(l[kHues[hue][1]]), from63(l[kHues[hue][2]]));
        }
    }
}

std::vector<QRgb> buildPalette(const FileBytes& f, const PicHeader& h)
{
    const int count = 1 << h.depth();
    std::vector<QRgb> pal;
    switch (h.depth()) {
    case 1: pal = {qRgb(0, 0, 0), qRgb(255, 255, 255)}; break;
    case 2:
        for (int c : kCgaPalettes[0])
            pal.push_back(kPc16[std::size_t(c)]);
        break;
    case 8: vgaDefault(pal); break;
    default: // 3 to 7 bits: the 16 colours, then black (5 to 7 bits have no default colours)
        pal.assign(std::size_t(count), qRgb(0, 0, 0));
        std::copy_n(kPc16.begin(), std::min(count, 16), pal.begin());
        break;
    }

    // The palette bytes are read only where the file holds them.
    const std::size_t avail = f.has(h.paletteAt, h.paletteSize) ? h.paletteSize : 0;
    const uint8_t* p = f.data + h.paletteAt;
    switch (h.paletteType) {
    case 1:
        if (h.depth() == 2 && avail >= 1) {
            const int which = p[0] < 6 ? p[0] : 0;
            for (int i = 0; i < 4; ++i)
                pal[std::size_t(i)] = kPc16[std::size_t(kCgaPalettes[which][i])];
            if (avail >= 2)
                pal[0] = kPc16[p[1] & 15];
        }
        break;
    case 2:
        for (std::size_t i = 0; i < avail && i < std::size_t(count); ++i)
            pal[i] = kPc16[p[i] & 15];
        break;
    case 3:
        for (std::size_t i = 0; i < avail && i < std::size_t(count); ++i)
            pal[i] = egaColour(p[i] & 63);
        break;
    case 4:
    case 5: {
        const std::size_t entries = std::min(avail / 3, std::size_t(count));
        // Some writers stored 8-bit values; a value above 63 gives them away.
        bool eightBit = false;
        for (std::size_t i = 0; i < entries * 3; ++i)
            eightBit = eightBit || p[i] > 63;
        for (std::size_t i = 0; i < entries; ++i) {
            const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
            pal[i] = eightBit ? qRgb(r, g, b) : qRgb(from63(r), from63(g), from63(b));
        }
        break;
    }
    default: break;
    }
    return pal;
}

// Unpacks the blocks into `out` (exactly its size); bytes past the picture are ignored.
bool unpackBlocks(const FileBytes& f, std::size_t pos, int blocks, std::vector<uint8_t>& out)
{
    std::size_t written = 0;
    const std::size_t total = out.size();
    for (int b = 0; b < blocks && written < total; ++b) {
        if (!f.has(pos, 5))
            return false;
        const std::size_t packed = f.le16(pos);
        const uint8_t marker = f.data[pos + 4];
        if (packed < 5 || !f.has(pos, packed))
            return false;
        const std::size_t end = pos + packed;
        std::size_t in = pos + 5;
        while (in < end && written < total) {
            const uint8_t byte = f.data[in++];
            if (byte != marker) {
                out[written++] = byte;
                continue;
            }
            if (in >= end)
                return false;
            std::size_t count = f.data[in++];
            if (count == 0) {
                if (end - in < 2)
                    return false;
                count = f.le16(in);
                in += 2;
            }
            if (in >= end)
                return false;
            const uint8_t value = f.data[in++];
            count = std::min(count, total - written);
            std::memset(out.data() + written, value, count);
            written += count;
        }
        pos = end;
    }
    return written == total;
}

bool decode(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    PicHeader h;
    if (!readHeader(f, h))
        return false;
    const std::size_t countAt = kHeaderSize + h.paletteSize;
    if (!f.has(countAt, 2))
        return false;
    const int blocks = f.le16(countAt);
    const std::size_t dataAt = countAt + 2;

    const std::size_t rowBytes = (std::size_t(h.width) * std::size_t(h.bits) + 7) / 8;
    const std::size_t planeBytes = rowBytes * std::size_t(h.height);
    const std::size_t total = planeBytes * std::size_t(h.planes);
    // Refuse before allocating what the file cannot hold (a 5-byte run gives at most 65535 bytes).
    const std::size_t avail = f.size - std::min(f.size, dataAt);
    if (blocks == 0 ? avail < total : uint64_t(avail) * 13107 < total)
        return false;

    std::vector<uint8_t> pixels;
    const uint8_t* src = nullptr;
    if (blocks == 0) {
        src = f.data + dataAt;
    } else {
        pixels.resize(total);
        if (!unpackBlocks(f, dataAt, blocks, pixels))
            return false;
        src = pixels.data();
    }

    const std::vector<QRgb> pal = buildPalette(f, h);
    QImage image(h.width, h.height, QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    image.setColorTable(QList<QRgb>(pal.begin(), pal.end()));

    const int bits = h.bits;
    const unsigned mask = (1u << bits) - 1;
    for (int y = 0; y < h.height; ++y) {
        uchar* line = image.scanLine(h.height - 1 - y); // the first stored row is the bottom one
        for (int x = 0; x < h.width; ++x) {
            const std::size_t bitPos = std::size_t(x) * std::size_t(bits);
            const int shift = 8 - bits - int(bitPos & 7);
            unsigned index = 0;
            for (int p = 0; p < h.planes; ++p) {
                const uint8_t byte = src[std::size_t(p) * planeBytes + std::size_t(y) * rowBytes + (bitPos >> 3)];
                index |= ((byte >> shift) & mask) << (p * bits);
            }
            line[x] = uchar(index);
        }
    }

    out.image = std::move(image);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.depth();
    return true;
}

} // namespace

const Codec kPicCodec = {"PIC", sniffBy<kPicReader>, measureBy<kPicReader>, decode};

} // namespace vv
