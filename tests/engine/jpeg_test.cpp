// The JPEG codec (measure, decode, orientation, DCT scaling, dithering, damaged files) and SaveJpeg.

#include "Decode.h"
#include "Fixtures.h"
#include "JpegWriter.h"
#include "PixelOps.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace vv;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Offset of the first marker FF xx, or -1.
qsizetype findMarker(const QByteArray& bytes, uchar marker)
{
    return bytes.indexOf(QByteArray("\xFF", 1) + char(marker));
}

bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Colours at the centres of the four quadrants: top-left, top-right, bottom-left, bottom-right.
std::array<QRgb, 4> quadrantColours(const QImage& image)
{
    const int w = image.width(), h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4), image.pixel(3 * w / 4, 3 * h / 4)};
}

constexpr QRgb kRed = 0xFFFF0000, kLime = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

class Jpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearDecodeCache();
        ASSERT_TRUE(dir.isValid());
    }
    QString tmp(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// Files written by another program: sizes and depths from the header walk and from the decode
// agree, and the colours land where they belong (channel order, CMYK inversion, subsampling).
TEST_F(Jpeg, FixturesMeasureAndDecode)
{
    struct Case {
        const char* file;
        int w, h, bpp;
        QImage::Format format;
        bool quadrants; // red / lime / blue / white quadrants
    };
    const Case cases[] = {
        {"grey.jpg", 40, 30, 8, QImage::Format_Grayscale8, false},
        {"rgb420.jpg", 48, 32, 24, QImage::Format_RGB32, true},
        {"rgb444.jpg", 48, 32, 24, QImage::Format_RGB32, true},
        {"progressive.jpg", 48, 32, 24, QImage::Format_RGB32, true},
        {"cmyk.jpg", 48, 32, 32, QImage::Format_RGB32, true}, // Adobe YCCK
        {"blend.jpg", 400, 300, 24, QImage::Format_RGB32, false},
        {"orient1.jpg", 160, 96, 24, QImage::Format_RGB32, true},
        {"orient3.jpg", 160, 96, 24, QImage::Format_RGB32, false},
        {"orient6.jpg", 96, 160, 24, QImage::Format_RGB32, false},
        {"orient8.jpg", 96, 160, 24, QImage::Format_RGB32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = fixturePath(QStringLiteral("jpg/") + c.file);
        QString error;
        const ImageInfo m = measureFile(path, &error);
        EXPECT_EQ(m.width, c.w);
        EXPECT_EQ(m.height, c.h);
        EXPECT_EQ(m.bitsPerPixel, c.bpp);
        EXPECT_EQ(m.format, QByteArray("JPG")) << error.toStdString();

        const Decoded d = decodeFile(path, {}, &error);
        ASSERT_FALSE(d.image.isNull()) << error.toStdString();
        EXPECT_EQ(d.image.size(), QSize(c.w, c.h));
        EXPECT_EQ(d.image.format(), c.format);
        EXPECT_EQ(d.info.width, c.w);
        EXPECT_EQ(d.info.height, c.h);
        EXPECT_EQ(d.info.bitsPerPixel, c.bpp);
        if (c.format == QImage::Format_RGB32) {
            EXPECT_EQ(qAlpha(d.image.pixel(c.w - 1, c.h - 1)), 255); // the X byte is opaque
        }
        if (c.quadrants) {
            const auto q = quadrantColours(d.image);
            const QRgb want[4] = {kRed, kLime, kBlue, kWhite};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(near(q[i], want[i])) << "quadrant " << i << " " << rgbText(q[i]).toStdString();
        }
    }
    // The grey ramp runs from white at the top to black at the bottom.
    const QImage grey = decodeFile(fixturePath("jpg/grey.jpg")).image;
    EXPECT_GT(qGray(grey.pixel(20, 0)), 240);
    EXPECT_LT(qGray(grey.pixel(20, 29)), 15);
}

// All eight EXIF orientations (little- and big-endian EXIF alternate) turn the stored picture:
// red top-left, lime top-right, blue bottom-left, white bottom-right as stored.
TEST_F(Jpeg, ExifOrientationTurnsThePicture)
{
    struct Case {
        int orientation;
        QSize size;
        QRgb tl, tr, bl, br;
    };
    const Case cases[] = {
        {1, {160, 96}, kRed, kLime, kBlue, kWhite},
        {2, {160, 96}, kLime, kRed, kWhite, kBlue},   // mirrored left-right
        {3, {160, 96}, kWhite, kBlue, kLime, kRed},   // half turn
        {4, {160, 96}, kBlue, kWhite, kRed, kLime},   // mirrored top-bottom
        {5, {96, 160}, kRed, kBlue, kLime, kWhite},   // transposed
        {6, {96, 160}, kBlue, kRed, kWhite, kLime},   // quarter turn clockwise
        {7, {96, 160}, kWhite, kLime, kBlue, kRed},   // transversed
        {8, {96, 160}, kLime, kWhite, kRed, kBlue},   // quarter turn anticlockwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString path = fixturePath(QStringLiteral("jpg/orient%1.jpg").arg(c.orientation));
        EXPECT_EQ(QSize(measureFile(path).width, measureFile(path).height), c.size);
        for (const QSize cover : {QSize(), QSize(20, 20)}) { // full and DCT-scaled decodes alike
            const Decoded d = decodeFile(path, DecodeRequest{cover, {}});
            ASSERT_FALSE(d.image.isNull());
            EXPECT_EQ(QSize(d.info.width, d.info.height), c.size);
            const auto q = quadrantColours(d.image);
            const QRgb want[4] = {c.tl, c.tr, c.bl, c.br};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(near(q[i], want[i], 40)) << "quadrant " << i << " " << rgbText(q[i]).toStdString();
        }
    }
}

// The reduced decode is the smallest M/8 scale that still covers the fitted size both ways,
// in the oriented picture's terms; info keeps the stored size.
TEST_F(Jpeg, ScaledDecodeCoversTheRequest)
{
    struct Case {
        const char* file;
        QSize cover;
        QSize expected;
    };
    const Case cases[] = {
        {"blend.jpg", {100, 75}, {100, 75}},      // exactly 2/8
        {"blend.jpg", {120, 90}, {150, 113}},     // 2/8 would be short: 3/8
        {"blend.jpg", {50, 10}, {50, 38}},        // fits 13 x 10: 1/8 covers it
        {"blend.jpg", {399, 300}, {400, 300}},    // any reduction would be short
        {"blend.jpg", {1000, 1000}, {400, 300}},  // never enlarged
        {"orient6.jpg", {24, 40}, {24, 40}},      // stored 160 x 96 on its side: 2/8
        {"orient6.jpg", {30, 30}, {24, 40}},      // fits 18 x 30
        {"orient8.jpg", {13, 20}, {12, 20}},      // fits 12 x 20: 1/8 is just enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.cover.width()) + "x" + std::to_string(c.cover.height()));
        const QString path = fixturePath(QStringLiteral("jpg/") + c.file);
        const Decoded full = decodeFile(path);
        const Decoded d = decodeFile(path, DecodeRequest{c.cover, {}});
        ASSERT_FALSE(d.image.isNull());
        EXPECT_EQ(d.image.size(), c.expected);
        const QSize fit = fitSize(full.image.width(), full.image.height(), c.cover.width(), c.cover.height());
        EXPECT_GE(d.image.width(), fit.width());
        EXPECT_GE(d.image.height(), fit.height());
        EXPECT_EQ(d.info.width, full.image.width());
        EXPECT_EQ(d.info.height, full.image.height());
        EXPECT_EQ(d.info.bitsPerPixel, 24);
    }
}

// DitherMode 1 quantises every picture, 2 only colour ones; the palette has at most 256 entries,
// every index is inside it, and the picture still looks like the full-colour decode.
TEST_F(Jpeg, DitherModesGiveIndexedPictures)
{
    struct Case {
        const char* file;
        int mode, method;
        bool twoPass;
        bool indexed;
        double maxDifference; // one pass maps onto a fixed colour cube: coarser
    };
    const Case cases[] = {
        {"blend.jpg", 1, 2, true, true, 8},
        {"blend.jpg", 1, 0, true, true, 8},
        {"blend.jpg", 2, 1, false, true, 20},
        {"blend.jpg", 2, 2, false, true, 20},
        {"blend.jpg", 0, 2, true, false, 0},
        {"grey.jpg", 2, 2, true, false, 0},  // a grey picture has no more than 256 colours
        {"grey.jpg", 1, 2, true, true, 2},
        {"cmyk.jpg", 1, 2, true, true, 8},
        {"orient6.jpg", 1, 1, true, true, 8}, // turned after quantising
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(c.mode) + " method " + std::to_string(c.method)
                     + (c.twoPass ? " two-pass" : " one-pass"));
        const QString path = fixturePath(QStringLiteral("jpg/") + c.file);
        DecodeRequest req;
        req.jpeg.ditherMode = c.mode;
        req.jpeg.ditherMethod = c.method;
        req.jpeg.twoPassQuantize = c.twoPass;
        const Decoded d = decodeFile(path, req);
        ASSERT_FALSE(d.image.isNull());
        const Decoded full = decodeFile(path);
        EXPECT_EQ(d.image.size(), full.image.size());
        EXPECT_EQ(d.info.bitsPerPixel, full.info.bitsPerPixel); // the stored depth, not 8
        if (!c.indexed) {
            EXPECT_NE(d.image.format(), QImage::Format_Indexed8);
            continue;
        }
        ASSERT_EQ(d.image.format(), QImage::Format_Indexed8);
        const int colours = d.image.colorCount();
        EXPECT_GE(colours, 2);
        EXPECT_LE(colours, 256);
        for (int y = 0; y < d.image.height(); ++y) {
            const uchar* row = d.image.constScanLine(y);
            for (int x = 0; x < d.image.width(); ++x)
                ASSERT_LT(row[x], colours) << x << "," << y;
        }
        EXPECT_LT(meanDifference(d.image, full.image), c.maxDifference);
    }
}

// The decoding options reach the library: each one changes the pixels of a detailed 4:2:0
// picture, a little.
TEST_F(Jpeg, DecodingOptionsAreHonoured)
{
    const QString path = fixturePath("jpg/noise.jpg");
    const QImage reference = decodeFile(path).image;
    ASSERT_FALSE(reference.isNull());
    struct Case {
        const char* name;
        std::function<void(JpegDecodeOptions&)> set;
    };
    const Case cases[] = {
        {"no fancy upsampling", [](JpegDecodeOptions& o) { o.fancyUpsampling = false; }},
        {"fast integer DCT", [](JpegDecodeOptions& o) { o.dctMethod = 1; }},
        {"floating-point DCT", [](JpegDecodeOptions& o) { o.dctMethod = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeRequest req;
        c.set(req.jpeg);
        const QImage image = decodeFile(path, req).image;
        ASSERT_EQ(image.size(), reference.size());
        EXPECT_NE(image, reference);
        EXPECT_LT(meanDifference(image, reference), 4.0);
    }
}

TEST_F(Jpeg, SniffWantsTheSignature)
{
    const auto sniff = [](const QByteArray& b) {
        FileBytes f;
        f.data = reinterpret_cast<const uint8_t*>(b.constData());
        f.size = std::size_t(b.size());
        return kJpgCodec.sniff(f);
    };
    EXPECT_EQ(sniff(readBytes(fixturePath("jpg/rgb420.jpg"))), int(Signature));
    EXPECT_EQ(sniff(QByteArray("\xFF\xD8\xFF", 3)), int(Signature));
    EXPECT_EQ(sniff(QByteArray("\xFF\xD8", 2)), int(NotMine));
    EXPECT_EQ(sniff(QByteArray("\x89PNG\r\n\x1A\n", 8)), int(NotMine));
    EXPECT_EQ(sniff(QByteArray()), int(NotMine));
}

// Damaged headers: measuring fails wherever the walk can tell; decoding fails cleanly always.
TEST_F(Jpeg, DamagedHeadersFailCleanly)
{
    const QByteArray good = readBytes(fixturePath("jpg/rgb420.jpg"));
    ASSERT_FALSE(good.isEmpty());
    const qsizetype sof = findMarker(good, 0xC0), dht = findMarker(good, 0xC4), dqt = findMarker(good, 0xDB),
                    sos = findMarker(good, 0xDA);
    ASSERT_TRUE(sof > 0 && dht > 0 && dqt > 0 && sos > sof);
    const int sofLength = uchar(good[sof + 2]) << 8 | uchar(good[sof + 3]);

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> mutate;
        bool measures; // the header walk cannot see this fault; jpeglib must
    };
    const Case cases[] = {
        {"zero width", [&](QByteArray& b) { b[sof + 7] = 0; b[sof + 8] = 0; }, false},
        {"zero height (DNL)", [&](QByteArray& b) { b[sof + 5] = 0; b[sof + 6] = 0; }, false},
        {"no components", [&](QByteArray& b) { b[sof + 9] = 0; }, false},
        {"five components", [&](QByteArray& b) { b[sof + 9] = 5; }, false},
        {"frame header runs past the end", [&](QByteArray& b) { b[sof + 2] = char(0xFF); b[sof + 3] = char(0xF0); }, false},
        {"frame header shorter than its components", [&](QByteArray& b) { b[sof + 3] = char(sofLength - 3); }, false},
        {"segment length below two", [&](QByteArray& b) { b[dqt + 2] = 0; b[dqt + 3] = 1; }, false},
        {"precision 7", [&](QByteArray& b) { b[sof + 4] = 7; }, false},
        {"second frame header", [&](QByteArray& b) { b.insert(sos, b.mid(sof, 2 + sofLength)); }, false},
        {"ends before the scan", [&](QByteArray& b) { b.truncate(sos); }, false},
        {"EOI before any frame", [&](QByteArray& b) { b.insert(2, QByteArray("\xFF\xD9", 2)); }, false},
        {"SOI and nothing else", [&](QByteArray& b) { b = QByteArray("\xFF\xD8\xFF", 3); }, false},
        {"SOI then garbage", [&](QByteArray& b) { b = QByteArray("\xFF\xD8\xFF") + QByteArray(200, 'x'); }, false},
        {"missing quantisation table", [&](QByteArray& b) { b[sof + 10 + 2] = 3; }, true},
        {"overfull Huffman table", [&](QByteArray& b) { for (int i = 0; i < 16; ++i) b[dht + 5 + i] = char(0xFF); }, true},
        {"scan names an unknown component", [&](QByteArray& b) { b[sos + 5] = 0x77; }, true},
        {"12-bit samples (the library reads 8)", [&](QByteArray& b) { b[sof + 4] = 12; }, true},
        {"65500 x 65500 (over the cap)", [&](QByteArray& b) { b[sof + 5] = char(0xFF); b[sof + 6] = char(0xDC); b[sof + 7] = char(0xFF); b[sof + 8] = char(0xDC); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.mutate(bytes);
        const QString path = tmp(QStringLiteral("damaged%1.jpg").arg(n++));
        ASSERT_TRUE(writeBytes(path, bytes));
        EXPECT_EQ(measureFile(path).isValid(), c.measures);
        QString error;
        const Decoded d = decodeFile(path, {}, &error);
        EXPECT_TRUE(d.image.isNull());
        EXPECT_FALSE(d.info.isValid());
        EXPECT_FALSE(error.isEmpty());
    }
    // What the walk reports for the ones it passes is still the header's word.
    QByteArray deep = good;
    deep[sof + 4] = 12;
    ASSERT_TRUE(writeBytes(tmp("deep.jpg"), deep));
    EXPECT_EQ(measureFile(tmp("deep.jpg")).bitsPerPixel, 36);
}

// Every single-byte change in the headers, and every cut of the file: no crash, no hang, and a
// decode either fails or gives the stored size.
TEST_F(Jpeg, MutatedAndCutFilesNeverCrash)
{
    for (const char* file : {"rgb420.jpg", "progressive.jpg", "orient6.jpg"}) {
        SCOPED_TRACE(file);
        const QByteArray good = readBytes(fixturePath(QStringLiteral("jpg/") + file));
        const qsizetype sos = findMarker(good, 0xDA);
        ASSERT_GT(sos, 0);
        int n = 0;
        auto check = [&](const QByteArray& bytes) {
            const QString path = tmp(QStringLiteral("m%1.jpg").arg(n++));
            ASSERT_TRUE(writeBytes(path, bytes));
            const ImageInfo m = measureFile(path);
            const Decoded d = decodeFile(path);
            if (!d.image.isNull()) {
                EXPECT_EQ(QSize(d.info.width, d.info.height), d.image.size());
                EXPECT_EQ(d.info.width, m.width);
                EXPECT_EQ(d.info.height, m.height);
            }
            QFile::remove(path);
        };
        for (qsizetype i = 2; i < sos + 12; ++i) {
            for (const uchar v : {uchar(0x00), uchar(0xFF), uchar(good[i] ^ 0x10)}) {
                QByteArray bytes = good;
                bytes[i] = char(v);
                check(bytes);
            }
        }
        for (qsizetype cut = 0; cut < good.size(); cut += 3)
            check(good.left(cut));
    }
}

// A file whose data ends early decodes at full size with the missing rows filled in grey, as
// viewers do; one cut inside the headers does not decode.
TEST_F(Jpeg, TruncatedDataStillDecodes)
{
    for (const char* file : {"blend.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(file);
        const QByteArray good = readBytes(fixturePath(QStringLiteral("jpg/") + file));
        const qsizetype sos = findMarker(good, 0xDA);
        const QImage full = decodeFile(fixturePath(QStringLiteral("jpg/") + file)).image;
        for (const double share : {0.5, 0.9}) {
            const QString path = tmp(QStringLiteral("cut%1-%2").arg(share).arg(file));
            ASSERT_TRUE(writeBytes(path, good.left(std::max<qsizetype>(sos + 20, qsizetype(good.size() * share)))));
            const Decoded d = decodeFile(path);
            ASSERT_FALSE(d.image.isNull());
            EXPECT_EQ(d.image.size(), full.size());
        }
    }
    // Progressive, cut inside the table between two scans: the scans before it still show.
    const QByteArray progressive = readBytes(fixturePath("jpg/progressive.jpg"));
    const qsizetype table = progressive.indexOf(QByteArray("\xFF\xC4", 2), findMarker(progressive, 0xDA));
    ASSERT_GT(table, 0);
    ASSERT_TRUE(writeBytes(tmp("between-scans.jpg"), progressive.left(table + 6)));
    const Decoded partial = decodeFile(tmp("between-scans.jpg"));
    ASSERT_FALSE(partial.image.isNull());
    EXPECT_EQ(partial.image.size(), QSize(48, 32));
    EXPECT_TRUE(near(partial.image.pixel(12, 8), kRed, 60)) << rgbText(partial.image.pixel(12, 8)).toStdString();

    // Baseline: the rows past the cut are flat grey.
    const QByteArray blend = readBytes(fixturePath("jpg/blend.jpg"));
    ASSERT_TRUE(writeBytes(tmp("half.jpg"), blend.left(blend.size() / 2)));
    const QImage half = decodeFile(tmp("half.jpg")).image;
    ASSERT_FALSE(half.isNull());
    EXPECT_TRUE(near(half.pixel(200, 299), qRgb(128, 128, 128), 2)) << rgbText(half.pixel(200, 299)).toStdString();
    EXPECT_TRUE(near(half.pixel(10, 2), decodeFile(fixturePath("jpg/blend.jpg")).image.pixel(10, 2), 2));
}

// A progressive file that repeats a scan hundreds of times is refused instead of decoded for
// ever (each scan is a pass over the whole picture).
TEST_F(Jpeg, EndlessScansAreRefused)
{
    const QByteArray good = readBytes(fixturePath("jpg/progressive.jpg"));
    const qsizetype lastScan = good.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype eoi = good.lastIndexOf(QByteArray("\xFF\xD9", 2));
    ASSERT_TRUE(lastScan > 0 && eoi > lastScan);
    const QByteArray scan = good.mid(lastScan, eoi - lastScan);
    QByteArray bytes = good.left(eoi);
    for (int i = 0; i < 600; ++i)
        bytes += scan;
    bytes += QByteArray("\xFF\xD9", 2);
    ASSERT_TRUE(writeBytes(tmp("scans.jpg"), bytes));
    EXPECT_TRUE(measureFile(tmp("scans.jpg")).isValid());
    EXPECT_TRUE(decodeFile(tmp("scans.jpg")).image.isNull());
    // A few repeats are still a picture.
    QByteArray few = good.left(eoi);
    for (int i = 0; i < 5; ++i)
        few += scan;
    few += QByteArray("\xFF\xD9", 2);
    ASSERT_TRUE(writeBytes(tmp("few.jpg"), few));
    EXPECT_FALSE(decodeFile(tmp("few.jpg")).image.isNull());
}

namespace {

QImage quadrantPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + w / 2, y < h / 2 ? kRed : kBlue);
        std::fill(row + w / 2, row + w, y < h / 2 ? kLime : kWhite);
    }
    return image;
}

// Two ramps, with random green when noisy.
QImage noisePicture(int w, int h, bool noisy = true)
{
    QRandomGenerator rng(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, noisy ? int(rng.bounded(256)) : 128, y * 255 / h));
    return image;
}

QImage indexedPicture(bool grey)
{
    QImage image(64, 48, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table << (grey ? qRgb(i * 17, i * 17, i * 17) : qRgb(i * 17, 255 - i * 17, 0));
    image.setColorTable(table);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, uint(x / 4));
    return image;
}

} // namespace

// A big picture (several megabytes decoded) lives in memory the codec maps itself: turned,
// mirrored, edited, copied and released like any other.
TEST_F(Jpeg, LargePictureDecodesTurnsAndReleases)
{
    const QImage picture = quadrantPicture(1200, 900); // 4.3 MB decoded
    ASSERT_TRUE(saveJpeg(picture, tmp("large.jpg"), {60, 100, false}));
    const QByteArray plain = readBytes(tmp("large.jpg"));
    // An EXIF block right after SOI: little-endian, IFD0 with the orientation alone.
    auto withOrientation = [&](int orientation) {
        QByteArray exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
        exif += char(orientation);
        exif += QByteArray(7, '\0');
        QByteArray segment("\xFF\xE1", 2);
        segment += char((exif.size() + 2) >> 8);
        segment += char((exif.size() + 2) & 0xFF);
        return plain.left(2) + segment + exif + plain.mid(2);
    };
    struct Case {
        int orientation;
        QSize size;
        QRgb tl, br;
    };
    for (const Case& c : {Case{1, {1200, 900}, kRed, kWhite}, Case{3, {1200, 900}, kWhite, kRed},
                          Case{6, {900, 1200}, kBlue, kLime}, Case{7, {900, 1200}, kWhite, kRed}}) {
        SCOPED_TRACE(c.orientation);
        const QString path = tmp(QStringLiteral("large%1.jpg").arg(c.orientation));
        ASSERT_TRUE(writeBytes(path, withOrientation(c.orientation)));
        QImage image = decodeFile(path).image;
        ASSERT_EQ(image.size(), c.size);
        const auto q = quadrantColours(image);
        EXPECT_TRUE(near(q[0], c.tl)) << rgbText(q[0]).toStdString();
        EXPECT_TRUE(near(q[3], c.br)) << rgbText(q[3]).toStdString();
        const QImage copy = image;
        image.setPixel(0, 0, qRgb(1, 2, 3));
        EXPECT_EQ(image.pixel(0, 0), qRgb(1, 2, 3));
        EXPECT_NE(copy.pixel(0, 0), qRgb(1, 2, 3)); // the copy kept its own pixels
        clearDecodeCache();
    }
}

// Round trip through SaveJpeg and the decoder: grey pictures stay one channel, the rest become
// three; sizes and colours survive.
TEST_F(Jpeg, WriterRoundTrip)
{
    QImage greyRamp(64, 48, QImage::Format_Grayscale8);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            greyRamp.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    QImage mono(64, 48, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    QImage argb = quadrantPicture(64, 48).convertToFormat(QImage::Format_ARGB32);

    struct Case {
        const char* name;
        QImage image;
        int bpp;
    };
    const Case cases[] = {
        {"RGB32", quadrantPicture(64, 48), 24},
        {"ARGB32 (alpha dropped)", argb, 24},
        {"Grayscale8", greyRamp, 8},
        {"Indexed8, grey palette", indexedPicture(true), 8},
        {"Indexed8, colour palette", indexedPicture(false), 24},
        {"Mono", mono, 8},
        {"odd size, more than one band of rows", noisePicture(37, 21, false), 24},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp(QStringLiteral("out%1.jpg").arg(n++));
        QString error;
        ASSERT_TRUE(saveJpeg(c.image, path, JpegSaveOptions{95, 100, false}, &error)) << error.toStdString();
        const ImageInfo m = measureFile(path);
        EXPECT_EQ(QSize(m.width, m.height), c.image.size());
        EXPECT_EQ(m.bitsPerPixel, c.bpp);
        const QImage back = decodeFile(path).image;
        ASSERT_EQ(back.size(), c.image.size());
        EXPECT_LT(meanDifference(back, c.image), 6.0);
        for (const QPoint p : {QPoint(c.image.width() / 4, c.image.height() / 4), QPoint(c.image.width() - 2, c.image.height() - 1)})
            EXPECT_TRUE(near(back.pixel(p), c.image.pixel(p), 40)) << rgbText(back.pixel(p)).toStdString();
    }
}

// Quality is clamped to 1..100 and shows in the size; smoothing and optimisation are applied.
TEST_F(Jpeg, WriterOptions)
{
    const QImage picture = noisePicture(96, 64);
    auto save = [&](const char* name, JpegSaveOptions o) {
        const QString path = tmp(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(saveJpeg(picture, path, o, &error)) << name << ": " << error.toStdString();
        EXPECT_EQ(decodeFile(path).image.size(), picture.size()) << name;
        return readBytes(path);
    };
    const QByteArray q1 = save("q1.jpg", {1, 100, false});
    const QByteArray q0 = save("q0.jpg", {0, 100, false});
    const QByteArray q50 = save("q50.jpg", {50, 100, false});
    const QByteArray q100 = save("q100.jpg", {100, 100, false});
    const QByteArray q250 = save("q250.jpg", {250, 100, false});
    EXPECT_EQ(q0, q1);
    EXPECT_EQ(q250, q100);
    EXPECT_LT(q1.size(), q50.size());
    EXPECT_LT(q50.size(), q100.size());

    // smoothing 100 writes unsmoothed; lower values smooth more, which shrinks a noisy picture
    const QByteArray smooth1 = save("s1.jpg", {85, 1, false});
    const QByteArray smooth50 = save("s50.jpg", {85, 50, false});
    const QByteArray smooth100 = save("s100.jpg", {85, 100, false});
    EXPECT_LT(smooth1.size(), smooth50.size());
    EXPECT_LT(smooth50.size(), smooth100.size());
    EXPECT_EQ(save("s0.jpg", {85, 0, false}), smooth1);

    const QByteArray plain = save("plain.jpg", {85, 100, false});
    const QByteArray optimised = save("optimised.jpg", {85, 100, true});
    EXPECT_NE(plain, optimised);
    EXPECT_LE(optimised.size(), plain.size());
}

// A write that cannot happen returns false with a reason and leaves nothing behind; an existing
// file is kept as it was.
TEST_F(Jpeg, WriterFailuresLeaveNothing)
{
    const QImage picture = quadrantPicture(32, 32);
    ASSERT_TRUE(writeBytes(tmp("plain-file"), "not a folder"));
    const QString targets[] = {
        tmp("missing/out.jpg"),
        tmp("plain-file/out.jpg"),
    };
    for (const QString& path : targets) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(saveJpeg(picture, path, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
    }

    // Nothing to save: the old file stays.
    ASSERT_TRUE(writeBytes(tmp("keep.jpg"), "old"));
    QString error;
    EXPECT_FALSE(saveJpeg(QImage(), tmp("keep.jpg"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(tmp("keep.jpg")), QByteArray("old"));
}

// Neither the picture nor a temporary file appears in a folder we may not write.
TEST_F(Jpeg, WriterFailsInReadOnlyFolder)
{
    const QImage picture = quadrantPicture(32, 32);
    QString error;
    QDir(dir.path()).mkdir("ro");
    const QString ro = tmp("ro");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(ro).isWritable()) {
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "root writes into read-only folders";
    }
    EXPECT_FALSE(saveJpeg(picture, ro + "/out.jpg", {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(ro).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
