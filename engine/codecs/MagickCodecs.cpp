// The types GraphicsMagick decodes for us. Our own header readers (measure/MagickHeaders.cpp) claim
// and measure the files; GraphicsMagick only decodes pixels, each call naming its coder, from the bytes
// we already hold. It lives in a module of its own (MagickModule.h), loaded on the first decode
// that needs it and locked down there before its first use: no signal handlers, only our
// coders, no program execution, no URLs, no file reads but a CUT picture and its palette.

#include "CodecList.h"
#include "MagickAccess.h"
#include "../measure/MagickHeaders.h"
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

bool decodeWith(const char* coder, bool (*read)(const HeaderBytes&, Header&), const FileBytes& f, Decoded& out)
{
    Header h;
    if (!read(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    return finishDecode(decodeBlob(coder, f.data, f.size, h.alpha), h, out);
}

// ---- PNM, RLE, PCX, TGA, HRZ, ART, MAC: one coder each, straight from the bytes -----------

#define VV_MAGICK_RASTER(fn, coder, reader)                                                        \
    bool decode##fn(const FileBytes& f, const DecodeRequest&, Decoded& o) { return decodeWith(coder, reader, f, o); }

VV_MAGICK_RASTER(Pnm, "PNM", magick::readPnm)
VV_MAGICK_RASTER(Rle, "RLE", magick::readRle)
VV_MAGICK_RASTER(Pcx, "PCX", magick::readPcx)
VV_MAGICK_RASTER(Tga, "TGA", magick::readTga)
VV_MAGICK_RASTER(Hrz, "HRZ", magick::readHrz)
VV_MAGICK_RASTER(Art, "ART", magick::readArt)
VV_MAGICK_RASTER(Mac, "MAC", magick::readMac)
#undef VV_MAGICK_RASTER

// ---- headerless DIB: GraphicsMagick's BMP coder behind a file header we add -----------------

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
        if (file.open(QIODevice::ReadOnly) && file.size() <= (1 << 20)) {
            const QByteArray pal = file.readAll();
            for (uint32_t colour : magick::parseCutPalette(reinterpret_cast<const uint8_t*>(pal.constData()), std::size_t(pal.size())))
                palette.append(QRgb(colour));
        }
        q = m->decodeBlobWithPalette("CUT", f.data, f.size, palette);
    }
    return finishDecode(std::move(q), h, out);
}

// ---- metafiles: the size is what the renderer produces ------------------------------------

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

bool decodeWpg(const FileBytes& f, const DecodeRequest&, Decoded& out)
{
    Header h;
    if (!magick::readWpgBitmap(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    QByteArray wpg(reinterpret_cast<const char*>(f.data), qsizetype(f.size));
    magick::blankWpgEmbeddedFiles(reinterpret_cast<uint8_t*>(wpg.data()), std::size_t(wpg.size()));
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

const Codec kPnmCodec = {"PNM", sniffBy<kPnmReader>, measureBy<kPnmReader>, decodePnm};
const Codec kRleCodec = {"RLE", sniffBy<kRleReader>, measureBy<kRleReader>, decodeRle};
const Codec kWpgCodec = {"WPG", sniffBy<kWpgReader>, measureBy<kWpgReader>, decodeWpg};
const Codec kWmfCodec = {"WMF", sniffBy<kWmfReader>, measureWmf, decodeWmf};
const Codec kPcxCodec = {"PCX", sniffBy<kPcxReader>, measureBy<kPcxReader>, decodePcx};
const Codec kDibCodec = {"DIB", sniffBy<kDibReader>, measureBy<kDibReader>, decodeDib};
const Codec kTgaCodec = {"TGA", sniffBy<kTgaReader>, measureBy<kTgaReader>, decodeTga};
const Codec kCutCodec = {"CUT", sniffBy<kCutReader>, measureBy<kCutReader>, decodeCut};
const Codec kHrzCodec = {"HRZ", sniffBy<kHrzReader>, measureBy<kHrzReader>, decodeHrz};
const Codec kMacCodec = {"MAC", sniffBy<kMacReader>, measureBy<kMacReader>, decodeMac};
const Codec kArtCodec = {"ART", sniffBy<kArtReader>, measureBy<kArtReader>, decodeArt};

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
