// The types GraphicsMagick decodes for us. Our own header readers (MagickHeaders.cpp) claim and
// measure the files; GraphicsMagick only decodes pixels, each call naming its coder, from the bytes
// we already hold. It lives in a module of its own (MagickModule.h), loaded on the first decode
// that needs it and locked down there before its first use: no signal handlers, only our
// coders, no program execution, no URLs, no file reads but a CUT picture and its palette.

#include "CodecList.h"
#include "MagickAccess.h"
#include "MagickHeaders.h"
#include "MagickModule.h"
#include "Modules.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>


namespace vv {

namespace {

using magick::Header;
using magick::ModuleApi;

// ---- the module ---------------------------------------------------------------------------

std::atomic<bool> g_enabled{false};  // initialiseCodecs ran
std::string g_argv0;

// The module: where it was built, beside the executable, or installed with it.
const ModuleApi* loadModule()
{
    const ModuleApi* api = openModule<ModuleApi>(
        modulePaths(QStringLiteral(VV_BUILD_ROOT), QStringLiteral(VV_MAGICK_BUILD_PATH), QStringLiteral(VV_MAGICK_FILE_NAME),
                    QStringLiteral(VV_MAGICK_INSTALL_DIR)),
        VV_MAGICK_ENTRY_NAME, "vv_magick");
    if (!api)
        qWarning("vv_magick: module not found; GraphicsMagick's types will not decode");
    return api;
}

// The module, loaded and locked down on first use; null when it is missing or GraphicsMagick
// could not start (its types then fail to decode, cleanly).
const ModuleApi* module()
{
    if (!g_enabled.load())
        return nullptr;
    static std::once_flag once;
    static const ModuleApi* api = nullptr;
    std::call_once(once, [] {
        const ModuleApi* loaded = loadModule();
        if (loaded && loaded->initialise(g_argv0.c_str()))
            api = loaded;
    });
    return api;
}

// Decodes a blob with the named coder through the module.
QImage decodeBlob(const char* coder, const void* data, std::size_t size, bool alpha)
{
    const ModuleApi* m = module();
    return m ? m->decodeBlob(coder, data, size, alpha) : QImage();
}

// ---- measuring and decoding ---------------------------------------------------------------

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

// A decoded picture with the size and depth its header gave; false when the coder failed.
bool finishDecode(QImage q, const Header& h, Decoded& out)
{
    if (q.isNull())
        return false;
    out.image = std::move(q);
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.bitsPerPixel = h.bitsPerPixel;
    return true;
}

bool decodeWith(const char* coder, bool (*read)(const FileBytes&, Header&), const FileBytes& f, Decoded& out)
{
    Header h;
    if (!read(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    return finishDecode(decodeBlob(coder, f.data, f.size, h.alpha), h, out);
}

int byName(const FileBytes& f, std::initializer_list<const char*> suffixes, bool strict)
{
    if (magick::suffixIn(f, suffixes))
        return PlausibleByName;
    return strict ? Plausible : NotMine;
}

// A type known only by its header: plausible when the header checks out, more so under its names.
int sniffWith(bool (*read)(const FileBytes&, Header&), const FileBytes& f, std::initializer_list<const char*> suffixes)
{
    Header h;
    return read(f, h) ? byName(f, suffixes, true) : NotMine;
}

// ---- PNM, RLE, PCX, TGA, HRZ, ART, MAC: one coder each, straight from the bytes -----------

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

int sniffPnm(const FileBytes& f)
{
    return magick::pnmMagic(f) ? Signature : NotMine;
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
    return sniffWith(magick::readTga, f, {"tga", "vda", "icb", "vst"});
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
    return sniffWith(magick::readDib, f, {"dib"});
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
    return finishDecode(decodeBlob("BMP", bmp.constData(), std::size_t(bmp.size()), h.alpha), h, out);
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

int sniffCut(const FileBytes& f)
{
    return sniffWith(magick::readCut, f, {"cut"});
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
    const ModuleApi* m = module();
    if (!m)
        return false;
    QImage q;
    if (palettePath.isEmpty()) {
        // No palette: the coder shows the indexes as grey levels.
        q = m->decodeBlob("CUT", f.data, f.size, false);
    } else if (pathSafeForMagick(path) && pathSafeForMagick(QFile::encodeName(palettePath))) {
        // By name, so the coder applies the palette; only the picture and the palette may be opened.
        q = m->decodeCutFile(path.constData(), QFile::encodeName(palettePath).constData());
    } else {
        // A name GraphicsMagick would parse: decode the bytes and apply the palette ourselves,
        // read the way the coder reads it.
        QFile file(palettePath);
        QList<QRgb> palette;
        if (file.open(QIODevice::ReadOnly) && file.size() <= (1 << 20))
            palette = magick::parseCutPalette(file.readAll());
        q = m->decodeBlobWithPalette("CUT", f.data, f.size, palette);
    }
    return finishDecode(std::move(q), h, out);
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
    const ModuleApi* m = module();
    unsigned long w = 0, h = 0;
    if (!m || !m->pingBlob("WMF", f.data, f.size, &w, &h))
        return false;
    info.width = int(std::min<unsigned long>(w, INT_MAX));
    info.height = int(std::min<unsigned long>(h, INT_MAX));
    info.bitsPerPixel = 24;
    return true;
}

bool decodeWmf(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    if (!magick::wmfHeaderOk(f))
        return false;
    QImage q = decodeBlob("WMF", f.data, f.size, false);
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
    QImage q = decodeBlob("WPG", wpg.constData(), std::size_t(wpg.size()), false);
    if (q.isNull())
        return false;
    out.info.width = q.width();
    out.info.height = q.height();
    out.info.bitsPerPixel = h.bitsPerPixel;
    out.image = std::move(q);
    return true;
}

} // namespace

// The header (within the first 64 KB, or it does not measure) and the samples: binary ones as
// stored, plain ones as decimal numbers of up to five digits with the whitespace between them.
std::size_t pnmReadBound(const FileBytes& f)
{
    Header h;
    if (!magick::readPnm(f, h))
        return 0; // perhaps only the start is too short: the whole file decides
    const std::size_t w = std::size_t(h.width), rows = std::size_t(h.height);
    const bool plain = f.data[1] <= '3';
    const std::size_t data = plain ? w * rows * std::size_t(std::max(1, h.bitsPerPixel / 8)) * 8
                                   : (w * std::size_t(h.bitsPerPixel) + 7) / 8 * rows;
    return (std::size_t(64) << 10) + data;
}

// The 128-byte header, the rows at run-length coding's worst (a run byte before every byte), and
// the 256-colour palette after them.
std::size_t pcxReadBound(const FileBytes& f)
{
    Header h;
    if (!magick::readPcx(f, h))
        return f.size; // no decode gets past this header
    const std::size_t rowBytes = std::size_t(f.le16(66)) * f.data[65];
    return 128 + 2 * rowBytes * std::size_t(h.height) + 769 + 0x10000;
}

const Codec kPnmCodec = {"PNM", sniffPnm, measurePnm, decodePnm};
const CodecHeader kPnmHeader = {"PNM", sniffPnm, measurePnm};
const Codec kRleCodec = {"RLE", sniffRle, measureRle, decodeRle};
const CodecHeader kRleHeader = {"RLE", sniffRle, measureRle};
const Codec kWpgCodec = {"WPG", sniffWpg, measureWpg, decodeWpg};
const CodecHeader kWpgHeader = {"WPG", sniffWpg, measureWpg};
const Codec kWmfCodec = {"WMF", sniffWmf, measureWmf, decodeWmf};
const CodecHeader kWmfHeader = {"WMF", sniffWmf, measureWmf};
const Codec kPcxCodec = {"PCX", sniffPcx, measurePcx, decodePcx};
const CodecHeader kPcxHeader = {"PCX", sniffPcx, measurePcx};
const Codec kDibCodec = {"DIB", sniffDib, measureDib, decodeDib};
const CodecHeader kDibHeader = {"DIB", sniffDib, measureDib};
const Codec kTgaCodec = {"TGA", sniffTga, measureTga, decodeTga};
const CodecHeader kTgaHeader = {"TGA", sniffTga, measureTga};
const Codec kCutCodec = {"CUT", sniffCut, measureCut, decodeCut};
const CodecHeader kCutHeader = {"CUT", sniffCut, measureCut};
const Codec kHrzCodec = {"HRZ", sniffHrz, measureHrz, decodeHrz};
const CodecHeader kHrzHeader = {"HRZ", sniffHrz, measureHrz};
const Codec kMacCodec = {"MAC", sniffMac, measureMac, decodeMac};
const CodecHeader kMacHeader = {"MAC", sniffMac, measureMac};
const Codec kArtCodec = {"ART", sniffArt, measureArt, decodeArt};
const CodecHeader kArtHeader = {"ART", sniffArt, measureArt};

void initialiseMagick(const char* argv0)
{
    // Only remembered: GraphicsMagick starts with the module, on the first decode that needs it.
    static std::once_flag once;
    std::call_once(once, [argv0] {
        g_argv0 = argv0 ? argv0 : "";
        g_enabled.store(true);
    });
}

namespace magick {

bool magickWouldAllow(Access access, const char* path)
{
    const ModuleApi* m = module();
    return m && m->wouldAllow(access, path);
}

bool magickHasCoder(const char* name)
{
    const ModuleApi* m = module();
    return m && m->hasCoder(name);
}

} // namespace magick

} // namespace vv
