// Sun raster pictures (.RAS), every type in use: 0 (old), 1 (standard), 2 (run-length) and 3
// (RGB order). One decoder of our own for all of them, so the run-length files, which the
// library we had fails on, and the colour order of each type are read one way.
//
// A 32-byte big-endian header: magic 0x59A66A95, width, height, depth (1, 8, 24 or 32), data
// length, type, colour-map type (0 none, 1 RGB planes, 2 raw) and colour-map length; the map
// follows, then the pixels: rows top to bottom, each padded to 16 bits. 1-bit pixels are most
// significant bit first, a set bit black (or colour 1 of a map); 8-bit pixels index the map, or
// are grey levels without one; 24-bit pixels are B, G, R (R, G, B in type 3); 32-bit pixels are
// a padding byte, then the same three.
//
// Type 2 packs the whole pixel stream, row ends included: 0x80 0 is one 0x80, 0x80 n v (n 1 to
// 255) is n + 1 bytes v, and any other byte is itself. The data length is not trusted (writers
// disagree on it); the pixels must all be there, or the decode fails.

#include "CodecList.h"

#include "../measure/OwnHeaders.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace vv {

namespace {

using ras::kHeaderSize;
using ras::kMapRgb;
using ras::kMostBytesPerEncodedByte;
using ras::kTypeEncoded;
using ras::kTypeRgb;
using ras::RasHeader;
using ras::readHeader;


// Unpacks a type-2 stream into exactly out.size() bytes; false when the stream ends first. A run
// longer than the room left is cut at the end (the picture is whole then).
bool unpack(const uint8_t* in, std::size_t len, std::vector<uint8_t>& out)
{
    std::size_t i = 0, o = 0;
    const std::size_t need = out.size();
    while (o < need) {
        if (i >= len)
            return false;
        const uint8_t b = in[i++];
        if (b != 0x80) {
            out[o++] = b;
            continue;
        }
        if (i >= len)
            return false;
        const std::size_t n = in[i++];
        if (n == 0) {
            out[o++] = 0x80;
            continue;
        }
        if (i >= len)
            return false;
        const uint8_t v = in[i++];
        const std::size_t count = std::min(n + 1, need - o);
        std::fill_n(out.begin() + std::ptrdiff_t(o), count, v);
        o += count;
    }
    return true;
}

// The colour map as a table of 256 entries; indexes the map does not reach are black.
QList<QRgb> colourTable(const FileBytes& f, const RasHeader& h)
{
    QList<QRgb> table(256, qRgb(0, 0, 0));
    const std::size_t entries = std::min<std::size_t>(h.mapLength / 3, 256);
    const uint8_t* map = f.data + kHeaderSize;
    const std::size_t plane = h.mapLength / 3;
    for (std::size_t i = 0; i < entries; ++i)
        table[qsizetype(i)] = qRgb(map[i], map[plane + i], map[2 * plane + i]);
    return table;
}

bool hasColourMap(const RasHeader& h)
{
    return h.mapType == kMapRgb && h.mapLength >= 3;
}

bool decode(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    RasHeader h;
    if (!readHeader(f, h))
        return false;
    const std::size_t need = h.rowBytes * std::size_t(h.height);
    const std::size_t at = h.dataAt();
    const std::size_t available = f.size - at; // the header check keeps at <= size
    const bool encoded = h.type == kTypeEncoded;
    if (encoded ? need / kMostBytesPerEncodedByte > available : need > available)
        return false;

    std::vector<uint8_t> unpacked;
    const uint8_t* pixels = f.data + at;
    if (encoded) {
        unpacked.resize(need);
        if (!unpack(f.data + at, available, unpacked))
            return false;
        pixels = unpacked.data();
    }

    QImage image(h.width, h.height, h.depth <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const bool rgbOrder = h.type == kTypeRgb;
    if (h.depth == 1) {
        if (hasColourMap(h)) {
            QList<QRgb> table = colourTable(f, h);
            image.setColorTable(table.mid(0, 2));
        } else {
            image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        }
    } else if (h.depth == 8) {
        if (hasColourMap(h)) {
            image.setColorTable(colourTable(f, h));
        } else {
            QList<QRgb> grey(256);
            for (int i = 0; i < 256; ++i)
                grey[i] = qRgb(i, i, i);
            image.setColorTable(grey);
        }
    }

    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = pixels + std::size_t(y) * h.rowBytes;
        uchar* line = image.scanLine(y);
        switch (h.depth) {
        case 1:
            for (int x = 0; x < h.width; ++x)
                line[x] = (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 8:
            std::copy_n(row, h.width, line);
            break;
        default: {
            const std::size_t step = std::size_t(h.depth / 8);
            const std::size_t skip = step - 3; // the padding byte of 32-bit pixels comes first
            auto* rgb = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < h.width; ++x) {
                const uint8_t* p = row + std::size_t(x) * step + skip;
                rgb[x] = rgbOrder ? qRgb(p[0], p[1], p[2]) : qRgb(p[2], p[1], p[0]);
            }
            break;
        }
        }
    }

    out.image = std::move(image);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.depth;
    return true;
}

} // namespace

const Codec kRasCodec = {"RAS", sniffBy<kRasReader>, measureBy<kRasReader>, decode};

} // namespace vv
