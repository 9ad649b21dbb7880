// TIFF through libtiff: stored depth from the first directory, every compression and layout the
// fixtures hold (scripts/fixtures/qt_tiff.py), damaged files, and quiet, parallel use.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vv;
using namespace fixtures;

namespace {

// Sets an inline SHORT or LONG value of a tag in the first directory of a little-endian TIFF.
bool setTag(QByteArray& b, int tag, uint32_t value)
{
    // Little-endian only: the offsets and counts are read as le32 and le16. The entry's count is
    // not checked, so a tag with its value out of line would have its offset overwritten.
    const FileBytes f = bytesOf(b);
    const uint32_t ifd = f.le32(4);
    const int count = f.le16(ifd);
    for (int i = 0; i < count; ++i) {
        // Classic entries are 12 bytes after a two-byte count, and the inline value starts 8 bytes
        // into the entry.
        const uint32_t e = ifd + 2 + 12 * uint32_t(i);
        if (f.le16(e) != tag)
            continue;
        // Type 3 (SHORT) is written as 2 bytes; anything else is written as 4, lowest byte first.
        const int bytes = f.le16(e + 2) == 3 ? 2 : 4;
        for (int k = 0; k < bytes; ++k)
            b[qsizetype(e + 8 + k)] = char(value >> (8 * k));
        return true;
    }
    return false;
}

// Runs `body` with the process's stderr sent to a file, and returns what was written there.
template <typename Body>
std::string captureStderr(Body body)
{
    // Flushing first keeps output buffered before the call from landing in the capture file.
    std::fflush(stderr);
    char name[] = "/tmp/vv-tiff-stderr-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return "mkstemp failed";
    // Keeps the real stderr descriptor so it can be put back after body runs.
    const int saved = dup(2);
    dup2(fd, 2);
    body();
    // Flushes again before restoring, or output buffered during body would go to the real stderr.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    // The descriptor's offset is at the end after the writes through fd 2, so it is rewound before
    // reading.
    lseek(fd, 0, SEEK_SET);
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(fd);
    // The temporary file is removed once read; mkstemp created it unique from the XXXXXX template.
    unlink(name);
    return text;
}

const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kLime = qRgb(0, 255, 0), kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0), kYellow = qRgb(255, 255, 0);

// The 17 fixtures shared by the damage and parallel tests.
const char* const kAllFixtures[] = {
    "tif/rgb-lzw.tif", "tif/rgb-lzw-mm.tif", "tif/rgb48-deflate.tif", "tif/rgba32.tif", "tif/rgba64.tif",
    "tif/jpeg.tif", "tif/jpeg-ycbcr.tif", "tif/bilevel-g4.tif", "tif/bilevel-g3.tif", "tif/palette2.tif", "tif/palette8.tif",
    "tif/grey8-packbits.tif", "tif/grey16.tif", "tif/planar.tif", "tif/cmyk.tif", "tif/multipage.tif",
    "tif/bigtiff.tif",
};

} // namespace

TEST(TiffCodec, FixturesMeasureAndDecode)
{
    struct Case { const char* file; int width, height, bits; };
    const Case cases[] = {
        {"tif/rgb-lzw.tif", 37, 23, 24},
        {"tif/rgb-lzw-mm.tif", 37, 23, 24},
        {"tif/rgb48-deflate.tif", 37, 23, 48},
        {"tif/rgba32.tif", 37, 23, 32},
        {"tif/rgba64.tif", 37, 23, 64},
        {"tif/jpeg.tif", 37, 23, 24},
        {"tif/jpeg-ycbcr.tif", 37, 23, 24},
        {"tif/bilevel-g4.tif", 37, 23, 1},
        {"tif/bilevel-g3.tif", 37, 23, 1},
        {"tif/palette2.tif", 37, 23, 2},
        {"tif/palette8.tif", 16, 16, 8},
        {"tif/grey8-packbits.tif", 37, 23, 8},
        {"tif/grey16.tif", 37, 23, 16},
        {"tif/planar.tif", 37, 23, 24},
        {"tif/cmyk.tif", 37, 23, 32},
        {"tif/multipage.tif", 37, 23, 24}, // the first page; the second is 20 x 10
        {"tif/bigtiff.tif", 37, 23, 24},
    };
    // Clears the decode cache before these file-based measures and decodes.
    clearDecodeCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const ImageInfo info = measureFile(fixturePath(c.file), &error);
        EXPECT_EQ(info.width, c.width) << error.toStdString();
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(info.format, QByteArray("TIF"));

        const Decoded d = decodeFile(fixturePath(c.file), {}, &error);
        ASSERT_FALSE(d.image.isNull()) << error.toStdString();
        EXPECT_EQ(d.image.size(), QSize(c.width, c.height));
        // Every layout, from 1-bit to 64-bit, comes out as one of Qt's two 32-bit formats,
        // depending on alpha.
        EXPECT_TRUE(d.image.format() == QImage::Format_RGB32 || d.image.format() == QImage::Format_ARGB32);
        EXPECT_EQ(d.info.bitsPerPixel, c.bits);
    }
}

