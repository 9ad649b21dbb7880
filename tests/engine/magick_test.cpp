// The types GraphicsMagick decodes for us, checked against files other programs wrote and files
// built byte by byte (scripts/fixtures/magick.py): size and stored depth from measure and decode,
// every pixel against the picture the script drew, CUT's palette by both routes, damaged headers,
// and the lock-down (coders, access check, embedded PostScript).

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"
#include "codecs/MagickAccess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vv;
using namespace fixtures;

namespace {

// ---- the pictures the fixture script drew (37 x 23) --------------------------------------------

constexpr int W = 37, H = 23;

QRgb col(int x, int y)
{
    if (x == 0 || y == 0 || x == W - 1 || y == H - 1)
        return qRgb(0, 0, 0);
    if (x == 18 && y == 11)
        return qRgb(255, 0, 255);
    if (x == 18)
        return qRgb(255, 255, 0);
    if (y == 11)
        return qRgb(0, 255, 255);
    if (x < 18)
        return y < 11 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
    return y < 11 ? qRgb(0, 255, 0) : qRgb(255, 255, 255);
}

QRgb grad(int x, int y)
{
    return qRgb((x * 7) % 256, (y * 11) % 256, (x * 3 + y * 5) % 256);
}

QRgb grey(int x, int y)
{
    const int v = (x * 7 + y * 2) % 256;
    return qRgb(v, v, v);
}

bool monoBlack(int x, int y)
{
    return (x < 8 && y < 8) || (x >= 8 && (x / 4 + y / 4) % 2 == 0);
}

QRgb mono(int x, int y)
{
    return monoBlack(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

// The eight colours of col, in the palette order the byte-built files use.
const QRgb kPalette[8] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(0, 0, 255),
                          qRgb(255, 255, 255), qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 255)};

int paletteIndex(QRgb c)
{
    for (int i = 0; i < 8; ++i)
        if (kPalette[i] == c)
            return i;
    return -1;
}

enum class Pattern {
    Col,
    ColAlphaRight,   // col, alpha 255 left of x 18 and 128 from it
    ColAlphaBottom,  // col, alpha 255 above y 11 and 64 from it
    Grad,
    Grad5,           // grad through 5-bit samples
    GradBand,        // grad with a grey (100) band at y 5..9
    Grey,
    Mono,
    MonoPage,        // mono at the top left of a white 576 x 720 page, a black 8 x 8 block bottom right
    CutIndex,        // col's palette indexes shown as grey levels 0..7
    Bands,           // HRZ: red left half, green right, blue from y 200 (6-bit samples)
    Wmf,             // red rectangle, blue ellipse, white paper
};

struct Expect {
    QRgb rgb;
    int alpha;
};

Expect expected(Pattern p, int x, int y)
{
    switch (p) {
    case Pattern::Col: return {col(x, y), 255};
    case Pattern::ColAlphaRight: return {col(x, y), x < 18 ? 255 : 128};
    case Pattern::ColAlphaBottom: return {col(x, y), y < 11 ? 255 : 64};
    case Pattern::Grad: case Pattern::Grad5: return {grad(x, y), 255};
    case Pattern::GradBand: return {y >= 5 && y < 10 ? qRgb(100, 100, 100) : grad(x, y), 255};
    case Pattern::Grey: return {grey(x, y), 255};
    case Pattern::Mono: return {mono(x, y), 255};
    case Pattern::MonoPage:
        if (x < W && y < H)
            return {mono(x, y), 255};
        return {x >= 568 && y >= 712 ? qRgb(0, 0, 0) : qRgb(255, 255, 255), 255};
    case Pattern::CutIndex: {
        const int i = paletteIndex(col(x, y));
        return {qRgb(i, i, i), 255};
    }
    case Pattern::Bands:
        if (y >= 200)
            return {qRgb(0, 0, 252), 255};
        return {x < 128 ? qRgb(252, 0, 0) : qRgb(0, 252, 0), 255};
    case Pattern::Wmf: break;
    }
    return {0, 255};
}

// Every pixel against the drawn picture; the first few differences are reported.
void expectPixels(const QImage& image, Pattern p, const std::string& label)
{
    if (p == Pattern::Wmf) {
        // Points well inside the shapes, as fractions of the rendered size.
        const int w = image.width(), h = image.height();
        EXPECT_EQ(image.pixel(w * 20 / 100, h / 2) & 0xFFFFFF, 0xFF0000u) << label << ": rectangle";
        EXPECT_EQ(image.pixel(w * 78 / 100, h * 74 / 100) & 0xFFFFFF, 0x0000FFu) << label << ": ellipse";
        EXPECT_EQ(image.pixel(w / 2, h / 10) & 0xFFFFFF, 0xFFFFFFu) << label << ": paper";
        return;
    }
    const int tolerance = p == Pattern::Grad5 ? 8 : 0;
    int reported = 0;
    for (int y = 0; y < image.height() && reported < 5; ++y) {
        for (int x = 0; x < image.width() && reported < 5; ++x) {
            const QRgb got = image.pixel(x, y);
            const Expect want = expected(p, x, y);
            const bool same = std::abs(qRed(got) - qRed(want.rgb)) <= tolerance
                && std::abs(qGreen(got) - qGreen(want.rgb)) <= tolerance
                && std::abs(qBlue(got) - qBlue(want.rgb)) <= tolerance && qAlpha(got) == want.alpha;
            if (!same) {
                ++reported;
                ADD_FAILURE() << label << ": pixel " << x << "," << y << " is " << std::hex << got << ", want "
                              << ((uint32_t(want.alpha) << 24) | (want.rgb & 0xFFFFFF));
            }
        }
    }
}

// ---- the table --------------------------------------------------------------------------------

struct Case {
    const char* file;
    const char* format;
    int width;
    int height;
    int bitsPerPixel;
    Pattern pattern;
};

const Case kCases[] = {
    {"pnm/p1.pbm", "PNM", W, H, 1, Pattern::Mono},
    {"pnm/p4.pbm", "PNM", W, H, 1, Pattern::Mono},
    {"pnm/p2.pgm", "PNM", W, H, 8, Pattern::Grey},
    {"pnm/p5.pgm", "PNM", W, H, 8, Pattern::Grey},
    {"pnm/p5_16.pgm", "PNM", W, H, 16, Pattern::Grey},
    {"pnm/p3.ppm", "PNM", W, H, 24, Pattern::Grad},
    {"pnm/p3_16.ppm", "PNM", W, H, 48, Pattern::Grad},
    {"pnm/p6.ppm", "PNM", W, H, 24, Pattern::Grad},
    {"pnm/p6_16.ppm", "PNM", W, H, 48, Pattern::Grad},
    {"pnm/col.pnm", "PNM", W, H, 24, Pattern::Col},
    {"tga/gm_rgb24.tga", "TGA", W, H, 24, Pattern::Grad},
    {"tga/rgb24.tga", "TGA", W, H, 24, Pattern::Grad},
    {"tga/rgb24_rle.tga", "TGA", W, H, 24, Pattern::Grad},
    {"tga/cmap8.tga", "TGA", W, H, 8, Pattern::Col},
    {"tga/cmap8_rle.tga", "TGA", W, H, 8, Pattern::Col},
    {"tga/grey8.tga", "TGA", W, H, 8, Pattern::Grey},
    {"tga/grey8_rle.tga", "TGA", W, H, 8, Pattern::Grey},
    {"tga/rgb16_topleft.tga", "TGA", W, H, 16, Pattern::Grad5},
    {"tga/rgba32_topleft_rle.tga", "TGA", W, H, 32, Pattern::ColAlphaRight},
    {"pcx/mono1.pcx", "PCX", W, H, 1, Pattern::Mono},
    {"pcx/col3planes.pcx", "PCX", W, H, 3, Pattern::Col},
    {"pcx/col4planes.pcx", "PCX", W, H, 4, Pattern::Col},
    {"pcx/col4packed.pcx", "PCX", W, H, 4, Pattern::Col},
    {"pcx/col8.pcx", "PCX", W, H, 8, Pattern::Col},
    {"pcx/gm8.pcx", "PCX", W, H, 8, Pattern::Col},
    {"pcx/grad24.pcx", "PCX", W, H, 24, Pattern::Grad},
    // Sun rasters (our own decoder) written by gm, pnmtorast and ImageMagick (type 3, R, G, B).
    {"ras/mono1.ras", "RAS", W, H, 1, Pattern::Mono},
    {"ras/col8.ras", "RAS", W, H, 8, Pattern::Col},
    {"ras/col8_rle.ras", "RAS", W, H, 8, Pattern::Col},
    {"ras/grad24.ras", "RAS", W, H, 24, Pattern::Grad},
    {"ras/im_grad24.ras", "RAS", W, H, 24, Pattern::Grad},
    {"ras/grad24_rle.ras", "RAS", W, H, 24, Pattern::GradBand},
    {"art/mono.art", "ART", W, H, 1, Pattern::Mono},
    {"dib/v3_1.dib", "DIB", W, H, 1, Pattern::Mono},
    {"dib/v3_4.dib", "DIB", W, H, 4, Pattern::Col},
    {"dib/v3_8.dib", "DIB", W, H, 8, Pattern::Col},
    {"dib/v3_rle8.dib", "DIB", W, H, 8, Pattern::Col},
    {"dib/v3_24.dib", "DIB", W, H, 24, Pattern::Grad},
    {"dib/v5_24.dib", "DIB", W, H, 24, Pattern::Grad},
    {"dib/v4_32_alpha.dib", "DIB", W, H, 32, Pattern::ColAlphaBottom},
    {"mac/plain.mac", "MAC", 576, 720, 1, Pattern::MonoPage},
    {"mac/macbinary.mac", "MAC", 576, 720, 1, Pattern::MonoPage},
    {"rle/col.rle", "RLE", W, H, 24, Pattern::Col},
    {"rle/grey.rle", "RLE", W, H, 8, Pattern::Grey},
    {"rle/cmap.rle", "RLE", W, H, 8, Pattern::Col},
    {"cut/grey.cut", "CUT", W, H, 8, Pattern::CutIndex},
    {"cut/palette.cut", "CUT", W, H, 8, Pattern::Col},
    {"hrz/bands.hrz", "HRZ", 256, 240, 24, Pattern::Bands},
    {"wmf/placeable.wmf", "WMF", 370, 230, 24, Pattern::Wmf},
    {"wmf/plain.wmf", "WMF", 333, 193, 24, Pattern::Wmf},
    {"wpg/wpg1_8.wpg", "WPG", W, H, 8, Pattern::Col},
    {"wpg/wpg1_1.wpg", "WPG", W, H, 1, Pattern::Mono},
    {"wpg/wpg2_24.wpg", "WPG", W, H, 24, Pattern::Grad},
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class MagickFixture : public ::testing::TestWithParam<Case> {};


bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

const Codec* const kOurCodecs[] = {&kPnmCodec, &kRasCodec, &kRleCodec, &kWpgCodec, &kWmfCodec, &kPcxCodec,
                                   &kDibCodec, &kTgaCodec, &kCutCodec, &kHrzCodec, &kMacCodec, &kArtCodec};

} // namespace

TEST_P(MagickFixture, MeasureAndDecodeAgreeWithTheFile)
{
    const Case& c = GetParam();
    const QString path = fixturePath(QString::fromLatin1(c.file));
    clearDecodeCache();

    QString error;
    const ImageInfo measured = measureFile(path, &error);
    EXPECT_EQ(measured.format, QByteArray(c.format)) << error.toStdString();
    EXPECT_EQ(measured.width, c.width);
    EXPECT_EQ(measured.height, c.height);
    EXPECT_EQ(measured.bitsPerPixel, c.bitsPerPixel);

    const Decoded decoded = decodeFile(path, {}, &error);
    ASSERT_FALSE(decoded.image.isNull()) << error.toStdString();
    EXPECT_EQ(decoded.info.format, QByteArray(c.format));
    EXPECT_EQ(decoded.info.width, c.width);
    EXPECT_EQ(decoded.info.height, c.height);
    EXPECT_EQ(decoded.info.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(decoded.image.size(), QSize(c.width, c.height));
    const bool alpha = c.pattern == Pattern::ColAlphaRight || c.pattern == Pattern::ColAlphaBottom;
    // GraphicsMagick's pictures come as RGB32 or ARGB32; Sun rasters have a decoder of our own,
    // which keeps a palette picture as its indexes.
    const bool indexed = QByteArray(c.format) == "RAS" && c.bitsPerPixel <= 8;
    EXPECT_EQ(decoded.image.format(),
              alpha ? QImage::Format_ARGB32 : indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    expectPixels(decoded.image, c.pattern, c.file);
}

INSTANTIATE_TEST_SUITE_P(Files, MagickFixture, ::testing::ValuesIn(kCases), caseName);

// Text in a WMF is drawn with the standard PostScript faces; the map that names their files must
// find them on this system (the distribution's own map names files its font package no longer has).
TEST(MagickWmf, TextIsDrawnInTheStandardFaces)
{
    QString error;
    const Decoded decoded = decodeFile(fixturePath(QStringLiteral("wmf/text.wmf")), {}, &error);
    ASSERT_FALSE(decoded.image.isNull()) << error.toStdString();
    // "HELLO" stands in the left half, inside the frame; the right half holds only the frame.
    auto darkIn = [&](int x0, int x1) {
        int dark = 0;
        for (int y = 10; y < decoded.image.height() - 10; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(decoded.image.pixel(x, y)) < 96;
        return dark;
    };
    const int w = decoded.image.width();
    EXPECT_GT(darkIn(10, w / 2), 200);
    EXPECT_EQ(darkIn(w * 3 / 4, w - 10), 0);
}

// The types without a signature are still found under another suffix (their header checks out),
// and their own suffix makes them surer.
TEST(MagickSniff, HeadersWithoutSignatureAreFoundUnderAnySuffix)
{
    const struct {
        const char* file;
        const Codec* codec;
        const char* own;
    } cases[] = {
        {"tga/cmap8.tga", &kTgaCodec, "tga"},   {"dib/v3_24.dib", &kDibCodec, "dib"},
        {"cut/grey.cut", &kCutCodec, "cut"},    {"hrz/bands.hrz", &kHrzCodec, "hrz"},
        {"mac/plain.mac", &kMacCodec, "mac"},   {"mac/macbinary.mac", &kMacCodec, "mac"},
        {"art/mono.art", &kArtCodec, "art"},
    };
    for (const auto& c : cases) {
        const QByteArray data = readFileBytes(fixturePath(QString::fromLatin1(c.file)));
        ASSERT_FALSE(data.isEmpty()) << c.file;
        EXPECT_EQ(c.codec->sniff(bytesOf(data, QStringLiteral("bin"))), Plausible) << c.file;
        EXPECT_EQ(c.codec->sniff(bytesOf(data, QString::fromLatin1(c.own))), PlausibleByName) << c.file;
        EXPECT_EQ(chooseCodec(bytesOf(data, QStringLiteral("bin"))), c.codec) << c.file;
    }
}

// Pictures of the common types, zeros and noise are never taken for one of ours.
TEST(MagickSniff, CommonTypesAndNoiseAreNotOurs)
{
    std::vector<std::pair<std::string, QByteArray>> inputs;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 60));
    for (const char* type : {"PNG", "BMP", "JPG", "GIF"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (picture.save(&buffer, type))
            inputs.emplace_back(type, bytes);
    }
    for (const QString& jpg : QDir(fixturePath(QStringLiteral("jpg"))).entryList({QStringLiteral("*.jpg")}))
        inputs.emplace_back(jpg.toStdString(), readFileBytes(fixturePath(QStringLiteral("jpg/") + jpg)));
    inputs.emplace_back("zeros", QByteArray(200000, '\0'));
    QByteArray noise(100000, Qt::Uninitialized);
    uint32_t state = 12345;
    for (char& b : noise) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 24);
    }
    inputs.emplace_back("noise", noise);
    ASSERT_GE(inputs.size(), 3u);
    for (const auto& [name, bytes] : inputs) {
        for (const char* suffix : {"", "tga", "mac", "hrz", "dib", "cut", "art"}) {
            for (const Codec* codec : kOurCodecs)
                EXPECT_EQ(codec->sniff(bytesOf(bytes, QString::fromLatin1(suffix))), NotMine)
                    << name << " as ." << suffix << " taken by " << codec->name;
        }
    }
}

// With a palette beside it, a CUT is read by name (the coder finds the palette) when the path is
// plain, and through our own palette reader when GraphicsMagick would parse the name; either way
// the same colours. No palette (or bytes without a path): indexes as grey levels.
TEST(MagickCut, PaletteBesideThePictureByEitherRoute)
{
    const QByteArray cut = readFileBytes(fixturePath(QStringLiteral("cut/palette.cut")));
    const QByteArray pal = readFileBytes(fixturePath(QStringLiteral("cut/palette.PAL")));
    ASSERT_FALSE(cut.isEmpty());
    ASSERT_FALSE(pal.isEmpty());
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());

