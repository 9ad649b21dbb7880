// Our own decoders of IFF/LBM, MSP, PIC, GEM raster and Sun raster pictures, checked against the
// fixtures written by scripts/fixtures/rare_raster.py and scripts/fixtures/sun_raster.py (each
// with a PNG of the pixels it must give).

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using namespace vv;
using namespace fixtures;

namespace {



bool decodeBytes(const Codec& codec, const QByteArray& data, Decoded& out, const QString& suffix = {})
{
    out = {};
    return codec.decode(bytesOf(data, suffix), DecodeRequest{}, out);
}

struct Case {
    const char* file;
    const Codec* codec;
    int width;
    int height;
    int bitsPerPixel;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = QFileInfo(QString::fromLatin1(info.param.file)).completeBaseName().toStdString()
                       + "_" + QFileInfo(QString::fromLatin1(info.param.file)).suffix().toStdString();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

QString expectedPng(const char* file)
{
    const QString f = QString::fromLatin1(file);
    return f.left(f.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".expected.png");
}

// Alpha must match everywhere; colour wherever the pixel is not wholly transparent.
void expectPixels(const QImage& decoded, const QString& pngPath)
{
    const QImage expected = QImage(fixturePath(pngPath)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << pngPath.toStdString();
    const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(got.size(), expected.size());
    int mismatches = 0;
    for (int y = 0; y < got.height() && mismatches < 5; ++y) {
        for (int x = 0; x < got.width() && mismatches < 5; ++x) {
            const QRgb g = got.pixel(x, y), e = expected.pixel(x, y);
            const bool same = qAlpha(g) == qAlpha(e) && (qAlpha(e) == 0 || (g & 0xFFFFFF) == (e & 0xFFFFFF));
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << pngPath.toStdString() << " at " << x << "," << y << ": got " << std::hex << g
                              << " want " << e;
            }
        }
    }
}

class RareRaster : public ::testing::TestWithParam<Case> {};

// Through the engine's entry points: chosen by content, the stored size and depth, the pixels.
TEST_P(RareRaster, DecodesToTheExpectedPicture)
{
    const Case& c = GetParam();
    const QString path = fixturePath(QString::fromLatin1(c.file));
    QString error;
    const Decoded d = decodeFile(path, {}, &error);
    ASSERT_FALSE(d.image.isNull()) << error.toStdString();
    EXPECT_EQ(d.info.format, QByteArray(c.codec->name));
    EXPECT_EQ(d.info.width, c.width);
    EXPECT_EQ(d.info.height, c.height);
    EXPECT_EQ(d.info.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(d.image.size(), QSize(c.width, c.height));
    expectPixels(d.image, expectedPng(c.file));

    const ImageInfo m = measureFile(path, &error);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.height);
    EXPECT_EQ(m.bitsPerPixel, c.bitsPerPixel);
}

// Every shorter file fails, unless all the pixel data is there (a cut in a trailing chunk),
// and then it gives the same picture. Half a file never decodes.
TEST_P(RareRaster, TruncatedFileFailsOrGivesTheSamePicture)
{
    const Case& c = GetParam();
    const QByteArray data = readFixture(QString::fromLatin1(c.file));
    ASSERT_FALSE(data.isEmpty());
    const QString suffix = QFileInfo(QString::fromLatin1(c.file)).suffix();
    Decoded full;
    ASSERT_TRUE(decodeBytes(*c.codec, data, full, suffix));
    for (int cut = 0; cut < data.size(); ++cut) {
        const QByteArray part = data.left(cut);
        Decoded d;
        if (decodeBytes(*c.codec, part, d, suffix)) {
            EXPECT_TRUE(d.image == full.image) << "cut at " << cut;
        }
        ImageInfo info;
        c.codec->measure(bytesOf(part, suffix), info);
    }
    Decoded half;
    EXPECT_FALSE(decodeBytes(*c.codec, data.left(data.size() / 2), half, suffix));
}

// Changed bytes anywhere in the file: no crash, and a success is a whole picture.
TEST_P(RareRaster, CorruptedBytesDecodeCleanlyOrFail)
{
    const Case& c = GetParam();
    const QByteArray data = readFixture(QString::fromLatin1(c.file));
    const QString suffix = QFileInfo(QString::fromLatin1(c.file)).suffix();
    for (int i = 0; i < data.size(); ++i) {
        const uint8_t original = uint8_t(data[i]);
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(original ^ 0x80), uint8_t(original + 1)}) {
            QByteArray bad = data;
            bad[i] = char(value);
            const FileBytes f = bytesOf(bad, suffix);
            c.codec->sniff(f);
            ImageInfo info;
            c.codec->measure(f, info);
            Decoded d;
            if (c.codec->decode(f, DecodeRequest{}, d)) {
                ASSERT_FALSE(d.image.isNull());
                ASSERT_TRUE(d.info.isValid());
                ASSERT_EQ(d.image.size(), QSize(d.info.width, d.info.height));
            }
        }
    }
}

