// A TIFF's first directory, read as the decoder's library reads it when it opens the file, to
// the same answer: the picture's width and length, and its stored depth (samples times bits per
// sample; a palette picture counts its index size). Only the tags that decide whether the
// library opens the file, and what it then reports, are read; a file it refuses is refused here
// too wherever the refusal follows from the directory (a strip table outside the file, a
// required tag missing or of a type it does not take, sizes that overflow). Where its verdict
// depends on the compressed data itself (the JPEG codecs' own subsampling), this reader is the
// more lenient one. tests/engine/tiff_header_test.cpp and the tiff_header fuzz target hold it to
// the library.
//
// Bounded: at most 4096 directory entries are read, and every value is checked against the
// file's length before it is read. Over bytes in memory or over a file read in pieces, where a
// directory written at the end of a file costs one more read.

#include "TiffHeader.h"

#include "FileWindow.h"
#include "HeaderReaders.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <vector>

namespace vv::tiff {

namespace {

enum Tag : uint16_t {
    ImageWidth = 256, ImageLength = 257, BitsPerSample = 258, Compression = 259, Photometric = 262,
    StripOffsets = 273, SamplesPerPixel = 277, RowsPerStrip = 278, StripByteCounts = 279,
    MinSampleValue = 280, MaxSampleValue = 281, PlanarConfig = 284, Colormap = 320, TileWidth = 322,
    TileLength = 323, TileOffsets = 324, TileByteCounts = 325, ExtraSamples = 338, SampleFormat = 339,
    SMinSampleValue = 340, SMaxSampleValue = 341, YCbCrSubsampling = 530, DataType = 32996,
    ImageDepth = 32997, TileDepth = 32998,
};

enum Type : uint16_t {
    Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7, SShort = 8,
    SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13, Long8 = 16, SLong8 = 17, Ifd8 = 18,
};

enum CompressionScheme : uint32_t { None = 1, OldJpeg = 6, Jpeg = 7 };
enum PhotometricValue : uint32_t { MinIsWhite = 0, MinIsBlack = 1, Rgb = 2, Palette = 3, YCbCr = 6 };
enum Planar : uint32_t { Contig = 1, Separate = 2 };

constexpr uint32_t kMaxEntries = 4096;                 // more is not a directory
constexpr uint64_t kMaxTagData = 2147483647;           // bytes an array may take, in its type and in ours
constexpr uint32_t kMaxPaddedStrips = 1000000;         // a strip table shorter than this is padded
constexpr uint32_t kNotSet = 0xFFFFFFFF;

uint32_t typeWidth(uint16_t type)
{
    switch (type) {
    case 0: // as the library counts it
    case Byte: case Ascii: case SByte: case Undefined: return 1;
    case Short: case SShort: return 2;
    case Long: case SLong: case Float: case Ifd: return 4;
    case Rational: case SRational: case Double: case Long8: case SLong8: case Ifd8: return 8;
    default: return 0;
    }
}

bool isSigned(uint16_t type)
{
    return type == SByte || type == SShort || type == SLong || type == SLong8;
}

// An integer type that integer arrays are read from.
bool isIntegerType(uint16_t type)
{
    switch (type) {
    case Byte: case SByte: case Short: case SShort: case Long: case SLong: case Long8: case SLong8:
        return true;
    default:
        return false;
    }
}

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint64_t count = 0;
    uint64_t valueAt = 0;   // where the entry's value field lies in the file
    bool ignore = false;
};

// How reading a value went, as the library tells it.
enum class Err { Ok, Count, Type, Io, Range, Differ, Sizesan };

uint64_t howMany(uint64_t x, uint64_t y)
{
    // The library's rounding-up division of 32-bit values: 0 where the sum would wrap.
    const uint32_t a = uint32_t(x), b = uint32_t(y);
    return a < 0xFFFFFFFFu - (b - 1) ? (uint64_t(a) + b - 1) / b : 0;
}

uint32_t multiply32(uint64_t a, uint64_t b)
{
    if (b && a > 0xFFFFFFFFu / b)
        return 0;
    return uint32_t(a * b);
}

uint64_t multiply64(uint64_t a, uint64_t b)
{
    uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? 0 : r;
}

uint64_t bytesOfBits(uint64_t bits)
{
    return (bits & 7) ? (bits >> 3) + 1 : bits >> 3;
}

template <class Bytes>
class Directory {
public:
    explicit Directory(Bytes& f) : f_(f) {}

