// The GraphicsMagick side of the engine, built as the module vv_magick (see MagickModule.h).
// Our own header readers (MagickHeaders.cpp, in the engine) claim and measure the files; here
// GraphicsMagick only decodes pixels, each call naming its coder, from bytes the engine holds.
// It is locked down once: no signal handlers, only the coders below, no program execution, no
// URLs, no file reads but a CUT picture and its palette.

#include "MagickModule.h"

#include "../ImageTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <magick/api.h>

namespace vv::magick {

namespace {

// The module's thread-local variables live in the static TLS block glibc keeps for modules
// opened later (the initial-exec model): the default model for a dlopen'ed object allocates
// them dynamically, which sanitizer runtimes up to LLVM 16 misread now and then, crashing the
// leak check at exit.
#define VV_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))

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
VV_THREAD_LOCAL const std::vector<QByteArray>* t_allowedReads = nullptr;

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
    static VV_THREAD_LOCAL bool limited = false;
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

// ---- the module's table -------------------------------------------------------------------

bool initialise(const char* argv0)
{
    Exception ex;
    InitializeMagickEx(argv0 ? argv0 : "", MAGICK_OPT_NO_SIGNAL_HANDER, &ex.info);
    if (ex.info.severity >= ErrorException)
        return false;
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
    return true;
}

QImage decodeBlob(const char* coder, const void* data, std::size_t size, bool alpha)
{
    ImagePtr image = readBlob(coder, data, size, false);
    return image ? toQImage(image.get(), alpha) : QImage();
}

QImage decodeBlobWithPalette(const char* coder, const void* data, std::size_t size, const QList<QRgb>& palette)
{
    ImagePtr image = readBlob(coder, data, size, false);
    if (!image)
        return {};
    return palette.isEmpty() ? toQImage(image.get(), false) : applyPalette(image.get(), palette);
}

QImage decodeCutFile(const char* path, const char* palettePath)
{
    if (!g_ready.load())
        return {};
    limitThisThread();
    const std::vector<QByteArray> allowed{QByteArray(path), QByteArray(palettePath)};
    AllowReads guard(allowed);
    Exception ex;
    InfoPtr info(CloneImageInfo(nullptr), DestroyImageInfo);
    if (!info)
        return {};
    std::snprintf(info->filename, sizeof info->filename, "CUT:%s", path);
    std::snprintf(info->magick, sizeof info->magick, "CUT");
    ImagePtr image = finish(ReadImage(info.get(), &ex.info), ex.info);
    return image ? toQImage(image.get(), false) : QImage();
}

bool pingBlob(const char* coder, const void* data, std::size_t size, unsigned long* width, unsigned long* height)
{
    ImagePtr image = readBlob(coder, data, size, true);
    if (!image)
        return false;
    *width = image->columns;
    *height = image->rows;
    return true;
}

bool sunSwapsRedBlue(uint32_t type)
{
    return (type == 0 && g_sunSwapsOld) || (type == 2 && g_sunSwapsEncoded);
}

bool wouldAllow(Access access, const char* path)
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

bool hasCoder(const char* name)
{
    if (!g_ready.load())
        return false;
    Exception ex;
    const MagickInfo* info = GetMagickInfo(name, &ex.info);
    return info && info->decoder;
}

const ModuleApi kApi = {
    sizeof(ModuleApi), initialise, decodeBlob, decodeBlobWithPalette, decodeCutFile,
    pingBlob,          sunSwapsRedBlue, wouldAllow, hasCoder,
};

} // namespace

} // namespace vv::magick

extern "C" __attribute__((visibility("default"))) const vv::magick::ModuleApi* VV_MAGICK_ENTRY()
{
    return &vv::magick::kApi;
}
