#include "JpegHeader.h"

#include "FileWindow.h"
#include "HeaderReaders.h"

#include <algorithm>

namespace vv::jpeg {

namespace {

bool isSofMarker(uint8_t m)
{
    // C4 (DHT), C8 (reserved) and CC (DAC) share the range but are not frame headers.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// A part of the bytes seen on its own, from `base` on for `size` bytes (an EXIF block).
template <class Bytes>
struct Slice {
    Bytes& f;
    std::size_t base;
    std::size_t size;
    bool has(std::size_t o, std::size_t len) const { return o <= size && len <= size - o; }
    bool startsWith(const char* magic, std::size_t len, std::size_t o = 0) const
    {
        return has(o, len) && f.startsWith(magic, len, base + o);
    }
    uint16_t le16(std::size_t o) const { return has(o, 2) ? f.le16(base + o) : 0; }
    uint16_t be16(std::size_t o) const { return has(o, 2) ? f.be16(base + o) : 0; }
    uint32_t le32(std::size_t o) const { return has(o, 4) ? f.le32(base + o) : 0; }
    uint32_t be32(std::size_t o) const { return has(o, 4) ? f.be32(base + o) : 0; }
};

// The orientation tag of IFD0 in an EXIF block (the TIFF header onwards); 1 when absent or odd.
template <class Bytes>
int exifOrientation(const Slice<Bytes>& tiff)
{
    const bool little = tiff.startsWith("II", 2);
    if (!little && !tiff.startsWith("MM", 2))
        return 1;
    auto u16 = [&](std::size_t o) { return little ? tiff.le16(o) : tiff.be16(o); };
    auto u32 = [&](std::size_t o) { return little ? tiff.le32(o) : tiff.be32(o); };
    if (u16(2) != 42)
        return 1;
    const std::size_t ifd = u32(4);
    if (!tiff.has(ifd, 2))
        return 1;
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + std::size_t(i) * 12;
        if (!tiff.has(entry, 12))
            return 1;
        if (u16(entry) != 0x0112)
            continue;
        const int type = u16(entry + 2);
        int value = 0;
        if (type == 3)       // SHORT, left-justified in the value field
            value = u16(entry + 8);
        else if (type == 4)  // LONG, written by a few tools
            value = int(std::min<uint32_t>(u32(entry + 8), 9));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

// Walks the markers up to the first scan. Fails when a length runs past the data, when the frame
// header is missing, repeated or impossible, or when the data ends first.
// Over the bytes in memory or over a file read in pieces (FileWindow): the same walk either way.
template <class Bytes>
bool readHeader(Bytes& f, JpegHeader& h, HeaderWalk* walk)
{
    HeaderWalk unused;
    HeaderWalk& w = walk ? *walk : unused;
    if (!f.startsWith("\xFF\xD8", 2))
        return false;
    bool haveFrame = false;
    bool haveExif = false;
    std::size_t pos = 2;
    for (;;) {
        // jpeglib skips stray bytes and fill bytes before a marker; so do we.
        while (pos < f.size && f.u8(pos) != 0xFF)
            ++pos;
        while (pos < f.size && f.u8(pos) == 0xFF)
            ++pos;
        if (pos >= f.size) {
            w.ranOut = true;
            return false;
        }
        const uint8_t marker = f.u8(pos++);
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // a stuffed byte, TEM or RSTn: no length follows
        if (marker == 0xD8 || marker == 0xD9)
            return false; // a second SOI, or EOI before any scan
        if (!f.has(pos, 2)) {
            w.ranOut = true;
            return false;
        }
        const std::size_t length = f.be16(pos);
        if (length >= 2 && !f.has(pos, length))
            w.ranOut = true;
        if (length < 2 || !f.has(pos, length))
            return false;
        const std::size_t body = pos + 2;
        const std::size_t bodyLength = length - 2;
        if (isSofMarker(marker)) {
            if (haveFrame || bodyLength < 6)
                return false;
            h.precision = f.u8(body);
            h.height = f.be16(body + 1);
            h.width = f.be16(body + 3);
            h.components = f.u8(body + 5);
            if (h.width == 0 || h.height == 0 || h.components < 1 || h.components > 4)
                return false; // a zero height would need DNL, which jpeglib does not read
            const bool lossless = (marker & 0x03) == 0x03; // SOF3, 7, 11, 15
            if (lossless ? (h.precision < 2 || h.precision > 16) : (h.precision != 8 && h.precision != 12))
                return false;
            if (bodyLength < 6 + std::size_t(h.components) * 3)
                return false;
            haveFrame = true;
        } else if (marker == 0xE1 && !haveExif && bodyLength >= 6 + 8 && f.startsWith("Exif\0\0", 6, body)) {
            haveExif = true; // only the first EXIF block counts
            h.orientation = exifOrientation(Slice<Bytes>{f, body + 6, bodyLength - 6});
        } else if (marker == 0xDA) {
            w.scan = pos;
            return haveFrame;
        }
        pos += length;
    }
}

} // namespace

bool readJpegHeader(const HeaderBytes& f, JpegHeader& h, HeaderWalk* walk)
{
    return readHeader(f, h, walk);
}

bool readJpegHeader(FileWindow& f, JpegHeader& h)
{
    return readHeader(f, h, nullptr);
}

namespace {

// Scan data can need, per sample of the picture (each component at full resolution, padded to
// whole blocks of the largest sampling): a sequential Huffman block of 8-bit samples takes at most
// 208 bytes (3.3 a sample), 12-bit ones 240, a lossless sample 4 bytes; byte stuffing can double
// any of these, and a progressive file's refinement scans add a fraction of the same again.
constexpr std::size_t kScanBytesPerSample = 16;
// The segments between scans (tables, restart intervals) of a progressive file: a few hundred
// bytes a scan in real files.
constexpr std::size_t kBetweenScans = std::size_t(4) << 20;

} // namespace

std::size_t readBound(const HeaderBytes& f)
{
    JpegHeader h;
    HeaderWalk walk;
    if (!readHeader(f, h, &walk))
        return walk.ranOut ? 0 : f.size; // too short to tell; or damaged, and no decode gets further
    const std::size_t paddedW = (std::size_t(h.width) + 31) / 32 * 32;
    const std::size_t paddedH = (std::size_t(h.height) + 31) / 32 * 32;
    const std::size_t sos = walk.scan + 0x10000; // the first scan's header, at most 64 KB
    return sos + kBetweenScans + paddedW * paddedH * std::size_t(h.components) * kScanBytesPerSample;
}

} // namespace vv::jpeg

namespace vv {

namespace {

int sniffJpeg(const HeaderBytes& f)
{
    return f.startsWith("\xFF\xD8\xFF", 3) ? int(Signature) : int(NotMine);
}

// The oriented picture's size; the depth is components times precision.
void infoOf(const jpeg::JpegHeader& h, HeaderInfo& info)
{
    const bool swap = jpeg::swapsSides(h.orientation);
    info.width = swap ? h.height : h.width;
    info.height = swap ? h.width : h.height;
    info.bitsPerPixel = h.components * h.precision;
}

bool measureJpeg(const HeaderBytes& f, HeaderInfo& info)
{
    jpeg::JpegHeader h;
    if (!jpeg::readJpegHeader(f, h))
        return false;
    infoOf(h, info);
    return true;
}

bool measureJpegIn(FileWindow& f, HeaderInfo& info)
{
    jpeg::JpegHeader h;
    if (!jpeg::readJpegHeader(f, h))
        return false;
    infoOf(h, info);
    return true;
}

} // namespace

const HeaderReader kJpgReader = {"JPG", sniffJpeg, measureJpeg, measureJpegIn, true, jpeg::readBound};

} // namespace vv