    bool read(HeaderInfo& info);

private:
    // ---- the file ----------------------------------------------------------------------

    bool inFile(uint64_t offset, uint64_t length) const
    {
        return offset <= f_.size && length <= f_.size - offset;
    }
    uint16_t u16(uint64_t o) { return little_ ? f_.le16(std::size_t(o)) : f_.be16(std::size_t(o)); }
    uint32_t u32(uint64_t o) { return little_ ? f_.le32(std::size_t(o)) : f_.be32(std::size_t(o)); }
    uint64_t u64(uint64_t o) { return little_ ? f_.le64(std::size_t(o)) : f_.be64(std::size_t(o)); }

    // One value of an integer type at o (the file holds it: checked by the caller).
    bool valueAt(uint16_t type, uint64_t o, uint64_t& value, bool& negative)
    {
        negative = false;
        switch (type) {
        case Byte: value = f_.u8(std::size_t(o)); return true;
        case SByte: { const int8_t v = int8_t(f_.u8(std::size_t(o))); negative = v < 0; value = uint64_t(int64_t(v)); return true; }
        case Short: value = u16(o); return true;
        case SShort: { const int16_t v = int16_t(u16(o)); negative = v < 0; value = uint64_t(int64_t(v)); return true; }
        case Long: case Ifd: value = u32(o); return true;
        case SLong: { const int32_t v = int32_t(u32(o)); negative = v < 0; value = uint64_t(int64_t(v)); return true; }
        case Long8: case Ifd8: value = u64(o); return true;
        case SLong8: { const int64_t v = int64_t(u64(o)); negative = v < 0; value = uint64_t(v); return true; }
        default: return false;
        }
    }

    // ---- single values (a count of 1) --------------------------------------------------

    // The value of an entry of count 1 as an unsigned number no larger than `max`. An 8-byte
    // value lies in the entry of a BigTIFF, and at the offset it names in a classic file.
    Err scalar(const Entry& e, uint64_t max, bool takesIfd, uint64_t& value)
    {
        if (e.count != 1)
            return Err::Count;
        switch (e.type) {
        case Byte: case SByte: case Short: case SShort: case Long: case SLong: case Long8: case SLong8:
            break;
        case Ifd: case Ifd8:
            if (!takesIfd)
                return Err::Type;
            break;
        default:
            return Err::Type;
        }
        uint64_t at = e.valueAt;
        if (typeWidth(e.type) == 8 && !big_) {
            at = u32(e.valueAt);
            if (!inFile(at, 8))
                return Err::Io;
        }
        bool negative = false;
        valueAt(e.type, at, value, negative);
        if (negative || value > max)
            return Err::Range;
        return Err::Ok;
    }

    Err readShort(const Entry& e, uint32_t& value)
    {
        uint64_t v = 0;
        const Err err = scalar(e, 0xFFFF, false, v);
        value = uint32_t(v);
        return err;
    }

    Err readLong(const Entry& e, uint32_t& value)
    {
        uint64_t v = 0;
        const Err err = scalar(e, 0xFFFFFFFF, true, v);
        value = uint32_t(v);
        return err;
    }

    // ---- arrays ------------------------------------------------------------------------

    // Where an array's first `count` values lie, as the library finds them: in the entry when
    // the whole value (its first ten values at most) fits there, otherwise at the offset the
    // entry names, and wholly in the file. `destWidth` is the size of the library's own values.
    Err arrayPlace(const Entry& e, uint64_t limit, uint32_t destWidth, uint64_t& at, uint64_t& count)
    {
        const uint32_t width = typeWidth(e.type);
        count = std::min(e.count, limit);
        at = 0;
        if (count == 0 || width == 0) {
            count = 0;
            return Err::Ok;
        }
        if (kMaxTagData / width < count || kMaxTagData / destWidth < count)
            return Err::Sizesan;
        const uint64_t inEntry = big_ ? 8 : 4;
        const uint64_t clamped = std::min<uint64_t>(e.count, 10) * width;
        if (clamped <= inEntry && count * width <= inEntry) {
            at = e.valueAt;
            return Err::Ok;
        }
        at = big_ ? u64(e.valueAt) : u32(e.valueAt);
        if (at > uint64_t(std::numeric_limits<int64_t>::max()) || !inFile(at, count * width))
            return Err::Io;
        return Err::Ok;
    }

