// libFuzzer target over the engine's decoders, built once per codec family.
//
// Without VV_FUZZ_CODEC the target drives the whole codec table through the byte-level entry
// points (choice by content, measure, decode), exactly as a file would go. Its input is two
// control bytes followed by the file's bytes:
//   byte 0  index into kSuffixes: the suffix hint (formats without a signature need it)
//   byte 1  request flags: bit 0 asks for a decode reduced to cover 64 x 48, bits 1-2 DitherMode,
//           bit 3 fast integer DCT, bit 4 no fancy upsampling, bit 5 one-pass quantising,
//           bits 6-7 JpegDitherMethod
// With VV_FUZZ_CODEC the target forces that codec (its own sniff, measure and decode, with the
// codec's own suffix as the hint) and its input is the file's bytes alone, so fixtures seed it as
// they are. Its file seems to lie in a scratch folder that holds one IMG, PICTURE.IMG (the name
// the bit-image fixture gives), so a metafile's bit images are read and placed too.
//
// Besides memory faults the target stops on broken promises of the codec interface: a
// successful decode must agree with the stored size it reports and with what measure said. The
// table target also writes its input to a file and measures that: measuring a file reads only
// its start, or follows its header in small pieces, and must still say what its bytes say.

#include "Decode.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void fail(const char* what, const vv::ImageInfo& a, const vv::ImageInfo& b)
{
    std::fprintf(stderr, "codec promise broken: %s (%dx%dx%d %s vs %dx%dx%d %s)\n", what, a.width, a.height,
                 a.bitsPerPixel, a.format.constData(), b.width, b.height, b.bitsPerPixel, b.format.constData());
    std::abort();
}

void checkDecoded(const vv::ImageInfo& measured, const vv::Decoded& out, bool reduced)
{
    if (out.image.isNull() || !out.info.isValid())
        return; // the engine treats this as a failure; nothing is shown
    vv::ImageInfo shown;
    shown.width = out.image.width();
    shown.height = out.image.height();
    shown.bitsPerPixel = out.image.depth();
    if (reduced ? (shown.width > out.info.width || shown.height > out.info.height)
                : (shown.width != out.info.width || shown.height != out.info.height))
        fail("decoded picture size differs from its stored size", shown, out.info);
    if (measured.isValid()
        && (measured.width != out.info.width || measured.height != out.info.height
            || measured.bitsPerPixel != out.info.bitsPerPixel))
        fail("measure and decode disagree", measured, out.info);
}

#ifdef VV_FUZZ_CODEC
// The scratch folder, and the name the input file has in it.
QString g_inputPath;

void makeScratchFolder()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return;
    // A 16 x 8 one-plane IMG, each row one bit string of two bytes: black quarters.
    QByteArray img("\0\1\0\x08\0\1\0\2\0\x55\0\x55\0\x10\0\x08", 16);
    for (int y = 0; y < 8; ++y)
        img += QByteArray("\x80\x02", 2) + (y < 4 ? QByteArray("\xFF\0", 2) : QByteArray("\0\xFF", 2));
    QFile file(dir.filePath(QStringLiteral("PICTURE.IMG")));
    if (file.open(QIODevice::WriteOnly))
        file.write(img);
    g_inputPath = dir.filePath(QStringLiteral("input.") + QStringLiteral(VV_FUZZ_SUFFIX));
}
#else
const char* const kSuffixes[] = {
    "jpg", "jpeg", "jpe", "png", "gif", "bmp", "dib", "ico", "cur", "tif", "tiff", "pbm", "pgm", "ppm",
    "pnm", "ras", "rle", "wpg", "wmf", "pcx", "tga", "cut", "hrz", "mac", "art", "iff", "lbm", "msp",
    "pic", "emf", "gem", "img",
};
constexpr std::size_t kSuffixCount = sizeof(kSuffixes) / sizeof(kSuffixes[0]);

// The input as a file named with its suffix hint, as measureFile reads it.
QString inputFile(const uint8_t* data, std::size_t size, const QString& suffix)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    QFile file(dir.filePath(QStringLiteral("input.") + suffix));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        return {};
    return file.fileName();
}

void checkFileMeasure(const vv::ImageInfo& fromBytes, const uint8_t* data, std::size_t size, const QString& suffix)
{
    const QString path = inputFile(data, size, suffix);
    if (path.isEmpty())
        return;
    const vv::ImageInfo fromFile = vv::measureFile(path);
    if (fromFile.isValid() != fromBytes.isValid() || fromFile.width != fromBytes.width
        || fromFile.height != fromBytes.height || fromFile.bitsPerPixel != fromBytes.bitsPerPixel
        || fromFile.format != fromBytes.format)
        fail("measuring the file and its bytes disagree", fromFile, fromBytes);
}
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // The metafile codecs draw text, which needs a GUI application; Qt gets no fuzzer flags.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication* app = new QGuiApplication(qtArgc, qtArgv);
    (void)app;
    vv::initialiseCodecs((*argv)[0]);
#ifdef VV_FUZZ_CODEC
    makeScratchFolder();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef VV_FUZZ_CODEC
    const vv::Codec& codec = vv::VV_FUZZ_CODEC;
    vv::FileBytes bytes;
    bytes.data = data;
    bytes.size = size;
    bytes.suffix = QStringLiteral(VV_FUZZ_SUFFIX);
    bytes.path = g_inputPath;
    if (size == 0 || codec.sniff(bytes) == vv::NotMine)
        return 0;
    vv::ImageInfo measured;
    if (!codec.measure(bytes, measured))
        measured = {};
    vv::Decoded out;
    bool ok = false;
    try {
        ok = codec.decode(bytes, vv::DecodeRequest{}, out);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (ok)
        checkDecoded(measured, out, false);
#else
    if (size < 2)
        return 0;
    const QString suffix = QLatin1String(kSuffixes[data[0] % kSuffixCount]);
    const uint8_t flags = data[1];
    vv::DecodeRequest request;
    if (flags & 1) {
        request.cover = QSize(64, 48);
        request.fullUpTo = 0; // reduced whatever its size: the row-by-row and scale-at-once paths
    }
    request.jpeg.ditherMode = (flags >> 1) & 3;
    if (request.jpeg.ditherMode == 3)
        request.jpeg.ditherMode = 0;
    request.jpeg.dctMethod = (flags & 8) ? 1 : 0;
    request.jpeg.fancyUpsampling = !(flags & 16);
    request.jpeg.twoPassQuantize = !(flags & 32);
    request.jpeg.ditherMethod = (flags >> 6) % 3;
    data += 2;
    size -= 2;
    const vv::ImageInfo measured = vv::measureBytes(data, size, suffix);
    if (size > 0)
        checkFileMeasure(measured, data, size, suffix);
    const vv::Decoded out = vv::decodeBytes(data, size, suffix, request);
    checkDecoded(measured, out, request.cover.isValid());
#endif
    return 0;
}