const Case kIffCases[] = {
    {"iff/planes1.iff", &kIffCodec, 20, 8, 1},       // stored, width off the word grid
    {"iff/planes2.iff", &kIffCodec, 33, 9, 2},       // ByteRun1 with a no-op code; odd chunk before, chunk after
    {"lbm/planes4.lbm", &kIffCodec, 40, 12, 4},      // runs that cross rows
    {"iff/planes5.iff", &kIffCodec, 24, 10, 5},
    {"iff/planes8.iff", &kIffCodec, 48, 16, 8},
    {"iff/vertical.iff", &kIffCodec, 40, 20, 4},     // packed by columns (compression 2), every command
    {"iff/vertical_mask.iff", &kIffCodec, 26, 10, 3}, // the same with a mask plane
    {"iff/mask.iff", &kIffCodec, 26, 10, 3},         // mask plane
    {"iff/transparent.iff", &kIffCodec, 22, 8, 4},   // transparent colour
    {"iff/ehb.iff", &kIffCodec, 32, 8, 6},           // Extra-Half-Brite
    {"iff/ham6.iff", &kIffCodec, 24, 8, 6},
    {"iff/ham8.iff", &kIffCodec, 24, 8, 8},
    {"iff/deep24.iff", &kIffCodec, 18, 6, 24},
    {"iff/deep32.iff", &kIffCodec, 18, 6, 32},
    {"iff/nibble_cmap.iff", &kIffCodec, 16, 4, 2},   // a 4-bit program's CMAP
    {"lbm/pbm.lbm", &kIffCodec, 17, 9, 8},           // chunky, odd width, packed
    {"lbm/pbm_stored.lbm", &kIffCodec, 15, 9, 8},
};
INSTANTIATE_TEST_SUITE_P(Iff, RareRaster, ::testing::ValuesIn(kIffCases), caseName);

const Case kMspCases[] = {
    {"msp/version1.msp", &kMspCodec, 36, 10, 1},
    {"msp/version2.msp", &kMspCodec, 37, 12, 1},     // an empty row and a row that ends early
};
INSTANTIATE_TEST_SUITE_P(Msp, RareRaster, ::testing::ValuesIn(kMspCases), caseName);

const Case kPicCases[] = {
    {"pic/mono.pic", &kPicCodec, 40, 10, 1},         // two blocks
    {"pic/cga.pic", &kPicCodec, 30, 8, 2},           // CGA palette and background
    {"pic/ega_planes.pic", &kPicCodec, 36, 10, 4},   // 4 planes x 1 bit, EGA colour numbers, 16-bit counts
    {"pic/packed4.pic", &kPicCodec, 25, 7, 4},       // stored, default colours
    {"pic/vga.pic", &kPicCodec, 64, 16, 8},          // VGA palette, three blocks
};
INSTANTIATE_TEST_SUITE_P(Pic, RareRaster, ::testing::ValuesIn(kPicCases), caseName);

const Case kImgCases[] = {
    {"img/mono.img", &kImgCodec, 48, 12, 1},         // every record kind and a repeated line
    {"img/raster.gem", &kImgCodec, 30, 12, 1},       // GEM raster under a .GEM name
    {"img/vdi2.img", &kImgCodec, 20, 8, 2},
    {"img/vdi4.img", &kImgCodec, 24, 8, 4},
    {"img/ximg4.img", &kImgCodec, 28, 9, 4},
    {"img/ximg8.img", &kImgCodec, 32, 16, 8},
    {"img/grey8.img", &kImgCodec, 16, 8, 8},
    {"img/rgb24.img", &kImgCodec, 20, 6, 24},
};
INSTANTIATE_TEST_SUITE_P(Img, RareRaster, ::testing::ValuesIn(kImgCases), caseName);

