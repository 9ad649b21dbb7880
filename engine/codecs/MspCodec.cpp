// Paint pictures (.MSP), black and white only.
//
// A 32-byte little-endian header starts with "DanM" (version 1: rows stored as they are) or
// "LinS" (version 2: run-length rows, with a table of each row's packed length after the header).
// A set bit is white. Rows run top to bottom, (width + 7) / 8 bytes each.
//
// Version 2: a row of packed length 0 is white; a row whose runs end early is white to its end;
// a run past the row's end fails the decode. A file that ends before its last row fails.

#include "CodecList.h"

#include "../measure/OwnHeaders.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace vv {

namespace {

using msp::kHeaderSize;
using msp::MspHeader;
using msp::readHeader;


// Unpacks one version-2 row: 0, count, value is a run; n (not 0) is n bytes stored as they are.
bool unpackRow(const uint8_t* src, std::size_t len, uint8_t* row, std::size_t rowBytes)
{
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < len && out < rowBytes) {
        const uint8_t code = src[in++];
        if (code == 0) {
            if (len - in < 2)
                return false;
            const std::size_t count = src[in];
            const uint8_t value = src[in + 1];
            in += 2;
            if (count > rowBytes - out)
                return false;
            std::memset(row + out, value, count);
            out += count;
        } else {
            const std::size_t count = code;
            if (count > len - in || count > rowBytes - out)
                return false;
            std::memcpy(row + out, src + in, count);
            in += count;
            out += count;
        }
    }
    return true;
}

bool decode(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    MspHeader h;
    if (!readHeader(f, h))
        return false;
    const std::size_t rowBytes = std::size_t(h.width + 7) / 8;
    const std::size_t rows = std::size_t(h.height);

    std::size_t dataAt = kHeaderSize;
    if (h.version == 1) {
        if (!f.has(dataAt, rowBytes * rows))
            return false;
    } else {
        dataAt += 2 * rows; // the row-length table
        if (!f.has(kHeaderSize, 2 * rows))
            return false;
    }

    QImage image(h.width, h.height, QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});

    std::vector<uint8_t> row(rowBytes);
    std::size_t pos = dataAt;
    for (std::size_t y = 0; y < rows; ++y) {
        if (h.version == 1) {
            std::memcpy(row.data(), f.data + pos, rowBytes);
            pos += rowBytes;
        } else {
            const std::size_t len = f.le16(kHeaderSize + 2 * y);
            std::fill(row.begin(), row.end(), 0xFF);
            if (len > 0) {
                if (!f.has(pos, len) || !unpackRow(f.data + pos, len, row.data(), rowBytes))
                    return false;
                pos += len;
            }
        }
        uchar* line = image.scanLine(int(y));
        for (int x = 0; x < h.width; ++x)
            line[x] = (row[std::size_t(x) >> 3] >> (7 - (x & 7))) & 1;
    }

    out.image = std::move(image);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = 1;
    return true;
}

} // namespace

const Codec kMspCodec = {"MSP", sniffBy<kMspReader>, measureBy<kMspReader>, decode};

} // namespace vv