    const struct {
        const char* folder;
        const char* palette;  // nullptr: no palette file
        Pattern pattern;
    } cases[] = {
        {"plain", "pic.PAL", Pattern::Col},
        {"lower", "pic.pal", Pattern::Col},
        {"odd [1] %d name", "pic.PAL", Pattern::Col},  // GraphicsMagick would parse this path
        {"colon:name", "pic.pal", Pattern::Col},
        {"none", nullptr, Pattern::CutIndex},
    };
    for (const auto& c : cases) {
        const QString dir = tmp.filePath(QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString picture = dir + QStringLiteral("/pic.cut");
        ASSERT_TRUE(writeFile(picture, cut));
        if (c.palette) {
            ASSERT_TRUE(writeFile(dir + QLatin1Char('/') + QString::fromLatin1(c.palette), pal));
        }
        clearDecodeCache();
        QString error;
        const Decoded d = decodeFile(picture, {}, &error);
        ASSERT_FALSE(d.image.isNull()) << c.folder << ": " << error.toStdString();
        EXPECT_EQ(d.info.bitsPerPixel, 8);
        expectPixels(d.image, c.pattern, c.folder);
    }
    const Decoded bytes = decodeBytes(reinterpret_cast<const uint8_t*>(cut.constData()), std::size_t(cut.size()),
                                      QStringLiteral("cut"));
    ASSERT_FALSE(bytes.image.isNull());
    expectPixels(bytes.image, Pattern::CutIndex, "bytes");
}

// A relative path and a palette whose header is wrong: the picture still shows, in grey.
TEST(MagickCut, BrokenPaletteFallsBackToGrey)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QByteArray pal = readFileBytes(fixturePath(QStringLiteral("cut/palette.PAL")));
    pal[0] = 'X';
    ASSERT_TRUE(writeFile(tmp.filePath(QStringLiteral("pic.cut")), readFileBytes(fixturePath(QStringLiteral("cut/palette.cut")))));
    ASSERT_TRUE(writeFile(tmp.filePath(QStringLiteral("pic.PAL")), pal));
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    clearDecodeCache();
    const Decoded d = decodeFile(QStringLiteral("pic.cut"));
    QDir::setCurrent(cwd);
    ASSERT_FALSE(d.image.isNull());
    expectPixels(d.image, Pattern::CutIndex, "broken palette");
}