// Run-length Sun rasters written by other programs (the 32-bit one by our script): runs across
// row ends, runs of the escape byte, rows padded to 16 bits.
const Case kRasCases[] = {
    {"ras/rle_mono1.ras", &kRasCodec, 40, 37, 1},    // pnmtorast
    {"ras/rle_col8.ras", &kRasCodec, 53, 31, 8},     // pnmtorast, a colour map
    {"ras/rle_grey8.ras", &kRasCodec, 33, 21, 8},    // ffmpeg, no map: grey levels
    {"ras/rle_grad24.ras", &kRasCodec, 45, 29, 24},  // ffmpeg
    {"ras/rle_rgb32.ras", &kRasCodec, 19, 13, 32},   // a padding byte before B, G, R
};
INSTANTIATE_TEST_SUITE_P(Ras, RareRaster, ::testing::ValuesIn(kRasCases), caseName);

// ------------------------------------------------------------------ hand-made damaged files

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}
QByteArray be16(int v) { return bytes({v >> 8, v}); }
QByteArray be32(uint32_t v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); }
QByteArray le16(int v) { return bytes({v, v >> 8}); }

QByteArray iffChunk(const char* id, const QByteArray& data)
{
    QByteArray out = QByteArray(id, 4) + be32(uint32_t(data.size())) + data;
    if (data.size() & 1)
        out.append('\0');
    return out;
}

QByteArray ilbm(int planes, int compression, bool withBody = true, const char* form = "ILBM")
{
    const QByteArray bmhd = be16(16) + be16(2) + be16(0) + be16(0) + bytes({planes, 0, compression, 0}) + be16(0)
                            + bytes({1, 1}) + be16(16) + be16(2);
    QByteArray content = QByteArray(form, 4) + iffChunk("BMHD", bmhd);
    if (withBody)
        content += iffChunk("BODY", QByteArray(2 * 2 * std::max(planes, 1), '\x55'));
    return "FORM" + be32(uint32_t(content.size())) + content;
}

TEST(RareRasterHeaders, IffRefusesWhatItCannotRead)
{
    ImageInfo info;
    Decoded d;
    EXPECT_TRUE(kIffCodec.measure(bytesOf(ilbm(3, 0)), info));
    EXPECT_TRUE(decodeBytes(kIffCodec, ilbm(3, 0), d));
    EXPECT_FALSE(kIffCodec.measure(bytesOf(ilbm(9, 0)), info));   // neither palette nor deep
    EXPECT_FALSE(kIffCodec.measure(bytesOf(ilbm(3, 3)), info));   // unknown compression
    EXPECT_FALSE(kIffCodec.measure(bytesOf(ilbm(24, 2)), info));  // columns of a deep picture
    EXPECT_TRUE(kIffCodec.measure(bytesOf(ilbm(3, 2)), info));
    EXPECT_FALSE(decodeBytes(kIffCodec, ilbm(3, 2), d));          // packed by columns, but no VDAT
    EXPECT_TRUE(kIffCodec.measure(bytesOf(ilbm(3, 0, false)), info));
    EXPECT_FALSE(decodeBytes(kIffCodec, ilbm(3, 0, false), d));   // no BODY
    EXPECT_EQ(kIffCodec.sniff(bytesOf(ilbm(3, 0, true, "8SVX"))), NotMine);
}

