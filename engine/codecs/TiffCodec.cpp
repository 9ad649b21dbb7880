// TIFF through libtiff: every photometric, compression and planar form it knows, 16-bit
// samples included (Qt's own TIFF reader refuses some of those). The first page only. The file
// is claimed and measured by our own directory reader (measure/TiffHeader.cpp), which gives what
// libtiff gives here; measureTiffWithLibrary() lets the tests and the fuzzer hold it to that.

#include "CodecList.h"

#include <tiffio.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace vv {

namespace {

// The file's bytes as a libtiff stream; libtiff only reads through these.
struct MemoryStream {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

tmsize_t streamRead(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* s = static_cast<MemoryStream*>(handle);
    if (count <= 0 || s->pos >= s->size)
        return 0;
    const uint64_t n = std::min<uint64_t>(uint64_t(count), s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, std::size_t(n));
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t streamWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t streamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(handle);
    uint64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s->pos; break;
    case SEEK_END: base = s->size; break;
    default: return toff_t(-1);
    }
    // Offsets come from the file; a position past the end is allowed (reads there return 0),
    // one that wraps is not.
    if (offset > UINT64_MAX - base)
        return toff_t(-1);
    s->pos = base + offset;
    return s->pos;
}

int streamClose(thandle_t)
{
    return 0;
}

toff_t streamSize(thandle_t handle)
{
    return static_cast<MemoryStream*>(handle)->size;
}

int streamMap(thandle_t, void**, toff_t*)
{
    return 0; // never map: the bytes are read-only, and libtiff may write into a mapping
}

void streamUnmap(thandle_t, void*, toff_t) {}

// Messages about damaged files are expected; returning 1 keeps them from libtiff's global
// handlers (stderr), which are shared by every thread.
int quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// One open TIFF over the file's bytes, with its own silenced handlers and an allocation cap.
class TiffReader {
public:
    explicit TiffReader(const FileBytes& f)
    {
        stream_.data = f.data;
        stream_.size = f.size;
        open();
    }
    ~TiffReader()
    {
        if (tiff_)
            TIFFClose(tiff_);
    }
    TiffReader(const TiffReader&) = delete;
    TiffReader& operator=(const TiffReader&) = delete;

    TIFF* get() const { return tiff_; }

private:
    void open()
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
        // The largest strip a picture at the engine's cap can need (16-bit RGBA).
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxPixels * 8));
        // "m": no memory mapping; the bytes are read through the stream above.
        tiff_ = TIFFClientOpenExt("memory", "rm", &stream_, streamRead, streamWrite, streamSeek, streamClose,
                                  streamSize, streamMap, streamUnmap, options);
        TIFFOpenOptionsFree(options);
    }

    MemoryStream stream_;
    TIFF* tiff_ = nullptr;
};

// Width, length and stored depth of the current directory: samples x bits, except that a
// palette picture counts its index size.
bool readInfo(TIFF* tiff, ImageInfo& info)
{
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return false;
    if (width == 0 || height == 0 || width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX))
        return false;
    uint16_t samples = 1, bitsPerSample = 1, photometric = PHOTOMETRIC_MINISBLACK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (samples == 0 || bitsPerSample == 0)
        return false;
    const long long bits = photometric == PHOTOMETRIC_PALETTE ? bitsPerSample : (long long)samples * bitsPerSample;
    if (bits > INT_MAX)
        return false;
    info.width = int(width);
    info.height = int(height);
    info.bitsPerPixel = int(bits);
    return true;
}

} // namespace

bool measureTiffWithLibrary(const FileBytes& f, ImageInfo& info)
{
    TiffReader reader(f);
    if (!reader.get() || !readInfo(reader.get(), info))
        return false;
    info.format = "TIF";
    return true;
}

namespace {

bool decodeTif(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    TiffReader reader(f);
    TIFF* tiff = reader.get();
    ImageInfo info;
    if (!tiff || !readInfo(tiff, info) || !sizeAllowed(info.width, info.height))
        return false;
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message))
        return false;
    QImage image(info.width, info.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.bytesPerLine() != qsizetype(info.width) * 4)
        return false;
    // libtiff fills packed ABGR words (premultiplied alpha), top row first as asked.
    auto* raster = reinterpret_cast<uint32_t*>(image.bits());
    if (!TIFFReadRGBAImageOriented(tiff, uint32_t(info.width), uint32_t(info.height), raster,
                                   ORIENTATION_TOPLEFT, 1))
        return false;
    bool alpha = false;
    const qsizetype count = qsizetype(info.width) * info.height;
    for (qsizetype i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        const uint32_t a = TIFFGetA(p);
        alpha |= a != 255;
        raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(a));
    }
    if (alpha)
        image = image.convertToFormat(QImage::Format_ARGB32);
    else
        image.reinterpretAsFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    out.image = image;
    out.info = info;
    return true;
}

} // namespace

const Codec kTifCodec = {"TIF", sniffBy<kTifReader>, measureBy<kTifReader>, decodeTif};

} // namespace vv
