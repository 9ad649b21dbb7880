// GEM raster pictures (.IMG, and .GEM files that hold raster data rather than a metafile).
//
// Header of big-endian words: version (1), header length in words (at least 8), planes,
// pattern length, pixel width and height in microns, line width in pixels, number of lines.
// An XIMG header adds "XIMG" at word 8, a colour model (0: RGB) and 2^planes palette entries of
// red, green, blue in 0..1000. A 9-word header whose ninth word is 1 marks a grey picture.
//
// Each scan line holds, plane 0 first, one row of (width + 7) / 8 bytes per plane, made of
// records: 0x00 n pattern, the pattern repeated n times; 0x80 n bytes, n bytes as they are;
// any other byte b, (b & 0x7F) bytes of 0xFF (b & 0x80) or 0x00. At the start of a scan line,
// 00 00 FF n uses the next scan line n times. 24 planes hold red, green, blue bytes per pixel,
// in a line of the length 24 planes would have (width padded to 16 pixels).
//
// Colours: a set bit is black in a one-plane picture; without XIMG, 2 to 4 planes use the 16
// standard VDI colours through the usual pixel-to-VDI mapping (0 white, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 light grey, 8 dark grey, 9-14 the dark colours, the
// highest value black); grey pictures and 5 to 8 planes without a palette are greys from white
// at 0 to black at the highest value. A record that passes its scan line, or data that ends
// before the last line, fails the decode.

#include "CodecList.h"

#include "../measure/OwnHeaders.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <vector>

namespace vv {

namespace {

using img::ImgHeader;
using img::kXimgPaletteAt;
using img::readHeader;


// Pixel value -> colour without a palette: the 16 VDI colours in pixel order (EGA intensities).
constexpr std::array<QRgb, 16> kVdiByPixel = {
    0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFAAAAAA,
    0xFF555555, 0xFFAA0000, 0xFF00AA00, 0xFFAAAA00, 0xFF0000AA, 0xFFAA00AA, 0xFF00AAAA, 0xFF000000};

std::vector<QRgb> buildPalette(const FileBytes& f, const ImgHeader& h)
{
    const int count = 1 << h.planes;
    std::vector<QRgb> pal(static_cast<std::size_t>(count));
    if (h.planes == 1 || (h.planes <= 4 && !h.grey)) {
        for (int i = 0; i < count - 1; ++i)
            pal[std::size_t(i)] = kVdiByPixel[std::size_t(i)];
        pal[std::size_t(count - 1)] = qRgb(0, 0, 0);
    } else {
        for (int i = 0; i < count; ++i) {
            const int v = 255 - i * 255 / (count - 1);
            pal[std::size_t(i)] = qRgb(v, v, v);
        }
    }
    if (h.ximg) {
        // Entries the header has no room for keep the colours above.
        const std::size_t headerBytes = std::size_t(h.headerWords) * 2;
        const std::size_t room = headerBytes > kXimgPaletteAt ? (headerBytes - kXimgPaletteAt) / 6 : 0;
        const std::size_t entries = std::min(room, std::size_t(count));
        auto level = [](int v) { return std::min(255, (v * 255 + 500) / 1000); };
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = kXimgPaletteAt + 6 * i;
            pal[i] = qRgb(level(f.be16(at)), level(f.be16(at + 2)), level(f.be16(at + 4)));
        }
    }
    return pal;
}

// Reads the records of one row into `row` (exactly rowBytes). False when a record passes the
// row's end or the data ends.
bool unpackRow(const FileBytes& f, std::size_t& pos, int patternLength, uint8_t* row, std::size_t rowBytes)
{
    std::size_t out = 0;
    while (out < rowBytes) {
        if (pos >= f.size)
            return false;
        const uint8_t code = f.data[pos++];
        if (code == 0x00) {
            if (pos >= f.size)
                return false;
            const std::size_t repeats = f.data[pos++];
            const std::size_t len = std::size_t(patternLength);
            if (repeats == 0 || !f.has(pos, len) || repeats * len > rowBytes - out)
                return false;
            for (std::size_t r = 0; r < repeats; ++r) {
                std::memcpy(row + out, f.data + pos, len);
                out += len;
            }
            pos += len;
        } else if (code == 0x80) {
            if (pos >= f.size)
                return false;
            const std::size_t count = f.data[pos++];
            if (!f.has(pos, count) || count > rowBytes - out)
                return false;
            std::memcpy(row + out, f.data + pos, count);
            pos += count;
            out += count;
        } else {
            const std::size_t count = code & 0x7F;
            if (count > rowBytes - out)
                return false;
            std::memset(row + out, code & 0x80 ? 0xFF : 0x00, count);
            out += count;
        }
    }
    return true;
}

bool decode(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    ImgHeader h;
    if (!readHeader(f, h))
        return false;
    const int w = h.width;
    const bool chunky = h.planes == 24;
    const std::size_t planeBytes = chunky ? std::size_t((w + 15) / 16) * 2 : std::size_t(w + 7) / 8;
    const std::size_t lineBytes = planeBytes * std::size_t(h.planes);

    // Refuse before allocating what the data cannot describe: a scan line needs a record per
    // plane row and one byte gives at most 4080 / 18 bytes of row; a line is used 255 times at most.
    const std::size_t dataAt = std::size_t(h.headerWords) * 2;
    const uint64_t groups = (uint64_t(h.height) + 254) / 255;
    const uint64_t perLine = std::max<uint64_t>(chunky ? 1 : uint64_t(h.planes), (uint64_t(lineBytes) * 18 + 4079) / 4080);
    if (uint64_t(f.size - dataAt) < groups * perLine)
        return false;

    QImage image(w, h.height, chunky ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    if (!chunky) {
        const std::vector<QRgb> pal = buildPalette(f, h);
        image.setColorTable(QList<QRgb>(pal.begin(), pal.end()));
    }

    std::vector<uint8_t> line(lineBytes);
    std::size_t pos = dataAt;
    int y = 0;
    while (y < h.height) {
        int repeats = 1;
        while (f.has(pos, 4) && f.data[pos] == 0 && f.data[pos + 1] == 0 && f.data[pos + 2] == 0xFF) {
            repeats = f.data[pos + 3];
            pos += 4;
            if (repeats == 0)
                return false;
        }
        if (chunky) {
            if (!unpackRow(f, pos, h.patternLength, line.data(), lineBytes))
                return false;
        } else {
            for (int p = 0; p < h.planes; ++p) {
                if (!unpackRow(f, pos, h.patternLength, line.data() + std::size_t(p) * planeBytes, planeBytes))
                    return false;
            }
        }
        for (int r = 0; r < repeats && y < h.height; ++r, ++y) {
            if (chunky) {
                auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const uint8_t* px = line.data() + 3 * std::size_t(x);
                    dst[x] = qRgb(px[0], px[1], px[2]);
                }
                continue;
            }
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const std::size_t byte = std::size_t(x) >> 3;
                const int shift = 7 - (x & 7);
                unsigned index = 0;
                for (int p = 0; p < h.planes; ++p)
                    index |= unsigned((line[std::size_t(p) * planeBytes + byte] >> shift) & 1) << p;
                dst[x] = uchar(index);
            }
        }
    }

    out.image = std::move(image);
    out.info.width = w;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.planes;
    return true;
}

} // namespace

const Codec kImgCodec = {"IMG", sniffBy<kImgReader>, measureBy<kImgReader>, decode};

} // namespace vv