// Compression 2 on a 16 x 2 picture of one plane: one column of two words. Each case is the
// BODY's chunks; a decode gives the two rows' words, or fails.
TEST(RareRasterHeaders, IffColumnPackingFillsPlanesOrFails)
{
    // A VDAT chunk: the command list's length word, the commands, the data words.
    auto vdat = [](std::initializer_list<int> commands, std::initializer_list<int> words, int lengthWord = -1) {
        QByteArray payload = be16(lengthWord >= 0 ? lengthWord : int(commands.size()) + 2);
        for (int c : commands)
            payload.append(char(c));
        for (int w : words)
            payload += be16(w);
        return iffChunk("VDAT", payload);
    };
    struct Case {
        const char* what;
        QByteArray body;
        bool decodes;
        uint16_t row0, row1;
    };
    const Case cases[] = {
        {"a short repeat", vdat({2}, {0xF00F}), true, 0xF00F, 0xF00F},
        {"a short literal", vdat({-2}, {0x8000, 0x0001}), true, 0x8000, 0x0001},
        {"a counted literal", vdat({0}, {2, 0xAAAA, 0x5555}), true, 0xAAAA, 0x5555},
        {"a counted repeat", vdat({1}, {2, 0x0FF0}), true, 0x0FF0, 0x0FF0},
        {"two commands", vdat({-1, -1}, {0x1234, 0x4321}), true, 0x1234, 0x4321},
        {"a run past the plane's end is cut", vdat({1}, {500, 0xFFFF}), true, 0xFFFF, 0xFFFF},
        {"other chunks are passed over", iffChunk("NAME", "odd") + vdat({2}, {0x00FF}), true, 0x00FF, 0x00FF},
        {"commands end before the plane is full", vdat({-1}, {0xFFFF}), false, 0, 0},
        {"a literal runs out of data", vdat({-2}, {0xFFFF}), false, 0, 0},
        {"a repeat without its word", vdat({3}, {}), false, 0, 0},
        {"a counted command without its count", vdat({0}, {}), false, 0, 0},
        {"a length word below two", vdat({2}, {0xFFFF}, 1), false, 0, 0},
        {"a command list past the chunk", vdat({2}, {0xFFFF}, 40), false, 0, 0},
        {"no VDAT chunk", iffChunk("NAME", "odd"), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bmhd = be16(16) + be16(2) + be16(0) + be16(0) + bytes({1, 0, 2, 0}) + be16(0) + bytes({1, 1})
                                + be16(16) + be16(2);
        const QByteArray content = "ILBM" + iffChunk("BMHD", bmhd) + iffChunk("BODY", c.body);
        Decoded d;
        ASSERT_EQ(decodeBytes(kIffCodec, "FORM" + be32(uint32_t(content.size())) + content, d), c.decodes);
        if (!c.decodes)
            continue;
        for (int y = 0; y < 2; ++y) {
            const uint16_t expected = y == 0 ? c.row0 : c.row1;
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(d.image.pixelIndex(x, y), (expected >> (15 - x)) & 1) << x << "," << y;
        }
    }
}

TEST(RareRasterHeaders, MeasureReadsTheHeaderAlone)
{
    // Everything after the BMHD gone: the size and depth are still known.
    const QByteArray head = readFixture(QStringLiteral("iff/planes8.iff")).left(40);
    ImageInfo info;
    ASSERT_TRUE(kIffCodec.measure(bytesOf(head), info));
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.bitsPerPixel, 8);
    const QByteArray msp = readFixture(QStringLiteral("msp/version2.msp")).left(32);
    ASSERT_TRUE(kMspCodec.measure(bytesOf(msp), info));
    EXPECT_EQ(info.width, 37);
}

QByteArray pic(const QByteArray& blocks, int blockCount, int planeInfo = 0x01, char mode = 'C')
{
    return le16(0x1234) + le16(8) + le16(2) + le16(0) + le16(0) + bytes({planeInfo, 0xFF, mode}) + le16(0) + le16(0)
           + le16(blockCount) + blocks;
}

TEST(RareRasterHeaders, PicChecksBlocksAndRuns)
{
    Decoded d;
    // 8 x 2 pixels, one bit: 2 bytes, a run of two 0xF0.
    EXPECT_TRUE(decodeBytes(kPicCodec, pic(bytes({8, 0, 2, 0, 0x99, 0x99, 2, 0xF0}), 1), d));
    EXPECT_EQ(d.image.pixelIndex(0, 0), 1);
    EXPECT_FALSE(decodeBytes(kPicCodec, pic(bytes({4, 0, 2, 0, 0x99}), 1), d));                 // block shorter than its head
    EXPECT_FALSE(decodeBytes(kPicCodec, pic(bytes({7, 0, 2, 0, 0x99, 0x99, 2}), 1), d));        // run without its value
    EXPECT_FALSE(decodeBytes(kPicCodec, pic(bytes({8, 0, 2, 0, 0x99, 0x99, 1, 0xF0}), 1), d));  // one byte short
    EXPECT_FALSE(decodeBytes(kPicCodec, pic(bytes({9, 0, 2, 0, 0x99, 0x99, 2, 0xF0}), 1), d));  // block past the end
    EXPECT_EQ(kPicCodec.sniff(bytesOf(pic({}, 0, 0x01, '2'))), NotMine);                       // a text screen
    EXPECT_EQ(kPicCodec.sniff(bytesOf(pic({}, 0, 0x03))), NotMine);                            // 3 bits in a plane
    EXPECT_EQ(kPicCodec.sniff(bytesOf(pic({}, 0, 0x31))), Signature);
}

