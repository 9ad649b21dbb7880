/*
 * Checks the fixed headers of IFF, MSP, PIC, IMG, Sun raster, EMF and GEM files against the bytes
 * present. Each type has a reader that fills a header struct, or returns false for any field value
 * it does not accept. Each type also has a sniff that rates how surely the bytes are that type. A
 * measure reuses the reader and reports width, height and bits per pixel. The HeaderReader tables
 * at the end bundle each sniff with its measure; GEM has a sniff only. Some sniffs check just the
 * signature, so a file can be claimed and then fail to measure.
 */
#include "OwnHeaders.h"

#include "HeaderReaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vv {

// ---- IFF -------------------------------------------------------------------------------------

namespace iff {

namespace {

bool isIff(const HeaderBytes& f)
{
    // The form type follows the "FORM" tag and its length, at byte 8.
    return f.startsWith("FORM", 4) && (f.startsWith("ILBM", 4, 8) || f.startsWith("PBM ", 4, 8));
}

bool planesAllowed(const IffHeader& h)
{
    // A PBM stores one byte per pixel, so it allows only 1 to 8 planes. An ILBM also allows the
    // deep 24- and 32-plane layouts.
    if (h.pbm)
        return h.planes >= 1 && h.planes <= 8;
    return (h.planes >= 1 && h.planes <= 8) || h.planes == 24 || h.planes == 32;
}

} // namespace

bool readHeader(const HeaderBytes& f, IffHeader& h)
{
    if (!isIff(f))
        return false;
    h.pbm = f.startsWith("PBM ", 4, 8);
    const std::size_t end = f.size;
    bool haveBmhd = false;
    bool haveCamg = false;
    std::size_t pos = 12;
    // Testing pos <= end first keeps end - pos from wrapping. Each chunk needs its 8-byte id and
    // length to be present.
    while (pos <= end && end - pos >= 8) {
        const uint8_t* id = f.data + pos;
        const uint32_t declared = f.be32(pos + 4);
        const std::size_t dataAt = pos + 8;
        const std::size_t size = std::size_t(std::min<uint64_t>(declared, end - dataAt));
        if (std::memcmp(id, "BMHD", 4) == 0 && !haveBmhd) {
            // The size is already clamped to the bytes present, so a BMHD cut short fails the
            // whole read.
            if (size < 20)
                return false;
            h.width = f.be16(dataAt);
            h.height = f.be16(dataAt + 2);
            h.planes = f.data[dataAt + 8];
            h.masking = f.data[dataAt + 9];
            h.compression = f.data[dataAt + 10];
            h.transparent = f.be16(dataAt + 12);
            haveBmhd = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0 && !h.cmap.present) {
            h.cmap = {dataAt, size, true};
        } else if (std::memcmp(id, "CAMG", 4) == 0 && !haveCamg && size >= 4) {
            h.camg = f.be32(dataAt);
            haveCamg = true;
        } else if (std::memcmp(id, "BODY", 4) == 0 && !h.body.present) {
            h.body = {dataAt, size, true};
        }
        // The next chunk is found from the declared length plus a pad byte when the length is odd
        // (declared 5 -> dataAt + 6). The sum is done in 64 bits so that a huge length cannot
        // wrap. A chunk that reaches past the end stops the walk.
        const uint64_t next = uint64_t(dataAt) + declared + (declared & 1);
        if (next > end)
            break;
        pos = std::size_t(next);
    }
    // These checks run after the walk, so they hold wherever the BMHD lies among the chunks.
    if (!haveBmhd || !sizeAllowed(h.width, h.height) || !planesAllowed(h))
        return false;
    if (h.masking < MaskNone || h.masking > MaskLasso || h.compression > 2)
        return false;
    if (h.pbm && h.masking == MaskPlane)
        return false; // no layout is defined for a mask plane beside chunky pixels
    if (h.compression == 2 && (h.pbm || h.planes > 8))
        return false; // column packing is defined for bit planes of palette pictures only
    return true;
}

namespace {

int sniff(const HeaderBytes& f)
{
    // Only the signature is checked here. A FORM with a bad BMHD is still claimed, and measure
    // then fails.
    return isIff(f) ? Signature : NotMine;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    IffHeader h;
    if (!readHeader(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.planes; // EHB and HAM6 report 6, HAM8 8, deep pictures 24 or 32
    return true;
}

} // namespace

} // namespace iff

// ---- MSP -------------------------------------------------------------------------------------

namespace msp {

bool readHeader(const HeaderBytes& f, MspHeader& h)
{
    // The full 32-byte header must be present before the signature is even looked at.
    if (!f.has(0, kHeaderSize))
        return false;
    if (f.startsWith("DanM", 4))
        h.version = 1;
    else if (f.startsWith("LinS", 4))
        h.version = 2;
    else
        return false;
    // Both sizes are little-endian words, at bytes 4 and 6.
    h.width = f.le16(4);
    h.height = f.le16(6);
    return sizeAllowed(h.width, h.height);
}

namespace {

int sniff(const HeaderBytes& f)
{
    return f.startsWith("DanM", 4) || f.startsWith("LinS", 4) ? Signature : NotMine;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    MspHeader h;
    if (!readHeader(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = 1;
    return true;
}

} // namespace

} // namespace msp

// ---- PIC -------------------------------------------------------------------------------------

namespace pic {

bool readHeader(const HeaderBytes& f, PicHeader& h)
{
    // A little-endian 0x1234 at byte 0 and 0xFF at byte 11 must both match.
    if (!f.has(0, kHeaderSize) || f.le16(0) != 0x1234 || f.data[11] != 0xFF)
        return false;
    h.width = f.le16(2);
    h.height = f.le16(4);
    const int info = f.data[10];
    h.bits = info & 0x0F;
    // The low nibble of byte 10 is bits per plane, and the high nibble is planes minus one. For
    // example, 0x31 gives 1 bit in 4 planes, which is a depth of 4.
    h.planes = (info >> 4) + 1;
    if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8)
        return false;
    // For example, 8 bits in 2 planes makes a depth of 16, which is refused.
    if (h.depth() > 8)
        return false;
    const uint8_t mode = f.data[12];
    if (mode >= '0' && mode <= '3')
        return false; // text screens: characters, not pixels
    h.paletteType = f.le16(13);
    h.paletteSize = f.le16(15);
    return sizeAllowed(h.width, h.height);
}

namespace {

int sniff(const HeaderBytes& f)
{
    // The sniff runs the full header check, so only a header that passes every check is claimed.
    PicHeader h;
    return readHeader(f, h) ? Signature : NotMine;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    PicHeader h;
    if (!readHeader(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.depth();
    return true;
}

} // namespace

} // namespace pic

// ---- IMG -------------------------------------------------------------------------------------

namespace img {

bool readHeader(const HeaderBytes& f, ImgHeader& h)
{
    if (!f.has(0, 16))
        return false;
    // The words are big-endian. The version is at byte 0, the header length in words at 2, the
    // planes at 4, the pattern length at 6, the width at 12 and the height at 14.
    const int version = f.be16(0);
    h.headerWords = f.be16(2);
    h.planes = f.be16(4);
    h.patternLength = f.be16(6);
    h.width = f.be16(12);
    h.height = f.be16(14);
    // The "XIMG" marker at byte 16 counts only when the header has at least 11 words.
    h.ximg = h.headerWords >= 11 && f.startsWith("XIMG", 4, 16);
    if (version != 1 && !(h.ximg && (version == 2 || version == 3)))
        return false;
    // The whole header must be present as bytes. For example, 779 words need 1558 bytes.
    if (h.headerWords < 8 || h.headerWords > kMaxHeaderWords || !f.has(0, std::size_t(h.headerWords) * 2))
        return false;
    if (!((h.planes >= 1 && h.planes <= 8) || h.planes == 24))
        return false;
    if (h.patternLength < 1 || h.patternLength > 16)
        return false;
    if (h.ximg && f.be16(20) != 0)
        return false; // a colour model other than RGB
    // A grey picture is marked only by a plain header of exactly 9 words whose word at byte 16 is
    // 1.
    h.grey = !h.ximg && h.headerWords == 9 && f.be16(16) == 1;
    return sizeAllowed(h.width, h.height);
}

namespace {

int sniff(const HeaderBytes& f)
{
    ImgHeader h;
    if (!readHeader(f, h))
        return NotMine;
    if (h.ximg)
        return Signature;
    // A plain IMG has no signature, so only its suffix raises how surely it is claimed.
    return f.suffix == "img" || f.suffix == "gem" ? PlausibleByName : Plausible;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    ImgHeader h;
    if (!readHeader(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.planes;
    return true;
}

} // namespace

} // namespace img

// ---- RAS -------------------------------------------------------------------------------------

namespace ras {

bool readHeader(const HeaderBytes& f, RasHeader& h)
{
    if (!f.has(0, kHeaderSize) || f.be32(0) != kMagic)
        return false;
    // All fields are big-endian 32-bit: width at byte 4, height at 8, depth at 12, type at 20, map
    // type at 24 and map length at 28.
    const uint32_t w = f.be32(4), ht = f.be32(8), depth = f.be32(12);
    h.type = f.be32(20);
    h.mapType = f.be32(24);
    const uint32_t mapLength = f.be32(28);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return false;
    if (h.type > kTypeRgb || h.mapType > 2)
        return false;
    // The colour map must lie wholly after the header. An RGB map holds three equal planes, so its
    // length must divide by 3.
    if (!f.has(kHeaderSize, mapLength) || (h.mapType == kMapRgb && mapLength % 3 != 0))
        return false;
    // The sizes are checked while still unsigned, before the casts to int.
    if (!sizeAllowed(w, ht))
        return false;
    h.width = int(w);
    h.height = int(ht);
    h.depth = int(depth);
    h.mapLength = mapLength;
    // Each row is padded to 16 bits. For example, 5 pixels at depth 1 give (5 + 15) / 16 * 2 = 2
    // bytes, and 3 pixels at depth 24 give 72 bits, which is 10 bytes.
    h.rowBytes = (std::size_t(w) * depth + 15) / 16 * 2;
    return true;
}

namespace {

int sniff(const HeaderBytes& f)
{
    // Only the magic is checked, so a damaged header is still claimed and measure then fails.
    return f.has(0, 4) && f.be32(0) == kMagic ? Signature : NotMine;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    RasHeader h;
    if (!readHeader(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.depth;
    return true;
}

} // namespace

} // namespace ras

// ---- EMF -------------------------------------------------------------------------------------

namespace emf {

namespace {

constexpr int kMaxRenderSide = 4096;
constexpr uint32_t kMinHeaderSize = 88;
constexpr uint32_t kHeaderRecord = 1;
constexpr uint32_t kSignature = 0x464D4520;   // " EMF"

bool isEmf(const HeaderBytes& f)
{
    // The header record's type (1) is at byte 0 and its signature at byte 40. Both lie within the
    // 88-byte minimum.
    return f.has(0, kMinHeaderSize) && f.le32(0) == kHeaderRecord && f.le32(40) == kSignature;
}

int sniff(const HeaderBytes& f)
{
    return isEmf(f) ? Signature : NotMine;
}

bool measure(const HeaderBytes& f, HeaderInfo& info)
{
    Frame p;
    if (!readFrame(f, p))
        return false;
    info.width = p.width;
    info.height = p.height;
    info.bitsPerPixel = 24;   // the depth of the rendered picture
    return true;
}

} // namespace

bool readFrame(const HeaderBytes& f, Frame& p)
{
    if (!isEmf(f))
        return false;
    const uint32_t headerSize = f.le32(4);
    // The declared header must be at least the minimum size and lie within the bytes present.
    if (headerSize < kMinHeaderSize || headerSize > f.size)
        return false;
    // The bounds, frame and device sizes are signed 32-bit fields, read as doubles so that the
    // arithmetic below cannot overflow.
    auto i32 = [&f](std::size_t o) { return double(int32_t(f.le32(o))); };
    const double bl = i32(8), bt = i32(12), br = i32(16), bb = i32(20);
    const double fl = i32(24), ft = i32(28), fr = i32(32), fb = i32(36);
    const double devW = i32(72), devH = i32(76), mmW = i32(80), mmH = i32(84);

    const bool deviceKnown = devW > 0 && devH > 0 && mmW > 0 && mmH > 0;
    // Without a reference device, assume the common 96 pixels per inch.
    p.pxPerMmX = deviceKnown ? devW / mmW : 96 / 25.4;
    p.pxPerMmY = deviceKnown ? devH / mmH : 96 / 25.4;
    if (deviceKnown && fr > fl && fb > ft) {
        // The frame is in 0.01 mm, hence the division by 100. For example, 1920 pixels over 508 mm
        // is 3.78 px/mm, so a frame 21000 wide (210 mm) becomes about 794 pixels.
        const double sx = p.pxPerMmX / 100, sy = p.pxPerMmY / 100;
        p.x = fl * sx;
        p.y = ft * sy;
        p.w = (fr - fl) * sx;
        p.h = (fb - ft) * sy;
    } else if (br >= bl && bb >= bt) {
        // The bounds are inclusive, so bounds from 0 to 99 give a width of 100.
        p.x = bl;   // inclusive bounds
        p.y = bt;
        p.w = br - bl + 1;
        p.h = bb - bt + 1;
    } else {
        return false;
    }
    // The !(x > 0) form also rejects NaN.
    if (!(p.w > 0) || !(p.h > 0) || !std::isfinite(p.w) || !std::isfinite(p.h))
        return false;

    double w = p.w, h = p.h;
    const double longer = std::max(w, h);
    if (longer > kMaxRenderSide) {
        // For example, 8000 x 2000 becomes 4096 x 1024.
        w = w * kMaxRenderSide / longer;
        h = h * kMaxRenderSide / longer;
    }
    // A side that rounds to 0 becomes 1. For example, 5000 x 1 scales to 4096 x 0.82, which rounds
    // to 4096 x 1.
    p.width = std::max(1, int(std::lround(w)));
    p.height = std::max(1, int(std::lround(h)));
    p.headerSize = headerSize;
    // The handle count is read as a 16-bit value at byte 56.
    p.handles = f.le16(56);
    return sizeAllowed(p.width, p.height);
}

} // namespace emf

// ---- GEM metafile ----------------------------------------------------------------------------

namespace gem {

bool headerPlausible(const HeaderBytes& f, bool big)
{
    // All four header words must be present.
    if (f.size / 2 < 4)
        return false;
    auto word = [&](std::size_t i) { return big ? f.be16(2 * i) : f.le16(2 * i); };
    if (word(0) != 0xFFFF)
        return false;
    const uint16_t len = word(1);
    const uint16_t version = word(2);
    const uint16_t flag = word(3);
    // The header length must also fit within the bytes present.
    return len >= 4 && len <= 1024 && len <= f.size / 2 && version <= 1000 && (flag == 0 || flag == 2);
}

namespace {

int sniff(const HeaderBytes& f)
{
    // Little-endian is tried first. A header that passes in either byte order is claimed.
    return headerPlausible(f, false) || headerPlausible(f, true) ? Signature : NotMine;
}

} // namespace

} // namespace gem

// Every reader here fills only its name, sniff and measure. Its remaining fields are left null or
// false.
const HeaderReader kIffReader = {"IFF", iff::sniff, iff::measure, nullptr, false, nullptr};
const HeaderReader kMspReader = {"MSP", msp::sniff, msp::measure, nullptr, false, nullptr};
const HeaderReader kPicReader = {"PIC", pic::sniff, pic::measure, nullptr, false, nullptr};
const HeaderReader kEmfReader = {"EMF", emf::sniff, emf::measure, nullptr, false, nullptr};
// A GEM metafile's size is the bounding box of its drawing when its header gives no extent, as
// its player finds it (in the rest of the engine).
const HeaderReader kGemReader = {"GEM", gem::sniff, nullptr, nullptr, false, nullptr};
const HeaderReader kImgReader = {"IMG", img::sniff, img::measure, nullptr, false, nullptr};
const HeaderReader kRasReader = {"RAS", ras::sniff, ras::measure, nullptr, false, nullptr};

} // namespace vv