// Headers that claim more than the file holds, or values the type does not allow: measure
// refuses what the header itself rules out, and no decode pretends.
TEST(MagickDamage, HeadersThatDoNotCheckOut)
{
    struct Edit {
        const char* file;
        int offset;
        QByteArray bytes;
        bool measures;    // the header alone still checks out
        int length = -1;  // bytes replaced; -1: as many as given
    };
    const Edit edits[] = {
        {"pcx/col8.pcx", 65, QByteArray("\x05", 1), false},              // five planes
        {"pcx/col8.pcx", 66, QByteArray("\x02\x00", 2), false},          // bytes per line below the width
        {"tga/rgb24.tga", 16, QByteArray("\x11", 1), false},             // 17 bits per pixel
        {"tga/rgb24.tga", 12, QByteArray("\x00\x10", 2), false},         // 4096 wide: more pixels than bytes
        {"tga/rgb24_rle.tga", 12, QByteArray("\x38\x46\x47\x39", 4), false},  // 17976 x 14663 run-length: too few bytes
        {"dib/v3_24.dib", 12, QByteArray("\x02\x00", 2), false},         // two planes
        {"dib/v3_24.dib", 4, QByteArray("\x00\x00\x01\x00", 4), false},  // 65536 wide: rows past the end
        {"ras/grad24.ras", 12, QByteArray("\x00\x00\x00\x07", 4), false},  // depth 7
        {"art/mono.art", 2, QByteArray("\x40\x00", 2), false},           // width no longer fits the size
        {"cut/grey.cut", 6, QByteArray("\x05\x00", 2), false},           // first line's count wrong
        {"rle/col.rle", 12, QByteArray("\x10", 1), false},               // 16-bit samples
        {"wpg/wpg1_8.wpg", 9, QByteArray("\x01", 1), false},             // not a graphics file type
        {"pnm/p6.ppm", 3, QByteArray("x", 1), false},                    // width is not a number
        // Headers that check out over data that does not: the decoder must fail, not invent.
        {"pnm/p6.ppm", 3, QByteArray("3700 23", 7), true, 5},                          // 3700 x 23
        {"ras/col8.ras", 4, QByteArray("\x00\x00\x3e\x80\x00\x00\x3e\x80", 8), true},  // 16000 x 16000
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    int n = 0;
    for (const Edit& e : edits) {
        QByteArray data = readFileBytes(fixturePath(QString::fromLatin1(e.file)));
        const int length = e.length < 0 ? int(e.bytes.size()) : e.length;
        ASSERT_GE(data.size(), e.offset + length);
        data.replace(e.offset, length, e.bytes);
        const QString path = tmp.filePath(QStringLiteral("d%1.%2").arg(n++).arg(QFileInfo(QString::fromLatin1(e.file)).suffix()));
        ASSERT_TRUE(writeFile(path, data));
        const std::string label = std::string(e.file) + " @" + std::to_string(e.offset);
        const ImageInfo m = measureFile(path);
        EXPECT_EQ(m.isValid(), e.measures) << label;
        clearDecodeCache();
        const Decoded d = decodeFile(path);
        EXPECT_TRUE(d.image.isNull()) << label << " decoded to " << d.image.width() << "x" << d.image.height();
    }
}

// Cut short anywhere, the run-length types fail cleanly or show what they have at the stored size.
TEST(MagickDamage, TruncatedRunLengthData)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* file : {"tga/rgb24_rle.tga", "pcx/col8.pcx", "ras/col8_rle.ras", "rle/col.rle", "cut/grey.cut",
                             "mac/plain.mac", "wpg/wpg1_8.wpg", "dib/v3_rle8.dib", "wmf/plain.wmf"}) {
        const QByteArray data = readFileBytes(fixturePath(QString::fromLatin1(file)));
        for (int part = 1; part < 8; ++part) {
            const QString path = tmp.filePath(QStringLiteral("t%1.%2").arg(part).arg(QFileInfo(QString::fromLatin1(file)).suffix()));
            ASSERT_TRUE(writeFile(path, data.left(data.size() * part / 8)));
            clearDecodeCache();
            const Decoded d = decodeFile(path);
            if (!d.image.isNull()) {
                EXPECT_EQ(d.image.size(), QSize(d.info.width, d.info.height)) << file << " " << part << "/8";
            }
        }
    }
}

