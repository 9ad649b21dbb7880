// IFF pictures (.IFF, .LBM): the planar "ILBM" form and the chunky "PBM " form.
//
// ILBM: 1 to 8 bitplanes through a CMAP (with Extra-Half-Brite and HAM6/HAM8 from CAMG), or
// 24/32 planes of true colour ("deep" ILBM: 8 planes red, green, blue, then alpha, lowest bit
// first). Each row holds one word-aligned line per plane, then the mask plane when masking is
// mskHasMask. PBM: one byte per pixel, rows padded to an even length. Both may be ByteRun1-packed;
// an ILBM may also be packed by columns (compression 2, see VerticalBody below).
//
// A file whose BODY ends before the last row fails; chunks after the BODY are not needed.

#include "CodecList.h"

#include "../measure/OwnHeaders.h"

#include <QImage>
#include <algorithm>
#include <vector>

namespace vv {

namespace {

using iff::IffHeader;
using iff::kCamgEhb;
using iff::kCamgHam;
using iff::MaskNone;
using iff::MaskPlane;
using iff::MaskTransparentColour;
using iff::Span;
using iff::readHeader;

// ByteRun1 (or stored) BODY data read as one stream, so runs that cross rows still decode.
class BodyReader {
public:
    BodyReader(const uint8_t* data, std::size_t size, bool packed) : p_(data), n_(size), packed_(packed) {}

    bool read(uint8_t* out, std::size_t len)
    {
        while (len > 0) {
            if (literal_ > 0 || !packed_) {
                std::size_t take = packed_ ? std::min<std::size_t>(literal_, len) : len;
                if (n_ - pos_ < take)
                    return false;
                std::memcpy(out, p_ + pos_, take);
                pos_ += take;
                out += take;
                len -= take;
                if (packed_)
                    literal_ -= int(take);
                continue;
            }
            if (repeat_ > 0) {
                const std::size_t take = std::min<std::size_t>(repeat_, len);
                std::memset(out, value_, take);
                out += take;
                len -= take;
                repeat_ -= int(take);
                continue;
            }
            if (pos_ >= n_)
                return false;
            const int code = int8_t(p_[pos_++]);
            if (code >= 0) {
                literal_ = code + 1;
            } else if (code != -128) { // -128 is a no-op
                if (pos_ >= n_)
                    return false;
                value_ = p_[pos_++];
                repeat_ = 1 - code;
            }
        }
        return true;
    }

private:
    const uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
    bool packed_;
    int literal_ = 0;
    int repeat_ = 0;
    uint8_t value_ = 0;
};

// Compression 2, the column packing of ST paint programs. The BODY holds one VDAT chunk per
// stored plane (the mask plane last), in plane order. Each plane is filled one column of 16
// pixels (a big-endian word) at a time, from the top row down, then the next column to the right.
// A VDAT chunk starts with a word: the length of its command list in bytes, plus the two bytes of
// the word itself. Then come the command bytes, and after them the data words the commands take,
// in order:
//   command < 0     the next -command data words as they are
//   command 0       a data word n, then the next n data words as they are
//   command 1       a data word n, then the next data word n times
//   command >= 2    the next data word command times
// A plane that its commands or data leave short fails the picture; what goes past a plane's end is
// dropped. The planes are unpacked into the row layout of an unpacked BODY, so everything after
// unpacking is shared with the other compressions.
class VerticalBody {
public:
    VerticalBody(const FileBytes& f, const Span& body, std::size_t planeBytes, int planes, int height)
        : f_(f), body_(body), planeBytes_(planeBytes), planes_(planes), height_(std::size_t(height))
    {
    }

    // Checks that every plane's commands and data fill it, without unpacking anything.
    bool fillsEveryPlane() const { return unpack(nullptr); }

    // The planes in the layout of an unpacked BODY: each row holds one line per plane.
    bool unpack(std::vector<uint8_t>& rows) const
    {
        rows.assign(planeBytes_ * std::size_t(planes_) * height_, 0);
        return unpack(rows.data());
    }

private:
    // With out == nullptr only the counts are followed.
    bool unpack(uint8_t* out) const
    {
        const std::size_t end = body_.offset + body_.size;
        std::size_t pos = body_.offset;
        for (int plane = 0; plane < planes_; ++plane) {
            // The next VDAT chunk; other chunks in the BODY are passed over.
            std::size_t dataAt = 0, size = 0;
            for (;;) {
                if (pos > end || end - pos < 8)
                    return false;
                const uint32_t declared = f_.be32(pos + 4);
                dataAt = pos + 8;
                size = std::size_t(std::min<uint64_t>(declared, end - dataAt));
                const uint64_t next = uint64_t(dataAt) + declared + (declared & 1);
                const bool vdat = std::memcmp(f_.data + pos, "VDAT", 4) == 0;
                pos = std::size_t(std::min<uint64_t>(next, end));
                if (vdat)
                    break;
            }
            if (!fillPlane(dataAt, size, plane, out))
                return false;
        }
        return true;
    }