    // An integer array whose values must each lie in 0..max (the library's own type); calls
    // visit(index, value) for each of the first `visitCount` values. Values past those are read
    // only when their range needs checking.
    template <class Visit>
    Err integerArray(const Entry& e, uint64_t limit, uint32_t destWidth, uint64_t max, uint64_t visitCount, Visit&& visit)
    {
        if (!isIntegerType(e.type))
            return Err::Type;
        uint64_t at = 0, count = 0;
        const Err err = arrayPlace(e, limit, destWidth, at, count);
        if (err != Err::Ok)
            return err;
        const uint32_t width = typeWidth(e.type);
        const uint64_t typeMax = width == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
        const bool checkAll = isSigned(e.type) || typeMax > max;
        const uint64_t n = checkAll ? count : std::min(count, visitCount);
        for (uint64_t i = 0; i < n; ++i) {
            uint64_t value = 0;
            bool negative = false;
            valueAt(e.type, at + i * width, value, negative);
            if (negative || value > max)
                return Err::Range;
            if (i < visitCount)
                visit(i, value);
        }
        return Err::Ok;
    }

    // One value a sample, all alike: a count of one, or at least one a sample whose first ones
    // agree.
    Err perSampleShort(const Entry& e, uint32_t& value)
    {
        Err err = readShort(e, value);
        if (err != Err::Count)
            return err;
        if (e.count < samples_)
            return Err::Count;
        bool differ = false;
        err = integerArray(e, ~uint64_t(0), 2, 0xFFFF, samples_, [&](uint64_t i, uint64_t v) {
            if (i == 0)
                value = uint32_t(v);
            else if (v != value)
                differ = true;
        });
        if (err != Err::Ok)
            return err;
        return differ ? Err::Differ : Err::Ok;
    }

    // A strip or tile table as the library loads it: its first `strips` values, none negative
    // (a shorter table is padded with zeros, up to a point). Gives the first, second and last.
    bool stripTable(const Entry& e, uint64_t& first, uint64_t& second, uint64_t& last)
    {
        first = second = last = 0;
        const uint64_t need = nstrips_;
        if (integerArray(e, need, 8, ~uint64_t(0), 2, [&](uint64_t i, uint64_t v) { (i == 0 ? first : second) = v; }) != Err::Ok)
            return false;
        if (e.count < need && nstrips_ > kMaxPaddedStrips)
            return false;
        if (e.count >= need) {
            uint64_t at = 0, count = 0;
            arrayPlace(e, need, 8, at, count);
            bool negative = false;
            valueAt(e.type, at + (need - 1) * typeWidth(e.type), last, negative);
        }
        return true;
    }

    // ---- sizes -------------------------------------------------------------------------

    bool ycbcrPacked() const { return planar_ == Contig && photometric_ == YCbCr; }

    // The JPEG codecs take the subsampling from the compressed data when the tag is wrong: the
    // tag is trusted there only to be what the data says.
    bool subsamplingValid() const
    {
        if (compression_ == Jpeg || compression_ == OldJpeg)
            return true;
        auto ok = [](uint32_t s) { return s == 1 || s == 2 || s == 4; };
        return ok(subsampling_[0]) && ok(subsampling_[1]);
    }

    uint64_t scanlineSize() const
    {
        if (planar_ == Contig) {
            if (photometric_ == YCbCr && samples_ == 3) {
                if (!subsamplingValid())
                    return 0;
                const uint32_t h = subsampling_[0] ? subsampling_[0] : 1, v = subsampling_[1] ? subsampling_[1] : 1;
                const uint64_t blockSamples = uint64_t(h) * v + 2;
                const uint64_t rowSamples = multiply64(howMany(width_, h), blockSamples);
                return bytesOfBits(multiply64(rowSamples, bitsPerSample_)) / v;
            }
            return bytesOfBits(multiply64(multiply64(width_, samples_), bitsPerSample_));
        }
        return bytesOfBits(multiply64(width_, bitsPerSample_));
    }