// GraphicsMagick keeps only the coders we use, runs nothing and fetches nothing, and opens no file
// on its own.
TEST(MagickLockDown, OnlyOurCodersAndNoOutsideAccess)
{
    for (const char* kept : {"PNM", "TGA", "BMP", "DIB", "ART", "CUT", "HRZ", "MAC", "PCX", "RLE", "WMF", "WPG"})
        EXPECT_TRUE(magick::magickHasCoder(kept)) << kept;
    for (const char* gone : {"PS", "EPS", "EPT", "PDF", "SVG", "MVG", "MSL", "TXT", "TEXT", "URL", "HTTP", "FTP",
                             "FILE", "XC", "LABEL", "CAPTION", "MIFF", "MPC", "PNG", "JPEG", "TIFF", "GIF", "X",
                             "PCL", "HTML", "INFO", "MAP", "RGB", "GRAY", "TMP", "ICO", "PICT", "SUN"})
        EXPECT_FALSE(magick::magickHasCoder(gone)) << gone;

    using magick::Access;
    EXPECT_FALSE(magick::magickWouldAllow(Access::Execute, "/bin/sh"));
    EXPECT_FALSE(magick::magickWouldAllow(Access::UrlHttp, "http://localhost/x.ps"));
    EXPECT_FALSE(magick::magickWouldAllow(Access::UrlFtp, "ftp://localhost/x.ps"));
    EXPECT_FALSE(magick::magickWouldAllow(Access::UrlFile, "file:///etc/passwd"));
    EXPECT_FALSE(magick::magickWouldAllow(Access::Read, "/etc/passwd"));
    EXPECT_FALSE(magick::magickWouldAllow(Access::Read, fixturePath(QStringLiteral("pcx/col8.pcx")).toLocal8Bit().constData()));
    EXPECT_FALSE(magick::magickWouldAllow(Access::Write, "/tmp/vv-magick-write"));
}