QByteArray msp2(const QByteArray& row)
{
    QByteArray head = QByteArray("LinS") + le16(16) + le16(1);
    head += QByteArray(32 - head.size(), '\0');
    return head + le16(row.size()) + row;
}

TEST(RareRasterHeaders, MspChecksEveryRun)
{
    Decoded d;
    EXPECT_TRUE(decodeBytes(kMspCodec, msp2(bytes({0, 2, 0x0F})), d));
    EXPECT_EQ(d.image.pixelIndex(4, 0), 1);
    EXPECT_FALSE(decodeBytes(kMspCodec, msp2(bytes({0, 3, 0x0F})), d));  // a run past the row
    EXPECT_FALSE(decodeBytes(kMspCodec, msp2(bytes({2, 1})), d));        // two bytes announced, one there
    EXPECT_FALSE(decodeBytes(kMspCodec, msp2(bytes({0, 2})), d));        // a run without its value
    EXPECT_FALSE(decodeBytes(kMspCodec, msp2({}).left(33), d));          // the row table cut
}

QByteArray gemRaster(const QByteArray& body, int version = 1, int planes = 1, const QByteArray& extra = {})
{
    return be16(version) + be16(8 + extra.size() / 2) + be16(planes) + be16(2) + be16(85) + be16(85) + be16(16)
           + be16(2) + extra + body;
}

TEST(RareRasterHeaders, ImgSniffKeepsToRasterHeaders)
{
    const QByteArray good = gemRaster(bytes({0x82, 0x02, 0x82, 0x02}));
    EXPECT_EQ(kImgCodec.sniff(bytesOf(good, QStringLiteral("img"))), PlausibleByName);
    EXPECT_EQ(kImgCodec.sniff(bytesOf(good, QStringLiteral("gem"))), PlausibleByName);
    EXPECT_EQ(kImgCodec.sniff(bytesOf(good, QStringLiteral("dat"))), Plausible);
    const QByteArray ximg = gemRaster(bytes({0x82, 0x82}), 1, 1, QByteArray("XIMG") + be16(0) + QByteArray(12, '\0'));
    EXPECT_EQ(kImgCodec.sniff(bytesOf(ximg, QStringLiteral("dat"))), Signature);
    // A GEM metafile starts with the word 0xFFFF.
    const QByteArray metafile = be16(0xFFFF) + be16(15) + be16(1) + be16(2) + QByteArray(40, '\0');
    EXPECT_EQ(kImgCodec.sniff(bytesOf(metafile, QStringLiteral("gem"))), NotMine);
    EXPECT_EQ(kImgCodec.sniff(bytesOf(gemRaster({}, 1, 5 + 7), QStringLiteral("img"))), NotMine);  // 12 planes
}

TEST(RareRasterHeaders, ImgChecksEveryRecord)
{
    Decoded d;
    EXPECT_TRUE(decodeBytes(kImgCodec, gemRaster(bytes({0, 0, 0xFF, 2, 0x82})), d));  // one line used twice
    EXPECT_EQ(d.image.pixelIndex(15, 1), 1);
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0, 0, 0xFF, 0, 0x82, 0x82})), d));  // used 0 times
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0x83, 0x82})), d));                 // solid run past the row
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0x00, 0x02, 1, 2, 0x82})), d));     // pattern past the row
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0x81, 0x00, 0x00, 0x82})), d));     // 00 00 inside a row
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0x80, 0x03, 1, 2, 3, 0x82})), d));  // bit string past the row
    EXPECT_FALSE(decodeBytes(kImgCodec, gemRaster(bytes({0x82})), d));                       // second line missing
}

QByteArray sunRaster(int width, int height, int depth, int type, const QByteArray& pixels, int mapType = 0,
                     const QByteArray& map = {})
{
    return be32(0x59A66A95) + be32(uint32_t(width)) + be32(uint32_t(height)) + be32(uint32_t(depth))
           + be32(uint32_t(pixels.size())) + be32(uint32_t(type)) + be32(uint32_t(mapType)) + be32(uint32_t(map.size()))
           + map + pixels;
}