    uint64_t stripSize() const
    {
        const uint64_t rows = std::min<uint64_t>(rowsPerStrip_, length_);
        if (ycbcrPacked()) {
            if (samples_ != 3 || !subsamplingValid())
                return 0;
            const uint32_t h = subsampling_[0] ? subsampling_[0] : 1, v = subsampling_[1] ? subsampling_[1] : 1;
            const uint64_t blockSamples = uint64_t(h) * v + 2;
            const uint64_t rowSamples = multiply64(howMany(width_, h), blockSamples);
            return multiply64(bytesOfBits(multiply64(rowSamples, bitsPerSample_)), howMany(rows, v));
        }
        return multiply64(rows, scanlineSize());
    }

    uint64_t tileSize() const
    {
        if (tileLength_ == 0 || tileWidth_ == 0 || tileDepth_ == 0)
            return 0;
        if (ycbcrPacked() && samples_ == 3) {
            if (!subsamplingValid())
                return 0;
            const uint32_t h = subsampling_[0] ? subsampling_[0] : 1, v = subsampling_[1] ? subsampling_[1] : 1;
            const uint64_t blockSamples = uint64_t(h) * v + 2;
            const uint64_t rowSamples = multiply64(howMany(tileWidth_, h), blockSamples);
            const uint64_t rowSize = bytesOfBits(multiply64(rowSamples, bitsPerSample_));
            return multiply64(multiply64(rowSize, howMany(tileLength_, v)), tileDepth_);
        }
        uint64_t row = multiply64(bitsPerSample_, tileWidth_);
        if (planar_ == Contig)
            row = multiply64(row, samples_);
        const uint64_t rowBytes = bytesOfBits(row);
        return multiply64(multiply64(rowBytes, tileLength_), tileDepth_);
    }

    // Where the library estimates missing or doubtful strip sizes: false when it gives up.
    bool estimateStripSizes(uint64_t lastOffset)
    {
        if (compression_ != None) {
            uint64_t space = big_ ? 16 + 8 + uint64_t(entries_.size()) * 20 + 8 : 8 + 2 + uint64_t(entries_.size()) * 12 + 4;
            for (const Entry& e : entries_) {
                const uint32_t width = typeWidth(e.type);
                if (width == 0 || e.count > ~uint64_t(0) / width)
                    return false;
                uint64_t data = width * e.count;
                if (data <= (big_ ? 8u : 4u))
                    data = 0;
                if (space > ~uint64_t(0) - data)
                    return false;
                space += data;
            }
            space = f_.size < space ? f_.size : f_.size - space;
            if (planar_ == Separate)
                space /= samples_;
            return lastOffset <= ~uint64_t(0) - space;
        }
        if (tiled_)
            return true;
        const uint64_t rowBytes = scanlineSize();
        const uint64_t rows = length_ / stripsPerImage_;
        return !(rowBytes > 0 && rows > ~uint64_t(0) / rowBytes);
    }

    Bytes& f_;
    bool little_ = true;
    bool big_ = false;
    std::vector<Entry> entries_;