// GraphicsMagick was started without its signal handlers: a session end (SIGTERM) must reach the
// program, not GraphicsMagick's clean-up-and-exit. (SIGSEGV, SIGBUS and SIGFPE are left out: the
// sanitizer builds catch those themselves.)
TEST(MagickLockDown, NoSignalHandlersInstalled)
{
    ASSERT_TRUE(magick::magickHasCoder("PNM")); // GraphicsMagick starts on its first use
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGTERM, SIGXCPU, SIGXFSZ}) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(sig, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << sig;
    }
}

namespace {

QByteArray wpgRecord(uint8_t type, const QByteArray& data)
{
    QByteArray r;
    r.append(char(type));
    if (data.size() < 0xFF) {
        r.append(char(data.size()));
    } else {
        r.append('\xFF');
        r.append(char(data.size() & 0xFF));
        r.append(char(data.size() >> 8));
    }
    return r + data;
}

QByteArray le16s(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

// A WPG level 1 file: header, then the records given.
QByteArray wpg1(const QByteArray& records)
{
    QByteArray head("\xFFWPC", 4);
    head += QByteArray("\x10\x00\x00\x00\x01\x16\x01\x00\x00\x00\x00\x00", 12);
    return head + records + wpgRecord(0x10, {});
}

} // namespace

// Embedded PostScript in a WPG is detected by content: with its coder gone it is skipped, never
// handed to an interpreter; the bitmap beside it still shows.
TEST(MagickLockDown, EmbeddedPostScriptInWpgIsNotRun)
{
    const QByteArray ps = QByteArray(8, '\0')
        + "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n(/tmp/vv-wpg-ps) (w) file closefile\nshowpage\n";
    const QByteArray bitmap = le16s({2, 2, 8, 75, 75}) + QByteArray("\x04\x01\x02\x03\x04", 5);
    const QByteArray both = wpg1(wpgRecord(0x11, ps) + wpgRecord(0x0B, bitmap));
    const QByteArray onlyPs = wpg1(wpgRecord(0x11, ps));

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString bothPath = tmp.filePath(QStringLiteral("both.wpg"));
    const QString psPath = tmp.filePath(QStringLiteral("ps.wpg"));
    ASSERT_TRUE(writeFile(bothPath, both));
    ASSERT_TRUE(writeFile(psPath, onlyPs));

    const ImageInfo m = measureFile(bothPath);
    EXPECT_EQ(m.width, 2);
    EXPECT_EQ(m.height, 2);
    EXPECT_EQ(m.bitsPerPixel, 8);
    clearDecodeCache();
    const Decoded d = decodeFile(bothPath);
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(d.image.size(), QSize(2, 2));

    EXPECT_FALSE(measureFile(psPath).isValid());
    clearDecodeCache();
    EXPECT_TRUE(decodeFile(psPath).image.isNull());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/vv-wpg-ps")));
}

// Decodes on several threads at once give the same pixels as one after another.
TEST(MagickThreads, ConcurrentDecodesMatch)
{
    struct Item {
        const Codec* codec;
        QByteArray data;
        QString suffix;
        QImage expected;
    };
    std::vector<Item> items;
    for (const Case& c : kCases) {
        const QString rel = QString::fromLatin1(c.file);
        Item item{nullptr, readFileBytes(fixturePath(rel)), QFileInfo(rel).suffix(), {}};
        item.codec = chooseCodec(bytesOf(item.data, item.suffix));
        ASSERT_NE(item.codec, nullptr) << c.file;
        Decoded d;
        ASSERT_TRUE(item.codec->decode(bytesOf(item.data, item.suffix), {}, d)) << c.file;
        item.expected = d.image;
        items.push_back(std::move(item));
    }
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (std::size_t i = t; i < items.size() + t; ++i) {
                    const Item& item = items[i % items.size()];
                    Decoded d;
                    if (!item.codec->decode(bytesOf(item.data, item.suffix), {}, d) || d.image != item.expected)
                        ++mismatches[t];
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}
