#pragma once
// The header sides of the types our own decoders read: IFF (ILBM and PBM), MSP, PIC, IMG, Sun
// raster, EMF and the GEM metafile's signature, and what their decoders take from them.

#include "HeaderBytes.h"

namespace vv {

// ---- IFF -------------------------------------------------------------------------------------

namespace iff {

inline constexpr uint32_t kCamgEhb = 0x80;
inline constexpr uint32_t kCamgHam = 0x800;

enum Masking { MaskNone = 0, MaskPlane = 1, MaskTransparentColour = 2, MaskLasso = 3 };

struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool present = false;
};

struct IffHeader {
    bool pbm = false;
    int width = 0;
    int height = 0;
    int planes = 0;
    int masking = MaskNone;
    int compression = 0;
    int transparent = 0;
    uint32_t camg = 0;
    Span cmap;
    Span body;
};

// Walks the chunks up to the file's end rather than the FORM size, which some writers get
// wrong (and which overstates a truncated file); a chunk running past the end keeps the bytes
// present. The first chunk of each kind counts.
bool readHeader(const HeaderBytes& f, IffHeader& h);

} // namespace iff

// ---- MSP -------------------------------------------------------------------------------------

namespace msp {

inline constexpr std::size_t kHeaderSize = 32;

struct MspHeader {
    int version = 0;
    int width = 0;
    int height = 0;
};

bool readHeader(const HeaderBytes& f, MspHeader& h);

} // namespace msp

// ---- PIC -------------------------------------------------------------------------------------

namespace pic {

inline constexpr std::size_t kHeaderSize = 17;

struct PicHeader {
    int width = 0;
    int height = 0;
    int bits = 0;   // per pixel in one plane
    int planes = 0;
    int paletteType = 0;
    std::size_t paletteAt = kHeaderSize;
    std::size_t paletteSize = 0;
    int depth() const { return bits * planes; }
};

bool readHeader(const HeaderBytes& f, PicHeader& h);

} // namespace pic

// ---- IMG -------------------------------------------------------------------------------------

namespace img {

inline constexpr std::size_t kXimgPaletteAt = 22;
inline constexpr int kMaxHeaderWords = 2048; // an XIMG header of 8 planes has 779

struct ImgHeader {
    int headerWords = 0;
    int planes = 0;
    int patternLength = 0;
    int width = 0;
    int height = 0;
    bool ximg = false;
    bool grey = false;
};

bool readHeader(const HeaderBytes& f, ImgHeader& h);

} // namespace img

// ---- RAS -------------------------------------------------------------------------------------

namespace ras {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr uint32_t kMagic = 0x59A66A95;
inline constexpr uint32_t kTypeEncoded = 2, kTypeRgb = 3;
inline constexpr uint32_t kMapRgb = 1;

// One escape (three bytes) gives at most 256 bytes: a stream shorter than this share of the
// pixels cannot hold them, and is refused before anything is allocated.
inline constexpr std::size_t kMostBytesPerEncodedByte = 86;

struct RasHeader {
    int width = 0;
    int height = 0;
    int depth = 0;
    uint32_t type = 0;
    uint32_t mapType = 0;
    std::size_t mapLength = 0;
    std::size_t rowBytes = 0; // stored row, padding included
    std::size_t dataAt() const { return kHeaderSize + mapLength; }
};

bool readHeader(const HeaderBytes& f, RasHeader& h);

} // namespace ras

// ---- EMF -------------------------------------------------------------------------------------

namespace emf {

// Size rule: the picture is the header's frame (in 0.01 mm) converted to pixels of the reference
// device the file was recorded on (its szlDevice pixels over szlMillimeters). When the frame is
// empty, or the device sizes are missing, the bounds (already in device pixels) stand in. A
// picture whose longer side would pass 4096 pixels is scaled down to 4096, aspect kept.
struct Frame {
    uint32_t headerSize = 0;            // the header record's size: the first record after it
    uint32_t handles = 0;               // object table entries (index 0 is reserved)
    double x = 0, y = 0, w = 0, h = 0;  // the picture, in reference-device pixels
    double pxPerMmX = 0, pxPerMmY = 0;  // reference-device pixels per millimetre
    int width = 0;                      // the picture's size as it is rendered at full size
    int height = 0;
};

bool readFrame(const HeaderBytes& f, Frame& frame);

} // namespace emf

// ---- GEM metafile ----------------------------------------------------------------------------

namespace gem {

// The header of 16-bit words (0xFFFF, its length in words, version, coordinate flag) read in
// either byte order.
bool headerPlausible(const HeaderBytes& f, bool bigEndian);

} // namespace gem

} // namespace vv