// Each variant the header allows, and each way a file can fall short of its header.
TEST(RareRasterHeaders, RasReadsEveryTypeAndRefusesWhatFallsShort)
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // A map of three colours, as three planes: red, green, blue.
    const QByteArray map = bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
    struct Case {
        const char* what;
        QByteArray file;
        bool decodes;
        QList<QRgb> pixels; // the first row, left to right
    };
    const Case cases[] = {
        {"type 1 stores B, G, R", sunRaster(1, 1, 24, 1, bytes({1, 2, 3, 0})), true, {qRgb(3, 2, 1)}},
        {"type 0 too", sunRaster(1, 1, 24, 0, bytes({1, 2, 3, 0})), true, {qRgb(3, 2, 1)}},
        {"type 3 stores R, G, B", sunRaster(1, 1, 24, 3, bytes({1, 2, 3, 0})), true, {qRgb(1, 2, 3)}},
        {"type 3 at 32 bits: padding, R, G, B", sunRaster(1, 1, 32, 3, bytes({9, 1, 2, 3})), true, {qRgb(1, 2, 3)}},
        {"type 2 at 24 bits: B, G, R", sunRaster(2, 1, 24, 2, bytes({1, 2, 3, 0x80, 2, 9})), true,
         {qRgb(3, 2, 1), qRgb(9, 9, 9)}},
        {"1 bit without a map: set is black", sunRaster(3, 1, 1, 1, bytes({0xA0, 0})), true, {black, white, black}},
        {"1 bit with a map", sunRaster(2, 1, 1, 1, bytes({0x40, 0}), 1, bytes({1, 2, 3, 4, 5, 6})), true,
         {qRgb(1, 3, 5), qRgb(2, 4, 6)}},
        {"8 bits with a map; an index past it is black", sunRaster(3, 1, 8, 1, bytes({0, 2, 200, 0}), 1, map), true,
         {qRgb(10, 40, 70), qRgb(30, 60, 90), black}},
        {"8 bits with a raw map: grey levels", sunRaster(1, 1, 8, 1, bytes({77, 0}), 2, bytes({1, 2, 3})), true,
         {qRgb(77, 77, 77)}},
        {"0x80 0 is one 0x80", sunRaster(2, 1, 8, 2, bytes({0x80, 0, 5})), true, {qRgb(128, 128, 128), qRgb(5, 5, 5)}},
        {"a run past the last row is cut", sunRaster(1, 1, 8, 2, bytes({0x80, 0xFF, 9})), true, {qRgb(9, 9, 9)}},
        {"the stream ends inside an escape", sunRaster(2, 1, 8, 2, bytes({4, 0x80})), false, {}},
        {"the stream ends before a run's value", sunRaster(2, 1, 8, 2, bytes({0x80, 1})), false, {}},
        {"the stream ends before the last row", sunRaster(2, 2, 8, 2, bytes({0x80, 2, 1})), false, {}},
        {"stored pixels end before the last row", sunRaster(2, 2, 8, 1, bytes({1, 2, 3})), false, {}},
        {"rows are padded to 16 bits", sunRaster(1, 2, 8, 1, bytes({1, 2})), false, {}},
        {"a map that is not three planes", sunRaster(1, 1, 8, 1, bytes({1, 0}), 1, bytes({1, 2})), false, {}},
        {"a map past the file's end", sunRaster(1, 1, 8, 1, {}, 1, bytes({1, 2, 3})).chopped(1), false, {}},
        {"a type made from another format", sunRaster(1, 1, 8, 4, bytes({1, 0})), false, {}},
        {"a depth of 4 bits", sunRaster(1, 1, 4, 1, bytes({1, 0})), false, {}},
        {"no pixels", sunRaster(0, 1, 8, 1, bytes({1, 0})), false, {}},
        // A few bytes of runs cannot fill 16000 x 16000 pixels: refused before any allocation.
        {"a size the stream cannot hold", sunRaster(16000, 16000, 8, 2, bytes({0x80, 0xFF, 0})), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d;
        const bool decoded = decodeBytes(kRasCodec, c.file, d, QStringLiteral("ras"));
        EXPECT_EQ(decoded, c.decodes);
        if (!decoded || !c.decodes)
            continue;
        ASSERT_EQ(d.image.width(), c.pixels.size());
        for (int x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(d.image.pixel(x, 0), c.pixels[x]) << x;
    }
}

} // namespace
