// The types GraphicsMagick decodes for us. Our own header readers (MagickHeaders.cpp) claim and
// measure the files; GraphicsMagick only decodes pixels, each call naming its coder, from the bytes
// we already hold. It is locked down once at start: no signal handlers, only the coders below,
// no program execution, no URLs, no file reads but a CUT picture and its palette.

#include "CodecList.h"
#include "MagickAccess.h"
#include "MagickHeaders.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <magick/api.h>

namespace vv {

namespace {

using magick::Header;

std::atomic<bool> g_ready{false};

// Sun rasters of type 0 (old) and 2 (byte-encoded) store BGR like type 1, but GraphicsMagick 1.3
// reads them as RGB. Measured once at start on a one-pixel raster, so a fixed release is not
// swapped twice.
bool g_sunSwapsOld = false;
bool g_sunSwapsEncoded = false;

// Coders we keep. DIB stays for the bitmaps inside WMF files; the headerless DIB type itself goes
// through BMP (GraphicsMagick's DIB coder takes 40-byte headers only).
const char* const kKeptCoders[] = {"PNM", "TGA", "BMP", "DIB", "ART", "CUT", "HRZ",
                                   "MAC", "PCX", "SUN", "RLE", "WMF", "WPG"};

// ---- access check -------------------------------------------------------------------------

// The files GraphicsMagick may open on this thread during the current call: a CUT picture read
// by name, and its palette. Empty for every blob read.
thread_local const std::vector<QByteArray>* t_allowedReads = nullptr;

class AllowReads {
public:
    explicit AllowReads(const std::vector<QByteArray>& paths) { t_allowedReads = &paths; }
    ~AllowReads() { t_allowedReads = nullptr; }
    AllowReads(const AllowReads&) = delete;
    AllowReads& operator=(const AllowReads&) = delete;
};

MagickPassFail confirmAccess(const ConfirmAccessMode mode, const char* path, ExceptionInfo* exception)
{
    if (mode == FileReadConfirmAccessMode && path && t_allowedReads) {
        for (const QByteArray& allowed : *t_allowedReads) {
            if (allowed == path)
                return MagickPass;
        }
    }
    // Execution, URLs, writes and any other file: some coders (WPG) re-detect embedded data by
    // content and would otherwise hand it on. (GraphicsMagick 1.3's exported ThrowException
    // clears the structure's signature, and the next DestroyExceptionInfo would abort.)
    ThrowLoggedException(exception, FileOpenError, "access refused", path, __FILE__, "confirmAccess", __LINE__);
    return MagickFail;
}

void quietHandler(const ExceptionType, const char*, const char*)
{
    // Our callers get the failure; nothing is printed.
}

// ---- reading ------------------------------------------------------------------------------

struct Exception {
    ExceptionInfo info;
    Exception() { GetExceptionInfo(&info); }
    ~Exception() { DestroyExceptionInfo(&info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
};

using ImagePtr = std::unique_ptr<Image, void (*)(Image*)>;
using InfoPtr = std::unique_ptr<::ImageInfo, void (*)(::ImageInfo*)>;  // GraphicsMagick's, not ours

// OpenMP keeps its thread count per thread: without this, a worker thread's first decode would
// fan GraphicsMagick's parallel loops out to every core.
void limitThisThread()
{
    thread_local bool limited = false;
    if (!limited) {
        SetMagickResourceLimit(ThreadsResource, 1);
        limited = true;
    }
}

ImagePtr noImage()
{
    return ImagePtr(nullptr, DestroyImageList);
}

// A list of pictures from GraphicsMagick; the first is the one we show. A picture that comes
// with an error (data ended early) may hold rows never written, so it is not shown; warnings
// (a palette index out of range, set to 0) are fine.
ImagePtr finish(Image* image, const ExceptionInfo& ex)
{
    ImagePtr p(image, DestroyImageList);
    if (!p || p->columns == 0 || p->rows == 0 || ex.severity >= ErrorException)
        return noImage();
    return p;
}

// Decodes (or pings) a blob with the named coder. "PCX:" names the coder and nothing else, so no
// file name is parsed and nothing is detected by content.
ImagePtr readBlob(const char* coder, const void* data, std::size_t size, bool ping)
{
    if (!g_ready.load() || size == 0)
        return noImage();
    limitThisThread();
    Exception ex;
    InfoPtr info(CloneImageInfo(nullptr), DestroyImageInfo);
    if (!info)
        return noImage();
    std::snprintf(info->filename, sizeof info->filename, "%s:", coder);
    std::snprintf(info->magick, sizeof info->magick, "%s", coder);
    Image* image = ping ? PingBlob(info.get(), data, size, &ex.info) : BlobToImage(info.get(), data, size, &ex.info);
    return finish(image, ex.info);
}

QImage toQImage(const Image* image, bool alpha)
{
    const unsigned long w = image->columns, h = image->rows;
    if (!sizeAllowed(qint64(w), qint64(h)))
        return {};
    const bool keepAlpha = alpha && image->matte;
    QImage out(int(w), int(h), keepAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull() || out.bytesPerLine() != qsizetype(w) * 4)
        return {};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const char* order = "BGRA";
#else
    const char* order = "ARGB";
#endif
    Exception ex;
    if (DispatchImage(image, 0, 0, w, h, order, CharPixel, out.bits(), &ex.info) != MagickPass)
        return {};
    if (!keepAlpha) {
        // The opacity of a picture without real alpha may be whatever the pixel cache held.
        for (int y = 0; y < out.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    return out;
}

bool measureWith(bool (*read)(const FileBytes&, Header&), const FileBytes& f, ImageInfo& info)
{
    Header h;
    if (!read(f, h))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

bool decodeWith(const char* coder, bool (*read)(const FileBytes&, Header&), const FileBytes& f, Decoded& out)
{
    Header h;
    if (!read(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    ImagePtr image = readBlob(coder, f.data, f.size, false);
    if (!image)
        return false;
    QImage q = toQImage(image.get(), h.alpha);
    if (q.isNull())
        return false;
    out.image = std::move(q);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

int byName(const FileBytes& f, std::initializer_list<const char*> suffixes, bool strict)
{
    if (magick::suffixIn(f, suffixes))
        return PlausibleByName;
    return strict ? Plausible : NotMine;
}

// ---- PNM, RLE, PCX, TGA, HRZ, ART, MAC, RAS: one coder each, straight from the bytes ------

#define VV_MAGICK_RASTER(fn, coder, reader)                                                        \
    bool measure##fn(const FileBytes& f, ImageInfo& i) { return measureWith(reader, f, i); }        \
    bool decode##fn(const FileBytes& f, const DecodeRequest&, Decoded& o) { return decodeWith(coder, reader, f, o); }

VV_MAGICK_RASTER(Pnm, "PNM", magick::readPnm)
VV_MAGICK_RASTER(Rle, "RLE", magick::readRle)
VV_MAGICK_RASTER(Pcx, "PCX", magick::readPcx)
VV_MAGICK_RASTER(Tga, "TGA", magick::readTga)
VV_MAGICK_RASTER(Hrz, "HRZ", magick::readHrz)
VV_MAGICK_RASTER(Art, "ART", magick::readArt)
VV_MAGICK_RASTER(Mac, "MAC", magick::readMac)
#undef VV_MAGICK_RASTER

bool measureRas(const FileBytes& f, ImageInfo& info)
{
    return measureWith(magick::readRas, f, info);
}

bool decodeRas(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    if (!decodeWith("SUN", magick::readRas, f, out))
        return false;
    const uint32_t type = f.be32(20), depth = f.be32(12);
    if (depth >= 24 && ((type == 0 && g_sunSwapsOld) || (type == 2 && g_sunSwapsEncoded)))
        out.image = std::move(out.image).rgbSwapped();
    return true;
}

// Whether the coder reads a one-pixel 24-bit raster of this type (stored B=1, G=2, R=3) as RGB.
bool sunReadsRgb(uint32_t type)
{
    uint8_t ras[36] = {0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 24,
                       0, 0, 0, 4, 0, 0, 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0};
    ImagePtr image = readBlob("SUN", ras, sizeof ras, false);
    if (!image)
        return false;
    uint8_t rgb[3] = {};
    Exception ex;
    if (DispatchImage(image.get(), 0, 0, 1, 1, "RGB", CharPixel, rgb, &ex.info) != MagickPass)
        return false;
    return rgb[0] == 1 && rgb[2] == 3;
}

int sniffPnm(const FileBytes& f)
{
    return magick::pnmMagic(f) ? Signature : NotMine;
}

int sniffRas(const FileBytes& f)
{
    return f.has(0, 4) && f.be32(0) == 0x59A66A95 ? Signature : NotMine;
}

int sniffRle(const FileBytes& f)
{
    return f.startsWith("\x52\xCC", 2) ? Signature : NotMine;
}

int sniffPcx(const FileBytes& f)
{
    // A weak magic (0x0A, version, encoding, bits), so the whole geometry must check out too.
    Header h;
    return magick::readPcx(f, h) ? Signature : NotMine;
}

int sniffTga(const FileBytes& f)
{
    Header h;
    return magick::readTga(f, h) ? byName(f, {"tga", "vda", "icb", "vst"}, true) : NotMine;
}

int sniffHrz(const FileBytes& f)
{
    Header h;
    if (!magick::readHrz(f, h))
        return NotMine;
    // Without the suffix, only if the first row holds 6-bit samples as the format stores them.
    bool sixBit = true;
    for (std::size_t i = 0; i < 256 * 3 && sixBit; ++i)
        sixBit = f.data[i] < 64;
    return byName(f, {"hrz"}, sixBit);
}

int sniffArt(const FileBytes& f)
{
    Header h;
    if (!magick::readArt(f, h))
        return NotMine;
    return byName(f, {"art"}, f.le16(0) == 0 && f.le16(4) == 0);
}

int sniffMac(const FileBytes& f)
{
    // The 512-byte header holds little to check, so the runs must cover the page and end near the
    // end of the file (a MacBinary PNTG file may carry a resource fork after them).
    Header h;
    if (!magick::readMac(f, h))
        return NotMine;
    const std::size_t end = magick::macRunsEnd(f);
    if (end == 0 || (!magick::macIsPaintBinary(f) && f.size - end > 2048))
        return NotMine;
    return byName(f, {"mac", "pnt", "pntg"}, true);
}

// ---- headerless DIB: GraphicsMagick's BMP coder behind a file header we add -----------------

int sniffDib(const FileBytes& f)
{
    Header h;
    return magick::readDib(f, h) ? byName(f, {"dib"}, true) : NotMine;
}

bool measureDib(const FileBytes& f, ImageInfo& info)
{
    return measureWith(magick::readDib, f, info);
}

bool decodeDib(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    Header h;
    const std::size_t offset = magick::dibPixelOffset(f);
    if (offset == 0 || !magick::readDib(f, h) || !sizeAllowed(h.width, h.height) || f.size > 0xFFFFFFF0u)
        return false;
    QByteArray bmp(qsizetype(f.size) + 14, Qt::Uninitialized);
    uchar* p = reinterpret_cast<uchar*>(bmp.data());
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = uchar(v >> (8 * i));
    };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, uint32_t(f.size + 14));
    put32(6, 0);
    put32(10, uint32_t(offset + 14));
    std::memcpy(p + 14, f.data, f.size);
    if (!h.alpha && f.le32(0) >= 108)
        put32(14 + 52, 0);  // no alpha mask: the coder would otherwise keep an unset opacity
    ImagePtr image = readBlob("BMP", bmp.constData(), std::size_t(bmp.size()), false);
    if (!image)
        return false;
    QImage q = toQImage(image.get(), h.alpha);
    if (q.isNull())
        return false;
    out.image = std::move(q);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

// ---- CUT and its palette ------------------------------------------------------------------

// The palette beside a CUT picture, named as the coder looks for it: the picture's name with its
// extension replaced by ".PAL", then ".pal". Empty when there is none.
QString cutPalettePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > slash && dot > 0 ? path.left(dot) : path;
    for (const char* ext : {".PAL", ".pal"}) {
        const QString candidate = base + QLatin1String(ext);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// GraphicsMagick parses file names: a "xxx:" prefix, "[...]" subimage ranges, "%d" scene
// patterns and more. A path goes to it only when none of that can apply.
bool pathSafeForMagick(const QByteArray& path)
{
    if (path.isEmpty() || path[0] != '/' || path.size() > 1000)
        return false;
    for (char c : path) {
        const auto u = uchar(c);
        if (u < 0x20 || u == 0x7F || std::strchr("[]%:*?{}<>|\\\"'`~@$;!&#", c))
            return false;
    }
    return true;
}

// Reads the picture by name so the coder applies its sidecar palette; only the picture and that
// palette may be opened.
ImagePtr readCutByName(const QByteArray& path, const QByteArray& palette)
{
    if (!g_ready.load())
        return noImage();
    limitThisThread();
    const std::vector<QByteArray> allowed{path, palette};
    AllowReads guard(allowed);
    Exception ex;
    InfoPtr info(CloneImageInfo(nullptr), DestroyImageInfo);
    if (!info)
        return noImage();
    std::snprintf(info->filename, sizeof info->filename, "CUT:%s", path.constData());
    std::snprintf(info->magick, sizeof info->magick, "CUT");
    return finish(ReadImage(info.get(), &ex.info), ex.info);
}

// The picture's colour indexes through a palette we read ourselves.
QImage applyPalette(const Image* image, const QList<QRgb>& palette)
{
    if (image->storage_class != PseudoClass || palette.isEmpty() || !sizeAllowed(qint64(image->columns), qint64(image->rows)))
        return {};
    QImage out(int(image->columns), int(image->rows), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    Exception ex;
    for (int y = 0; y < out.height(); ++y) {
        if (!AcquireImagePixels(image, 0, y, image->columns, 1, &ex.info))
            return {};
        const IndexPacket* indexes = AccessImmutableIndexes(image);
        if (!indexes)
            return {};
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const qsizetype i = indexes[x];
            line[x] = i < palette.size() ? palette[i] : palette[0];
        }
    }
    return out;
}

int sniffCut(const FileBytes& f)
{
    Header h;
    return magick::readCut(f, h) ? byName(f, {"cut"}, true) : NotMine;
}

bool measureCut(const FileBytes& f, ImageInfo& info)
{
    return measureWith(magick::readCut, f, info);
}

bool decodeCut(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    Header h;
    if (!magick::readCut(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    const QString absolute = f.path.isEmpty() ? QString() : QFileInfo(f.path).absoluteFilePath();
    const QString palettePath = cutPalettePath(absolute);
    const QByteArray path = QFile::encodeName(absolute);
    QImage q;
    if (palettePath.isEmpty()) {
        // No palette: the coder shows the indexes as grey levels.
        if (ImagePtr image = readBlob("CUT", f.data, f.size, false))
            q = toQImage(image.get(), false);
    } else if (pathSafeForMagick(path) && pathSafeForMagick(QFile::encodeName(palettePath))) {
        if (ImagePtr image = readCutByName(path, QFile::encodeName(palettePath)))
            q = toQImage(image.get(), false);
    } else {
        // A name GraphicsMagick would parse: decode the bytes and apply the palette ourselves,
        // read the way the coder reads it.
        QFile file(palettePath);
        QList<QRgb> palette;
        if (file.open(QIODevice::ReadOnly) && file.size() <= (1 << 20))
            palette = magick::parseCutPalette(file.readAll());
        if (ImagePtr image = readBlob("CUT", f.data, f.size, false))
            q = palette.isEmpty() ? toQImage(image.get(), false) : applyPalette(image.get(), palette);
    }
    if (q.isNull())
        return false;
    out.image = std::move(q);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

// ---- metafiles: the size is what the renderer produces ------------------------------------

int sniffWmf(const FileBytes& f)
{
    return magick::wmfHeaderOk(f) ? Signature : NotMine;
}

// A WMF's size comes from its bounding box and units, which for a file without the placeable
// header means scanning every record: GraphicsMagick's ping does exactly that, without drawing.
bool measureWmf(const FileBytes& f, ImageInfo& info)
{
    if (!magick::wmfHeaderOk(f))
        return false;
    ImagePtr image = readBlob("WMF", f.data, f.size, true);
    if (!image)
        return false;
    info.width = int(std::min<unsigned long>(image->columns, INT_MAX));
    info.height = int(std::min<unsigned long>(image->rows, INT_MAX));
    info.bitsPerPixel = 24;
    return true;
}

bool decodeWmf(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    if (!magick::wmfHeaderOk(f))
        return false;
    ImagePtr image = readBlob("WMF", f.data, f.size, false);
    if (!image)
        return false;
    QImage q = toQImage(image.get(), false);
    if (q.isNull())
        return false;
    out.info.width = q.width();
    out.info.height = q.height();
    out.info.bitsPerPixel = 24;
    out.image = std::move(q);
    return true;
}

int sniffWpg(const FileBytes& f)
{
    return f.startsWith("\xFFWPC", 4) ? Signature : NotMine;
}

// The decoder returns a WPG's bitmaps (it draws no vector records): the first bitmap record gives
// the size and depth. Records embedding whole files are blanked first, so nothing inside them is
// detected by content or decoded; a file with nothing else shows nothing.
bool measureWpg(const FileBytes& f, ImageInfo& info)
{
    return measureWith(magick::readWpgBitmap, f, info);
}

bool decodeWpg(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    Header h;
    if (!magick::readWpgBitmap(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    QByteArray wpg(reinterpret_cast<const char*>(f.data), qsizetype(f.size));
    magick::blankWpgEmbeddedFiles(wpg);
    ImagePtr image = readBlob("WPG", wpg.constData(), std::size_t(wpg.size()), false);
    if (!image)
        return false;
    QImage q = toQImage(image.get(), false);
    if (q.isNull())
        return false;
    out.info.width = q.width();
    out.info.height = q.height();
    out.info.bitsPerPixel = h.bitsPerPixel;
    out.image = std::move(q);
    return true;
}

} // namespace

const Codec kPnmCodec = {"PNM", sniffPnm, measurePnm, decodePnm};
const Codec kRasCodec = {"RAS", sniffRas, measureRas, decodeRas};
const Codec kRleCodec = {"RLE", sniffRle, measureRle, decodeRle};
const Codec kWpgCodec = {"WPG", sniffWpg, measureWpg, decodeWpg};
const Codec kWmfCodec = {"WMF", sniffWmf, measureWmf, decodeWmf};
const Codec kPcxCodec = {"PCX", sniffPcx, measurePcx, decodePcx};
const Codec kDibCodec = {"DIB", sniffDib, measureDib, decodeDib};
const Codec kTgaCodec = {"TGA", sniffTga, measureTga, decodeTga};
const Codec kCutCodec = {"CUT", sniffCut, measureCut, decodeCut};
const Codec kHrzCodec = {"HRZ", sniffHrz, measureHrz, decodeHrz};
const Codec kMacCodec = {"MAC", sniffMac, measureMac, decodeMac};
const Codec kArtCodec = {"ART", sniffArt, measureArt, decodeArt};

void initialiseMagick(const char* argv0)
{
    static std::once_flag once;
    std::call_once(once, [argv0] {
        Exception ex;
        InitializeMagickEx(argv0 ? argv0 : "", MAGICK_OPT_NO_SIGNAL_HANDER, &ex.info);
        if (ex.info.severity >= ErrorException)
            return;
        SetWarningHandler(quietHandler);
        SetErrorHandler(quietHandler);

        std::vector<std::string> names;
        if (MagickInfo** all = GetMagickInfoArray(&ex.info)) {
            for (MagickInfo** m = all; *m; ++m)
                names.emplace_back((*m)->name);
            MagickFree(all);
        }
        for (const std::string& name : names) {
            bool keep = false;
            for (const char* kept : kKeptCoders)
                keep = keep || name == kept;
            if (!keep)
                UnregisterMagickInfo(name.c_str());
        }

        // The WMF renderer loads its font list on first use; load it now, before reads are refused.
        (void) GetTypeInfo("*", &ex.info);
        MagickSetConfirmAccessHandler(confirmAccess);

        // Our own workers give the parallelism. Pixel caches stay in memory (no disk or mapped
        // files); the largest picture we allow is kMaxPixels at 8 bytes a pixel plus its indexes.
        SetMagickResourceLimit(ThreadsResource, 1);
        SetMagickResourceLimit(WidthResource, kMaxSide);
        SetMagickResourceLimit(HeightResource, kMaxSide);
        SetMagickResourceLimit(PixelsResource, kMaxPixels);
        SetMagickResourceLimit(MemoryResource, kMaxPixels * 12);
        SetMagickResourceLimit(MapResource, 0);
        SetMagickResourceLimit(DiskResource, 0);
        g_ready.store(true);
        g_sunSwapsOld = sunReadsRgb(0);
        g_sunSwapsEncoded = sunReadsRgb(2);
    });
}

namespace magick {

bool magickWouldAllow(Access access, const char* path)
{
    if (!g_ready.load())
        return false;
    ConfirmAccessMode mode = UndefinedConfirmAccessMode;
    switch (access) {
    case Access::Execute: mode = FileExecuteConfirmAccessMode; break;
    case Access::Read: mode = FileReadConfirmAccessMode; break;
    case Access::Write: mode = FileWriteConfirmAccessMode; break;
    case Access::UrlFtp: mode = URLGetFTPConfirmAccessMode; break;
    case Access::UrlFile: mode = URLGetFileConfirmAccessMode; break;
    case Access::UrlHttp: mode = URLGetHTTPConfirmAccessMode; break;
    }
    Exception ex;
    return MagickConfirmAccess(mode, path, &ex.info) == MagickPass;
}

bool magickHasCoder(const char* name)
{
    if (!g_ready.load())
        return false;
    Exception ex;
    const MagickInfo* info = GetMagickInfo(name, &ex.info);
    return info && info->decoder;
}

} // namespace magick

} // namespace vv