// Red | blue over lime | white, with a black/yellow row 11 (the two-colour and four-colour
// pictures have their own colours). Row order, planes, 16-bit scaling, CMYK and alpha show here.
TEST(TiffCodec, PixelsComeOutRight)
{
    struct Spot { int x, y; QRgb colour; };
    const std::vector<Spot> quad = {{2, 2, kRed}, {30, 2, kBlue}, {10, 20, kLime}, {30, 20, kWhite},
                                    {0, 11, kBlack}, {1, 11, kYellow}, {36, 0, kBlue}, {0, 22, kLime}};
    const std::vector<Spot> quad4 = {{2, 2, kRed}, {30, 2, kBlue}, {10, 20, kLime}, {30, 20, kWhite}, {0, 11, kRed}};
    const std::vector<Spot> mono = {{2, 2, kBlack}, {30, 2, kWhite}, {10, 20, kWhite}, {30, 20, kBlack},
                                    {0, 11, kBlack}, {1, 11, kWhite}};
    // Rec. 709 luma of the quadrant colours, as the grey files were written.
    const std::vector<Spot> grey = {{2, 2, qRgb(54, 54, 54)}, {30, 2, qRgb(18, 18, 18)},
                                    {10, 20, qRgb(182, 182, 182)}, {30, 20, kWhite}, {0, 11, kBlack}};
    // alpha is the expected alpha of every spot; 255 also selects RGB32 as the expected format.
    // tolerance is passed to near() for each channel comparison.
    struct Case { const char* file; const std::vector<Spot>* spots; int alpha; int tolerance; };
    const Case cases[] = {
        {"tif/rgb-lzw.tif", &quad, 255, 0},       {"tif/rgb-lzw-mm.tif", &quad, 255, 0},
        {"tif/rgb48-deflate.tif", &quad, 255, 0}, {"tif/rgba64.tif", &quad, 128, 1},
        {"tif/rgba32.tif", &quad, 128, 1},        {"tif/planar.tif", &quad, 255, 0},
        {"tif/cmyk.tif", &quad, 255, 0},          {"tif/multipage.tif", &quad, 255, 0},
        {"tif/bigtiff.tif", &quad, 255, 0},       {"tif/jpeg.tif", &quad, 255, 40},
        {"tif/jpeg-ycbcr.tif", &quad, 255, 40},
        {"tif/palette2.tif", &quad4, 255, 0},     {"tif/bilevel-g4.tif", &mono, 255, 0},
        {"tif/bilevel-g3.tif", &mono, 255, 0},    {"tif/grey8-packbits.tif", &grey, 255, 2},
        {"tif/grey16.tif", &grey, 255, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decoded d = decodeFile(fixturePath(c.file));
        ASSERT_FALSE(d.image.isNull());
        EXPECT_EQ(d.image.format(), c.alpha == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        for (const Spot& s : *c.spots) {
            // The spot's colour with the case's alpha, so the alpha files are checked at 128
            // alongside their colours.
            const QRgb want = qRgba(qRed(s.colour), qGreen(s.colour), qBlue(s.colour), c.alpha);
            const QRgb got = d.image.pixel(s.x, s.y);
            // JPEG blurs the one-pixel row 11 too much to be checked.
            if (c.tolerance > 2 && s.y == 11)
                continue;
            EXPECT_TRUE(near(got, want, c.tolerance)) << s.x << "," << s.y << ": got " << hex(got) << " want " << hex(want);
        }
    }
}

TEST(TiffCodec, SniffWantsTheByteOrderMark)
{
    // '*' and '+' are 42 and 43, the classic and BigTIFF version numbers, written in the order the
    // byte-order mark says.
    for (const char* magic : {"II*\0", "MM\0*", "II+\0", "MM\0+"}) {
        const QByteArray b = QByteArray(magic, 4) + QByteArray(12, '\0');
        EXPECT_EQ(kTifCodec.sniff(bytesOf(b)), Signature);
    }
    // The version in the wrong byte order, a mixed mark, and a header of only three bytes.
    for (const char* other : {"II\0*", "MI*\0", "MM*\0", "II*"}) {
        // Keeps "II*" at three bytes; the others are taken as four, including their embedded zero.
        const QByteArray b = QByteArray(other, int(std::strlen(other) == 3 ? 3 : 4));
        EXPECT_EQ(kTifCodec.sniff(bytesOf(b)), NotMine) << other;
    }
}

// Each header is the LZW RGB fixture with one thing changed. measures says whether measuring still
// succeeds; decoding must fail for every case, including sizes that measure fine.
TEST(TiffCodec, HostileHeadersFailCleanly)
{
    const QByteArray rgb = readFixture("tif/rgb-lzw.tif");
    ASSERT_FALSE(rgb.isEmpty());
    struct Case { std::string what; QByteArray data; bool measures; };
    std::vector<Case> cases;
    { QByteArray b = rgb; ASSERT_TRUE(setTag(b, 256, 0)); cases.push_back({"width 0", b, false}); }
    { QByteArray b = rgb; ASSERT_TRUE(setTag(b, 256, 40000)); ASSERT_TRUE(setTag(b, 257, 40000));
      cases.push_back({"40000 x 40000", b, true}); }
    { QByteArray b = rgb; ASSERT_TRUE(setTag(b, 256, 30000)); ASSERT_TRUE(setTag(b, 257, 30000));
      cases.push_back({"30000 x 30000, strips too short", b, true}); }
    { QByteArray b = rgb; ASSERT_TRUE(setTag(b, 259, 12345)); cases.push_back({"unknown compression", b, true}); }
    { QByteArray b = rgb; ASSERT_TRUE(setTag(b, 273, uint32_t(rgb.size() + 1000)));
      cases.push_back({"strip past the end", b, true}); }
    { QByteArray b = rgb; b[4] = char(0xF0); b[5] = char(0xFF); cases.push_back({"directory past the end", b, false}); }
    { QByteArray b = rgb; b[4] = 0; b[5] = 0; b[6] = 0; b[7] = 0; cases.push_back({"no directory", b, false}); }
    cases.push_back({"header only", rgb.left(8), false});

    // Everything runs inside the capture. An ASSERT failure returns only from the lambda, so
    // stderr is still restored.
    const std::string noise = captureStderr([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const FileBytes f = bytesOf(c.data);
            ASSERT_EQ(chooseCodec(f), &kTifCodec);
            ImageInfo info;
            // Measuring reads only the directory, so huge sizes or a bad compression still
            // measure. Decoding must then refuse them.
            EXPECT_EQ(kTifCodec.measure(f, info), c.measures);
            Decoded out;
            EXPECT_FALSE(kTifCodec.decode(f, DecodeRequest{}, out));
        }
    });
    EXPECT_EQ(noise, "") << "libtiff wrote to stderr";
}

// Cut files and flipped bytes fail or decode cleanly, and say nothing on stderr.
TEST(TiffCodec, DamagedFilesNeverCrashAndStayQuiet)
{
    // A fixed seed, so the same bytes are changed on every run.
    std::mt19937 random(7031);
    const std::string noise = captureStderr([&] {
        for (const char* file : kAllFixtures) {
            const QByteArray original = readFixture(file);
            ASSERT_FALSE(original.isEmpty()) << file;
            std::vector<QByteArray> variants;
            // Cuts inside the header, just after it, at a third, at a half, and one byte short of
            // the whole.
            for (qsizetype cut : {qsizetype(4), qsizetype(9), qsizetype(30), original.size() / 3,
                                  original.size() / 2, original.size() - 1})
                variants.push_back(original.left(cut));
            for (int round = 0; round < 80; ++round) {
                QByteArray b = original;
                // Three random bytes a round; a position may be hit twice.
                for (int k = 0; k < 3; ++k)
                    b[qsizetype(random() % uint32_t(b.size()))] = char(random());
                variants.push_back(b);
            }
            for (const QByteArray& b : variants) {
                const FileBytes f = bytesOf(b);
                ImageInfo info;
                // Either call may fail. If it succeeds, the result must be consistent: valid info,
                // or an image whose size matches the reported info.
                if (kTifCodec.measure(f, info)) {
                    EXPECT_TRUE(info.isValid()) << file;
                }
                Decoded out;
                if (kTifCodec.decode(f, DecodeRequest{}, out)) {
                    EXPECT_FALSE(out.image.isNull()) << file;
                    EXPECT_EQ(out.image.size(), QSize(out.info.width, out.info.height)) << file;
                }
            }
        }
    });
    EXPECT_EQ(noise, "") << "libtiff wrote to stderr";
}

// Each call has its own handle and handlers: parallel decodes give the same pictures.
TEST(TiffCodec, ParallelDecodesAgree)
{
    // Reference pictures are decoded on one thread before any parallel work starts.
    std::vector<QByteArray> files;
    std::vector<QImage> expected;
    for (const char* file : kAllFixtures) {
        files.push_back(readFixture(file));
        Decoded d;
        ASSERT_TRUE(kTifCodec.decode(bytesOf(files.back()), DecodeRequest{}, d)) << file;
        expected.push_back(d.image);
    }
    // One counter per thread, so no two threads write the same element.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                for (std::size_t i = 0; i < files.size(); ++i) {
                    Decoded d;
                    // A failed decode and a picture differing from the reference both count as a
                    // mismatch.
                    if (!kTifCodec.decode(bytesOf(files[i]), DecodeRequest{}, d) || d.image != expected[i])
                        ++mismatches[std::size_t(t)];
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
}
