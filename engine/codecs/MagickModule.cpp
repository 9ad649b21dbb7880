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

#include <stdlib.h>
#include <unistd.h>

#include <magick/api.h>

namespace vv::magick {

namespace {

// The module's thread-local variables live in the static TLS block glibc keeps for modules
// opened later (the initial-exec model): the default model for a dlopen'ed object allocates
// them dynamically, which sanitizer runtimes up to LLVM 16 misread now and then, crashing the
// leak check at exit.
#define VV_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))

std::atomic<bool> g_ready{false};

// Coders we keep. DIB stays for the bitmaps inside WMF files; the headerless DIB type itself goes
// through BMP (GraphicsMagick's DIB coder takes 40-byte headers only). Sun rasters have a decoder
// of our own.
const char* const kKeptCoders[] = {"PNM", "TGA", "BMP", "DIB", "ART", "CUT", "HRZ",
                                   "MAC", "PCX", "RLE", "WMF", "WPG"};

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

// ---- fonts of the WMF renderer ------------------------------------------------------------

// The WMF renderer draws text with the standard PostScript fonts named in GraphicsMagick's type
// map. Debian's map still names the old URW file names, which the current URW font package no
// longer ships, so every WMF with text failed to decode. Where the old files are gone, a map of
// our own names the same faces under their current file names.
struct StandardFace {
    const char* name;
    const char* fullname;
    const char* family;
    int weight;
    const char* style;
    const char* stretch;
    const char* oldFile;   // the file name the installed map expects
    const char* file;      // the face's file name in the current URW set, without extension
};

const StandardFace kStandardFaces[] = {
    {"AvantGarde-Book", "AvantGarde Book", "AvantGarde", 400, "normal", "normal", "a010013l", "URWGothic-Book"},
    {"AvantGarde-BookOblique", "AvantGarde Book Oblique", "AvantGarde", 400, "oblique", "normal", "a010033l", "URWGothic-BookOblique"},
    {"AvantGarde-Demi", "AvantGarde DemiBold", "AvantGarde", 600, "normal", "normal", "a010015l", "URWGothic-Demi"},
    {"AvantGarde-DemiOblique", "AvantGarde DemiOblique", "AvantGarde", 600, "oblique", "normal", "a010035l", "URWGothic-DemiOblique"},
    {"Bookman-Demi", "Bookman DemiBold", "Bookman", 600, "normal", "normal", "b018015l", "URWBookman-Demi"},
    {"Bookman-DemiItalic", "Bookman DemiBold Italic", "Bookman", 600, "italic", "normal", "b018035l", "URWBookman-DemiItalic"},
    {"Bookman-Light", "Bookman Light", "Bookman", 300, "normal", "normal", "b018012l", "URWBookman-Light"},
    {"Bookman-LightItalic", "Bookman Light Italic", "Bookman", 300, "italic", "normal", "b018032l", "URWBookman-LightItalic"},
    {"Courier", "Courier Regular", "Courier", 400, "normal", "normal", "n022003l", "NimbusMonoPS-Regular"},
    {"Courier-Bold", "Courier Bold", "Courier", 700, "normal", "normal", "n022004l", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "Courier Regular Oblique", "Courier", 400, "oblique", "normal", "n022023l", "NimbusMonoPS-Italic"},
    {"Courier-BoldOblique", "Courier Bold Oblique", "Courier", 700, "oblique", "normal", "n022024l", "NimbusMonoPS-BoldItalic"},
    {"Helvetica", "Helvetica Regular", "Helvetica", 400, "normal", "normal", "n019003l", "NimbusSans-Regular"},
    {"Helvetica-Bold", "Helvetica Bold", "Helvetica", 700, "normal", "normal", "n019004l", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "Helvetica Regular Italic", "Helvetica", 400, "italic", "normal", "n019023l", "NimbusSans-Italic"},
    {"Helvetica-BoldOblique", "Helvetica Bold Italic", "Helvetica", 700, "italic", "normal", "n019024l", "NimbusSans-BoldItalic"},
    {"Helvetica-Narrow", "Helvetica Narrow", "Helvetica Narrow", 400, "normal", "condensed", "n019043l", "NimbusSansNarrow-Regular"},
    {"Helvetica-Narrow-Oblique", "Helvetica Narrow Oblique", "Helvetica Narrow", 400, "oblique", "condensed", "n019063l", "NimbusSansNarrow-Oblique"},
    {"Helvetica-Narrow-Bold", "Helvetica Narrow Bold", "Helvetica Narrow", 700, "normal", "condensed", "n019044l", "NimbusSansNarrow-Bold"},
    {"Helvetica-Narrow-BoldOblique", "Helvetica Narrow Bold Oblique", "Helvetica Narrow", 700, "oblique", "condensed", "n019064l", "NimbusSansNarrow-BoldOblique"},
    {"NewCenturySchlbk-Roman", "New Century Schoolbook", "NewCenturySchlbk", 400, "normal", "normal", "c059013l", "C059-Roman"},
    {"NewCenturySchlbk-Italic", "New Century Schoolbook Italic", "NewCenturySchlbk", 400, "italic", "normal", "c059033l", "C059-Italic"},
    {"NewCenturySchlbk-Bold", "New Century Schoolbook Bold", "NewCenturySchlbk", 700, "normal", "normal", "c059016l", "C059-Bold"},
    {"NewCenturySchlbk-BoldItalic", "New Century Schoolbook Bold Italic", "NewCenturySchlbk", 700, "italic", "normal", "c059036l", "C059-BdIta"},
    {"Palatino-Roman", "Palatino Regular", "Palatino", 400, "normal", "normal", "p052003l", "P052-Roman"},
    {"Palatino-Italic", "Palatino Italic", "Palatino", 400, "italic", "normal", "p052023l", "P052-Italic"},
    {"Palatino-Bold", "Palatino Bold", "Palatino", 700, "normal", "normal", "p052004l", "P052-Bold"},
    {"Palatino-BoldItalic", "Palatino Bold Italic", "Palatino", 700, "italic", "normal", "p052024l", "P052-BoldItalic"},
    {"Times-Roman", "Times Regular", "Times", 400, "normal", "normal", "n021003l", "NimbusRoman-Regular"},
    {"Times-Bold", "Times Medium", "Times", 700, "normal", "normal", "n021004l", "NimbusRoman-Bold"},
    {"Times-Italic", "Times Regular Italic", "Times", 400, "italic", "normal", "n021023l", "NimbusRoman-Italic"},
    {"Times-BoldItalic", "Times Medium Italic", "Times", 700, "italic", "normal", "n021024l", "NimbusRoman-BoldItalic"},
    {"Symbol", "Symbol", "Symbol", 400, "normal", "normal", "s050000l", "StandardSymbolsPS"},
};

bool fileExists(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}

// The type map for the current URW files, or "" where the installed map's files are present (or
// no current file is found).
std::string currentTypeMap()
{
    if (fileExists(std::string("/usr/share/fonts/type1/gsfonts/") + kStandardFaces[0].oldFile + ".pfb"))
        return {};
    std::string map = "<?xml version=\"1.0\"?>\n<typemap>\n";
    bool any = false;
    for (const StandardFace& f : kStandardFaces) {
        std::string glyphs, metrics;
        for (const char* dir : {"/usr/share/fonts/X11/Type1/", "/usr/share/fonts/type1/urw-base35/"}) {
            for (const char* ext : {".pfb", ".t1"}) {
                if (glyphs.empty() && fileExists(std::string(dir) + f.file + ext))
                    glyphs = std::string(dir) + f.file + ext;
            }
            if (metrics.empty() && fileExists(std::string(dir) + f.file + ".afm"))
                metrics = std::string(dir) + f.file + ".afm";
        }
        if (glyphs.empty())
            continue;
        any = true;
        map += std::string("  <type name=\"") + f.name + "\" fullname=\"" + f.fullname + "\" family=\"" + f.family
            + "\" foundry=\"URW\" weight=\"" + std::to_string(f.weight) + "\" style=\"" + f.style + "\" stretch=\""
            + f.stretch + "\" format=\"type1\"" + (metrics.empty() ? std::string() : " metrics=\"" + metrics + "\"")
            + " glyphs=\"" + glyphs + "\" />\n";
    }
    map += "</typemap>\n";
    return any ? map : std::string();
}

// Loads the renderer's font list, from our own map where the installed one names missing files.
// The map is read once, here, from a private folder that is removed again.
void loadTypeList(ExceptionInfo* exception)
{
    const std::string map = currentTypeMap();
    char dir[] = "/tmp/vv-magick-XXXXXX";
    const bool own = !map.empty() && mkdtemp(dir);
    const std::string file = std::string(dir) + "/type.mgk";
    const QByteArray previous = qgetenv("MAGICK_CONFIGURE_PATH");
    const bool hadPrevious = qEnvironmentVariableIsSet("MAGICK_CONFIGURE_PATH");
    if (own) {
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(map.data(), 1, map.size(), out);
            std::fclose(out);
        }
        qputenv("MAGICK_CONFIGURE_PATH", QByteArray(dir) + (hadPrevious ? ":" + previous : QByteArray()));
    }
    (void) GetTypeInfo("*", exception);
    if (own) {
        if (hadPrevious)
            qputenv("MAGICK_CONFIGURE_PATH", previous);
        else
            qunsetenv("MAGICK_CONFIGURE_PATH");
        std::remove(file.c_str());
        rmdir(dir);
    }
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
    loadTypeList(&ex.info);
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
    pingBlob,          wouldAllow,      hasCoder,
};

} // namespace

} // namespace vv::magick

extern "C" __attribute__((visibility("default"))) const vv::magick::ModuleApi* VV_MAGICK_ENTRY()
{
    return &vv::magick::kApi;
}