    bool fillPlane(std::size_t at, std::size_t size, int plane, uint8_t* out) const
    {
        if (size < 2)
            return false;
        const std::size_t commandBytes = f_.be16(at);
        if (commandBytes < 2 || commandBytes > size)
            return false;
        const uint8_t* commands = f_.data + at + 2;
        const std::size_t commandCount = commandBytes - 2;
        const uint8_t* data = f_.data + at + commandBytes;
        const std::size_t dataWords = (size - commandBytes) / 2;
        const std::size_t columns = planeBytes_ / 2;
        const std::size_t total = columns * height_;
        const std::size_t rowBytes = planeBytes_ * std::size_t(planes_);
        std::size_t next = 0;  // the next data word
        std::size_t done = 0;  // words of the plane filled so far
        auto word = [&](std::size_t i) { return uint16_t(data[2 * i] << 8 | data[2 * i + 1]); };
        auto put = [&](uint16_t value) {
            const std::size_t column = done / height_, row = done % height_;
            uint8_t* p = out + row * rowBytes + std::size_t(plane) * planeBytes_ + 2 * column;
            p[0] = uint8_t(value >> 8);
            p[1] = uint8_t(value);
            ++done;
        };
        for (std::size_t c = 0; c < commandCount && done < total; ++c) {
            const int command = int8_t(commands[c]);
            std::size_t count = 0;
            if (command == 0 || command == 1) {
                if (next >= dataWords)
                    return false;
                count = word(next++);
            } else {
                count = std::size_t(command < 0 ? -command : command);
            }
            const bool literal = command <= 0;
            const std::size_t taken = literal ? count : 1;
            if (dataWords - next < taken)
                return false;
            const std::size_t used = std::min(count, total - done);
            if (!out) {
                done += used;
            } else if (literal) {
                for (std::size_t i = 0; i < used; ++i)
                    put(word(next + i));
            } else {
                const uint16_t value = word(next);
                for (std::size_t i = 0; i < used; ++i)
                    put(value);
            }
            next += taken;
        }
        return done == total;
    }