    uint32_t samples_ = 1;
    bool samplesSet_ = false;
    uint32_t compression_ = None;
    uint32_t width_ = 0, length_ = 0, imageDepth_ = 1;
    bool dimensionsSet_ = false;
    uint32_t tileWidth_ = 0, tileLength_ = 0, tileDepth_ = 1;
    bool tileDimensionsSet_ = false;
    bool tiled_ = false;
    uint32_t planar_ = Contig;
    uint32_t rowsPerStrip_ = kNotSet;
    uint32_t bitsPerSample_ = 1;
    bool bitsPerSampleSet_ = false;
    uint32_t photometric_ = 0;
    bool photometricSet_ = false;
    bool colormapSet_ = false;
    uint32_t subsampling_[2] = {2, 2};
    bool offsetsSet_ = false, countsSet_ = false;
    const Entry* offsetsEntry_ = nullptr;
    const Entry* countsEntry_ = nullptr;
    uint32_t nstrips_ = 0;
    uint32_t stripsPerImage_ = 0;
};

template <class Bytes>
bool Directory<Bytes>::read(HeaderInfo& info)
{
    // The header: byte order, version, and where the first directory lies.
    if (!inFile(0, 8))
        return false;
    if (f_.startsWith("II", 2))
        little_ = true;
    else if (f_.startsWith("MM", 2))
        little_ = false;
    else
        return false;
    uint64_t directory = 0;
    const uint16_t version = u16(2);
    if (version == 42) {
        directory = u32(4);
    } else if (version == 43) {
        if (!inFile(0, 16) || u16(4) != 8 || u16(6) != 0)
            return false;
        big_ = true;
        directory = u64(8);
    } else {
        return false;
    }
    if (directory == 0 || directory > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;

    // The entries.
    const uint64_t countSize = big_ ? 8 : 2, entrySize = big_ ? 20 : 12;
    if (!inFile(directory, countSize))
        return false;
    const uint64_t count = big_ ? u64(directory) : u16(directory);
    if (count == 0 || count > kMaxEntries || !inFile(directory + countSize, count * entrySize))
        return false;
    entries_.resize(std::size_t(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = directory + countSize + i * entrySize;
        Entry& e = entries_[std::size_t(i)];
        e.tag = u16(at);
        e.type = u16(at + 2);
        e.count = big_ ? u64(at + 4) : u32(at + 4);
        e.valueAt = at + (big_ ? 12 : 8);
    }
    // Of a tag written twice, the first counts.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        for (std::size_t j = i + 1; j < entries_.size(); ++j)
            if (entries_[j].tag == entries_[i].tag)
                entries_[j].ignore = true;
    auto find = [this](uint16_t tag) -> Entry* {
        for (Entry& e : entries_)
            if (e.tag == tag)
                return &e;
        return nullptr;
    };

    // Samples per pixel and compression first: per-sample values depend on the one, and the
    // other may be written as one of them.
    if (Entry* e = find(SamplesPerPixel)) {
        if (readShort(*e, samples_) != Err::Ok || samples_ == 0)
            return false;
        samplesSet_ = true;
        e->ignore = true;
    }
    if (Entry* e = find(Compression)) {
        if (perSampleShort(*e, compression_) != Err::Ok)
            return false;
        e->ignore = true;
    }

    // The tags that size the picture and its strips: any fault in them is fatal.
    for (Entry& e : entries_) {
        if (e.ignore)
            continue;
        switch (e.tag) {
        case StripOffsets: case TileOffsets: offsetsSet_ = true; break;
        case StripByteCounts: case TileByteCounts: countsSet_ = true; break;
        case ImageWidth: case ImageLength: case ImageDepth: case TileWidth: case TileLength: case TileDepth:
        case RowsPerStrip: {
            uint32_t v = 0;
            if (readLong(e, v) != Err::Ok)
                return false;
            switch (e.tag) {
            case ImageWidth: width_ = v; dimensionsSet_ = true; break;
            case ImageLength: length_ = v; dimensionsSet_ = true; break;
            case ImageDepth: imageDepth_ = v; break;
            case TileWidth: tileWidth_ = v; tileDimensionsSet_ = true; break;
            case TileLength: tileLength_ = v; tileDimensionsSet_ = true; break;
            case TileDepth:
                if (v == 0)
                    return false;
                tileDepth_ = v;
                break;
            case RowsPerStrip:
                if (v == 0)
                    return false;
                rowsPerStrip_ = v;
                // Until tiles are sized, a strip is the library's tile (so the order of the
                // tags decides the size of a tile they leave unset).
                if (!tileDimensionsSet_) {
                    tileLength_ = v;
                    tileWidth_ = width_;
                }
                break;
            }
            e.ignore = true;
            break;
        }
        case PlanarConfig:
            if (readShort(e, planar_) != Err::Ok || (planar_ != Contig && planar_ != Separate))
                return false;
            e.ignore = true;
            break;
        case ExtraSamples: {
            if (e.count > 0xFFFF || e.count > samples_)
                return false;
            bool bad = false;
            const Err err = integerArray(e, ~uint64_t(0), 2, 0xFFFF, e.count, [&](uint64_t, uint64_t v) {
                bad |= v > 2 && v != 999;
            });
            if (err != Err::Ok || bad)
                return false;
            e.ignore = true;
            break;
        }
        default:
            break;
        }
    }
    // Old JPEG written as separate planes with one strip is read as contiguous.
    if (compression_ == OldJpeg && planar_ == Separate) {
        const Entry* offsets = find(StripOffsets);
        const Entry* counts = find(StripByteCounts);
        if (offsets && offsets->count == 1 && counts && counts->count == 1)
            planar_ = Contig;
    }
    if (!dimensionsSet_)
        return false;

    // Everything else that is read when the file is opened.
    bool bitsPerSampleRead = false;
    for (Entry& e : entries_) {
        if (e.ignore)
            continue;
        switch (e.tag) {
        case MinSampleValue: case MaxSampleValue: case BitsPerSample: case DataType: case SampleFormat: {
            uint32_t v = 0;
            if (perSampleShort(e, v) != Err::Ok)
                return false;
            if (e.tag == SampleFormat && (v < 1 || v > 6))
                return false;
            if (e.tag == DataType && v > 3)
                return false;
            if (e.tag == BitsPerSample) {
                bitsPerSample_ = v;
                bitsPerSampleSet_ = true;
                bitsPerSampleRead = true;
            }
            break;
        }
        case SMinSampleValue: case SMaxSampleValue: {
            if (e.count != samples_)
                return false;
            switch (e.type) {
            case Byte: case SByte: case Short: case SShort: case Long: case SLong: case Long8: case SLong8:
            case Rational: case SRational: case Float: case Double:
                break;
            default:
                return false;
            }
            uint64_t at = 0, n = 0;
            if (arrayPlace(e, ~uint64_t(0), 8, at, n) != Err::Ok)
                return false;
            break;
        }
        case StripOffsets: case TileOffsets: offsetsEntry_ = &e; break;
        case StripByteCounts: case TileByteCounts: countsEntry_ = &e; break;
        case Colormap: {
            if (!bitsPerSampleRead || bitsPerSample_ > 24)
                break;
            const uint64_t required = uint64_t(3) << bitsPerSample_;
            if (e.count != required)
                break;
            if (integerArray(e, ~uint64_t(0), 2, 0xFFFF, 0, [](uint64_t, uint64_t) {}) == Err::Ok)
                colormapSet_ = true;
            break;
        }
        case Photometric: {
            uint32_t v = 0;
            if (readShort(e, v) == Err::Ok) {
                photometric_ = v;
                photometricSet_ = true;
            }
            break;
        }
        case YCbCrSubsampling: {
            if (e.count != 2)
                break;
            uint32_t values[2] = {0, 0};
            if (integerArray(e, ~uint64_t(0), 2, 0xFFFF, 2, [&](uint64_t i, uint64_t v) { values[i] = uint32_t(v); }) == Err::Ok) {
                subsampling_[0] = values[0];
                subsampling_[1] = values[1];
            }
            break;
        }
        default:
            break;
        }
    }

    // Old JPEG: what its writers left out or wrote wrong.
    if (compression_ == OldJpeg) {
        if (!photometricSet_ || photometric_ == Rgb) {
            photometric_ = YCbCr;
            photometricSet_ = true;
        }
        if (!bitsPerSampleSet_) {
            bitsPerSample_ = 8;
            bitsPerSampleSet_ = true;
        }
        if (!samplesSet_) {
            if (photometric_ == YCbCr)
                samples_ = 3;
            else if (photometric_ == MinIsWhite || photometric_ == MinIsBlack)
                samples_ = 1;
        }
    }

    // Strips or tiles, and their tables.
    if (!tileDimensionsSet_) {
        nstrips_ = rowsPerStrip_ == kNotSet ? 1 : uint32_t(howMany(length_, rowsPerStrip_));
        if (planar_ == Separate)
            nstrips_ = multiply32(nstrips_, samples_);
        tiled_ = false;
        // Without tiles, a tile is a strip.
        tileWidth_ = width_;
        tileLength_ = rowsPerStrip_;
        tileDepth_ = imageDepth_;
    } else {
        const uint32_t dx = tileWidth_ == kNotSet ? width_ : tileWidth_;
        const uint32_t dy = tileLength_ == kNotSet ? length_ : tileLength_;
        const uint32_t dz = tileDepth_ == kNotSet ? imageDepth_ : tileDepth_;
        nstrips_ = (dx == 0 || dy == 0 || dz == 0)
                       ? 0
                       : multiply32(multiply32(howMany(width_, dx), howMany(length_, dy)), howMany(imageDepth_, dz));
        if (planar_ == Separate)
            nstrips_ = multiply32(nstrips_, samples_);
        tiled_ = true;
    }
    if (nstrips_ == 0)
        return false;
    stripsPerImage_ = planar_ == Separate ? nstrips_ / samples_ : nstrips_;
    if (!offsetsSet_ && !(compression_ == OldJpeg && !tiled_ && nstrips_ == 1))
        return false;
    uint64_t firstOffset = 0, secondOffset = 0, lastOffset = 0;
    uint64_t firstCount = 0, secondCount = 0, lastCount = 0;
    if (offsetsEntry_ && !stripTable(*offsetsEntry_, firstOffset, secondOffset, lastOffset))
        return false;
    if (countsEntry_ && !stripTable(*countsEntry_, firstCount, secondCount, lastCount))
        return false;

    // A palette picture without its colours is read as what its samples say, if they can be.
    if (photometricSet_ && photometric_ == Palette && !colormapSet_) {
        if (bitsPerSample_ >= 8 && samples_ == 3)
            photometric_ = Rgb;
        else if (bitsPerSample_ >= 8)
            photometric_ = MinIsBlack;
        else
            return false;
    }

    if (compression_ != OldJpeg) {
        if (!countsSet_) {
            if ((planar_ == Contig && nstrips_ > 1) || (planar_ == Separate && nstrips_ != samples_))
                return false;
            if (!estimateStripSizes(lastOffset))
                return false;
        } else if (nstrips_ == 1 && !tiled_) {
            // A single strip whose size looks wrong is estimated again.
            bool looksBad = false;
            if (firstOffset != 0) {
                if (firstCount == 0) {
                    looksBad = true;
                } else if (compression_ == None) {
                    const uint64_t size = f_.size;
                    if (firstOffset <= size && firstCount > size - firstOffset) {
                        looksBad = true;
                    } else {
                        const uint64_t line = scanlineSize();
                        if (length_ > 0 && line > ~uint64_t(0) / length_)
                            looksBad = true;
                        else if (firstCount < line * length_)
                            looksBad = true;
                    }
                }
            }
            if (looksBad && !estimateStripSizes(lastOffset))
                return false;
        } else if (planar_ == Contig && nstrips_ > 2 && compression_ == None && firstCount != secondCount
                   && firstCount != 0 && secondCount != 0) {
            if (!estimateStripSizes(lastOffset))
                return false;
        }
    }

    // What the library checks last: a line, and a strip or tile, of some bytes.
    const uint64_t line = scanlineSize();
    if (line == 0 || line > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    const uint64_t unit = tiled_ ? tileSize() : stripSize();
    if (unit == 0 || unit > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;

    // What the decoder reports.
    if (width_ == 0 || length_ == 0 || width_ > uint32_t(INT_MAX) || length_ > uint32_t(INT_MAX))
        return false;
    if (samples_ == 0 || bitsPerSample_ == 0)
        return false;
    const long long bits = photometricSet_ && photometric_ == Palette ? bitsPerSample_ : (long long)samples_ * bitsPerSample_;
    if (bits > INT_MAX)
        return false;
    info.width = int(width_);
    info.height = int(length_);
    info.bitsPerPixel = int(bits);
    return true;
}

} // namespace

bool readTiffInfo(const HeaderBytes& f, HeaderInfo& info)
{
    Directory<const HeaderBytes> directory(f);
    return directory.read(info);
}

bool readTiffInfo(FileWindow& f, HeaderInfo& info)
{
    Directory<FileWindow> directory(f);
    return directory.read(info);
}

} // namespace vv::tiff

namespace vv {

namespace {

int sniffTif(const HeaderBytes& f)
{
    if (f.startsWith("II*\0", 4) || f.startsWith("MM\0*", 4))
        return Signature;
    if (f.startsWith("II+\0", 4) || f.startsWith("MM\0+", 4)) // BigTIFF
        return Signature;
    return NotMine;
}

bool measureTif(const HeaderBytes& f, HeaderInfo& info)
{
    return tiff::readTiffInfo(f, info);
}

bool measureTifIn(FileWindow& f, HeaderInfo& info)
{
    return tiff::readTiffInfo(f, info);
}

} // namespace

const HeaderReader kTifReader = {"TIF", sniffTif, measureTif, measureTifIn, false, nullptr};

} // namespace vv