    const FileBytes& f_;
    Span body_;
    std::size_t planeBytes_;
    int planes_;
    std::size_t height_;
};

// The CMAP as colours, padded to `count` entries. Old programs stored 4-bit colour in the high
// nibble only (0xF0 for full intensity); such a map is widened so white stays white.
std::vector<QRgb> readPalette(const FileBytes& f, const IffHeader& h, int count)
{
    std::vector<QRgb> pal(std::size_t(count), qRgb(0, 0, 0));
    if (!h.cmap.present) {
        for (int i = 0; i < count; ++i) {
            const int v = count > 1 ? i * 255 / (count - 1) : 0;
            pal[std::size_t(i)] = qRgb(v, v, v);
        }
        return pal;
    }
    const int entries = int(std::min<std::size_t>(h.cmap.size / 3, std::size_t(count)));
    const uint8_t* c = f.data + h.cmap.offset;
    bool highNibbleOnly = entries > 0;
    for (int i = 0; i < entries * 3; ++i)
        highNibbleOnly = highNibbleOnly && (c[i] & 0x0F) == 0;
    for (int i = 0; i < entries; ++i) {
        int r = c[3 * i], g = c[3 * i + 1], b = c[3 * i + 2];
        if (highNibbleOnly) {
            r |= r >> 4;
            g |= g >> 4;
            b |= b >> 4;
        }
        pal[std::size_t(i)] = qRgb(r, g, b);
    }
    return pal;
}


// Gathers one row's bit planes into a value per pixel (bit p of the value from plane p).
void gatherPlanes(const uint8_t* row, std::size_t planeBytes, int planes, int width, uint32_t* values)
{
    std::fill(values, values + width, 0u);
    for (int p = 0; p < planes; ++p) {
        const uint8_t* line = row + std::size_t(p) * planeBytes;
        const uint32_t bit = 1u << p;
        for (int x = 0; x < width; ++x) {
            if (line[x >> 3] & (0x80 >> (x & 7)))
                values[x] |= bit;
        }
    }
}

bool decode(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    IffHeader h;
    if (!readHeader(f, h) || !h.body.present)
        return false;
    const int w = h.width;
    const int height = h.height;
    const bool hasMask = h.masking == MaskPlane;
    const std::size_t planeBytes = h.pbm ? std::size_t(w + (w & 1)) : std::size_t((w + 15) / 16) * 2;
    const int storedPlanes = h.pbm ? 1 : h.planes + (hasMask ? 1 : 0);
    const std::size_t rowBytes = planeBytes * std::size_t(storedPlanes);

    // A BODY that cannot hold the picture even at ByteRun1's best ratio (128 bytes from 2), or
    // whose columns do not fill every plane, is refused before the picture is allocated.
    const uint64_t needed = uint64_t(rowBytes) * uint64_t(height);
    const uint64_t ratio = h.compression == 1 ? 64 : 1;
    const VerticalBody vertical(f, h.body, planeBytes, storedPlanes, height);
    if (h.compression == 2 ? !vertical.fillsEveryPlane() : uint64_t(h.body.size) * ratio < needed)
        return false;

    const bool ham = !h.pbm && (h.camg & kCamgHam) && (h.planes == 6 || h.planes == 8);
    const bool ehb = !h.pbm && !ham && (h.camg & kCamgEhb) && h.planes == 6;
    const bool deep = !h.pbm && h.planes > 8;
    const bool alpha = hasMask || h.planes == 32;

    std::vector<QRgb> pal;
    if (h.pbm) {
        pal = readPalette(f, h, 256);
    } else if (ham) {
        pal = readPalette(f, h, h.planes == 6 ? 16 : 64);
    } else if (!deep) {
        pal = readPalette(f, h, 1 << h.planes);
        if (ehb) {
            // The upper 32 colours are the lower 32 at half brightness, whatever the CMAP holds.
            pal.resize(64);
            for (int i = 0; i < 32; ++i) {
                const QRgb c = pal[std::size_t(i)];
                pal[std::size_t(i + 32)] = qRgb(qRed(c) >> 1, qGreen(c) >> 1, qBlue(c) >> 1);
            }
        }
    }
    if (h.masking == MaskTransparentColour && !ham && h.transparent < int(pal.size()))
        pal[std::size_t(h.transparent)] &= 0x00FFFFFF;

    const bool indexed = !deep && !ham && !hasMask;
    QImage image(w, height, indexed ? QImage::Format_Indexed8 : alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    if (indexed)
        image.setColorTable(QList<QRgb>(pal.begin(), pal.end()));

    std::vector<uint8_t> unpacked;
    if (h.compression == 2 && !vertical.unpack(unpacked))
        return false;
    BodyReader body = h.compression == 2 ? BodyReader(unpacked.data(), unpacked.size(), false)
                                         : BodyReader(f.data + h.body.offset, h.body.size, h.compression == 1);
    std::vector<uint8_t> row(rowBytes);
    std::vector<uint32_t> values(static_cast<std::size_t>(w));
    std::vector<uint32_t> mask(hasMask ? std::size_t(w) : 0);
    for (int y = 0; y < height; ++y) {
        if (!body.read(row.data(), rowBytes))
            return false;
        if (h.pbm) {
            std::memcpy(image.scanLine(y), row.data(), std::size_t(w));
            continue;
        }
        gatherPlanes(row.data(), planeBytes, h.planes, w, values.data());
        if (hasMask)
            gatherPlanes(row.data() + std::size_t(h.planes) * planeBytes, planeBytes, 1, w, mask.data());
        if (indexed) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[x] = uchar(values[std::size_t(x)]);
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (deep) {
            for (int x = 0; x < w; ++x) {
                const uint32_t v = values[std::size_t(x)];
                const int a = h.planes == 32 ? int(v >> 24) : 255;
                line[x] = qRgba(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), a);
            }
        } else if (ham) {
            // Each pixel holds either a base colour or a change of one channel of the pixel on its
            // left; a row starts from the background colour. HAM6 values are 4-bit (widened to 8),
            // HAM8 values replace the upper 6 bits of a channel.
            const int valueBits = h.planes - 2;
            const uint32_t valueMask = (1u << valueBits) - 1;
            QRgb colour = pal[0];
            for (int x = 0; x < w; ++x) {
                const uint32_t v = values[std::size_t(x)];
                const uint32_t control = v >> valueBits;
                const int value = int(v & valueMask);
                int r = qRed(colour), g = qGreen(colour), b = qBlue(colour);
                auto modify = [&](int old) { return valueBits == 4 ? value * 17 : (value << 2) | (old & 3); };
                switch (control) {
                case 0: colour = pal[std::size_t(value)]; break;
                case 1: colour = qRgb(r, g, modify(b)); break;
                case 2: colour = qRgb(modify(r), g, b); break;
                default: colour = qRgb(r, modify(g), b); break;
                }
                line[x] = colour;
            }
        } else {
            for (int x = 0; x < w; ++x)
                line[x] = pal[values[std::size_t(x)]];
        }
        if (hasMask) {
            for (int x = 0; x < w; ++x) {
                if (!mask[std::size_t(x)])
                    line[x] &= 0x00FFFFFF;
                else if (h.planes != 32)
                    line[x] |= 0xFF000000;
            }
        }
    }

    out.image = std::move(image);
    out.info.width = w;
    out.info.height = height;
    out.info.bitsPerPixel = h.planes; // EHB and HAM6 report 6, HAM8 8, deep pictures 24 or 32
    return true;
}

} // namespace

const Codec kIffCodec = {"IFF", sniffBy<kIffReader>, measureBy<kIffReader>, decode};

} // namespace vv
