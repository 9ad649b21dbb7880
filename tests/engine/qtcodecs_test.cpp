// BMP (with the Windows RLE and .DIB forms), ICO, CUR, GIF and PNG through Qt's readers, and our
// own header readers that report the stored depth. Fixtures: scripts/fixtures/qt_tiff.py.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace vv;
using namespace fixtures;

namespace {



bool allowedFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_Grayscale8
           || f == QImage::Format_Indexed8;
}

// Sniff, measure and decode bytes the way decodeFile does, without the file and its cache.
// A success must be a whole, consistent picture.
void expectCleanResult(const QByteArray& data, const std::string& what)
{
    const FileBytes f = bytesOf(data);
    const Codec* codec = chooseCodec(f);
    if (!codec)
        return;
    ImageInfo info;
    if (codec->measure(f, info)) {
        EXPECT_GT(info.width, 0) << what;
        EXPECT_GT(info.height, 0) << what;
        EXPECT_GT(info.bitsPerPixel, 0) << what;
    }
    Decoded out;
    if (codec->decode(f, DecodeRequest{}, out)) {
        EXPECT_FALSE(out.image.isNull()) << what;
        EXPECT_TRUE(out.info.isValid()) << what;
        EXPECT_TRUE(sizeAllowed(out.image.width(), out.image.height())) << what;
    }
}

} // namespace

// Every fixture: the stored size and depth from the header, and a decode of that size.
TEST(QtCodecs, FixturesMeasureAndDecode)
{
    struct Case { const char* file; int width, height, bits; const char* format; };
    const Case cases[] = {
        {"bmp/bits1.bmp", 37, 23, 1, "BMP"},
        {"bmp/bits4.bmp", 37, 23, 4, "BMP"},
        {"bmp/bits8.bmp", 16, 16, 8, "BMP"},
        {"bmp/bits16-555-rgb.bmp", 37, 23, 16, "BMP"},
        {"bmp/bits16-555-v5.bmp", 37, 23, 16, "BMP"},
        {"bmp/bits16-565-v5.bmp", 37, 23, 16, "BMP"},
        {"bmp/bits16-565-bitfields.bmp", 37, 23, 16, "BMP"},
        {"bmp/bits16-565-v2.bmp", 37, 23, 16, "BMP"},
        {"bmp/bits24.bmp", 37, 23, 24, "BMP"},
        {"bmp/bits32-rgb.bmp", 37, 23, 32, "BMP"},
        {"bmp/bits32-alpha-v3.bmp", 37, 23, 32, "BMP"},
        {"bmp/bits32-alpha-v4.bmp", 37, 23, 32, "BMP"},
        {"bmp/bits32-alpha-v5.bmp", 37, 23, 32, "BMP"},
        {"bmp/os2-1x-4.bmp", 37, 23, 4, "BMP"},
        {"bmp/os2-1x-24.bmp", 37, 23, 24, "BMP"},
        {"bmp/os2-2x-4.bmp", 37, 23, 4, "BMP"},
        {"bmp/os2-2x-16-24.bmp", 37, 23, 24, "BMP"},
        {"bmp/topdown-24.bmp", 37, 23, 24, "BMP"},
        {"rle-bmp/rle4.bmp", 37, 23, 4, "BMP"},
        {"rle-bmp/rle8.bmp", 37, 23, 8, "BMP"},
        {"rle-bmp/boot.rle", 37, 23, 8, "BMP"},
        {"dib-with-header/c256.dib", 16, 16, 8, "BMP"},
        {"ico/multi.ico", 48, 48, 8, "ICO"},     // the deeper of the two largest; directory depth 0
        {"ico/png256.ico", 256, 256, 32, "ICO"}, // PNG entry, sides written as 0
        {"ico/auto.ico", 32, 32, 32, "ICO"},
        {"cur/pointer.cur", 32, 32, 1, "CUR"},   // the hotspot fields are not planes and depth
        {"cur/deep.cur", 32, 32, 24, "CUR"},
        {"cur/narrow.cur", 1, 4, 1, "CUR"},      // its directory counts only its rows
        {"gif/bits1.gif", 37, 23, 1, "GIF"},
        {"gif/bits4.gif", 32, 12, 4, "GIF"},
        {"gif/bits8.gif", 16, 16, 8, "GIF"},
        {"gif/local-table-4.gif", 32, 12, 4, "GIF"},
        {"gif/animated.gif", 40, 30, 1, "GIF"},  // the logical screen, not the 10 x 8 first frame
        {"png/palette1.png", 37, 23, 1, "PNG"},
        {"png/palette2.png", 37, 23, 2, "PNG"},
        {"png/palette4.png", 32, 12, 4, "PNG"},
        {"png/palette8.png", 16, 16, 8, "PNG"},
        {"png/grey8.png", 37, 23, 8, "PNG"},
        {"png/grey16.png", 37, 23, 16, "PNG"},
        {"png/grey-alpha8.png", 37, 23, 16, "PNG"},
        {"png/grey-alpha16.png", 37, 23, 32, "PNG"},
        {"png/rgb24.png", 37, 23, 24, "PNG"},
        {"png/rgb24-interlaced.png", 37, 23, 24, "PNG"},
        {"png/rgb48.png", 37, 23, 48, "PNG"},
        {"png/rgba32.png", 37, 23, 32, "PNG"},
        {"png/rgba64.png", 37, 23, 64, "PNG"},
    };
    clearDecodeCache();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString error;
        const ImageInfo info = measureFile(fixturePath(c.file), &error);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(info.format, QByteArray(c.format)) << error.toStdString();

        const Decoded d = decodeFile(fixturePath(c.file), {}, &error);
        ASSERT_FALSE(d.image.isNull()) << error.toStdString();
        EXPECT_EQ(d.image.size(), QSize(c.width, c.height));
        EXPECT_TRUE(allowedFormat(d.image.format())) << d.image.format();
        EXPECT_EQ(d.info.width, c.width);
        EXPECT_EQ(d.info.height, c.height);
        EXPECT_EQ(d.info.bitsPerPixel, c.bits);
    }
}

// The variants where a reader most easily goes wrong: run lengths, OS/2 palettes, row order,
// rewritten headers and widened 5- and 6-bit channels. The picture: red | blue over lime | white,
// with a black/yellow alternating row 11 between them.
TEST(QtCodecs, TrickyBitmapsShowTheRightPixels)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), lime = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0), yellow = qRgb(255, 255, 0);
    struct Case { const char* file; int alpha; };
    const Case cases[] = {
        {"rle-bmp/rle4.bmp", 255}, {"rle-bmp/rle8.bmp", 255}, {"rle-bmp/boot.rle", 255},
        {"bmp/os2-1x-4.bmp", 255}, {"bmp/os2-1x-24.bmp", 255}, {"bmp/os2-2x-4.bmp", 255},
        {"bmp/os2-2x-16-24.bmp", 255},
        {"bmp/topdown-24.bmp", 255}, {"bmp/bits4.bmp", 255}, {"bmp/bits32-rgb.bmp", 255},
        {"bmp/bits16-555-rgb.bmp", 255}, {"bmp/bits16-555-v5.bmp", 255}, {"bmp/bits16-565-v5.bmp", 255},
        {"bmp/bits16-565-bitfields.bmp", 255}, {"bmp/bits16-565-v2.bmp", 255},
        {"bmp/bits32-alpha-v3.bmp", 128}, {"bmp/bits32-alpha-v4.bmp", 128}, {"bmp/bits32-alpha-v5.bmp", 128},
        {"png/rgb48.png", 255}, {"png/rgba64.png", 128}, {"gif/bits1.gif", -1},
    };
    struct Spot { int x, y; QRgb colour; };
    const Spot spots[] = {{2, 2, red}, {30, 2, blue}, {10, 20, lime}, {30, 20, white}, {0, 11, black}, {1, 11, yellow},
                          {36, 11, black}, {36, 0, blue}, {7, 22, lime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decoded d = decodeFile(fixturePath(c.file));
        ASSERT_FALSE(d.image.isNull());
        for (const Spot& s : spots) {
            QRgb want = s.colour;
            if (c.alpha < 0) // the two-colour picture: black where red or white was, white elsewhere
                want = (s.colour == red || s.colour == white || s.colour == black) ? black : qRgb(255, 255, 255);
            else
                want = qRgba(qRed(want), qGreen(want), qBlue(want), c.alpha);
            const QRgb got = d.image.pixel(s.x, s.y);
            EXPECT_TRUE(near(got, want, 1)) << s.x << "," << s.y << ": got " << hex(got) << " want " << hex(want);
        }
    }
    // The RLE4 file's left edge below row 11 is written in absolute runs.
    const Decoded rle4 = decodeFile(fixturePath("rle-bmp/rle4.bmp"));
    const QRgb edge[4] = {qRgb(255, 0, 255), qRgb(0, 255, 255), yellow, blue};
    for (int y = 12; y < 23; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rle4.image.pixel(x, y), edge[(x + y) % 4]) << x << "," << y;
}

// An icon or cursor shows the entry it reports; a GIF its first frame.
TEST(QtCodecs, IconsShowTheChosenEntryAndGifsTheFirstFrame)
{
    struct Case { const char* file; int x, y; QRgb colour; bool is; };
    const Case cases[] = {
        {"ico/multi.ico", 24, 24, qRgb(0, 0, 255), true},
        {"ico/png256.ico", 128, 128, qRgba(0, 255, 0, 128), true},
        {"cur/pointer.cur", 16, 16, qRgb(255, 255, 255), true},
        {"cur/deep.cur", 16, 16, qRgb(0, 255, 255), true},
        {"gif/animated.gif", 7, 8, qRgb(255, 0, 0), true},    // inside the first frame (red)
        {"gif/animated.gif", 25, 20, qRgb(0, 0, 255), false}, // the second frame (blue) is not drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Decoded d = decodeFile(fixturePath(c.file));
        ASSERT_FALSE(d.image.isNull());
        const QRgb got = d.image.pixel(c.x, c.y);
        EXPECT_EQ(near(got, c.colour, 1), c.is) << "got " << hex(got) << (c.is ? " want " : " must not be ")
                                                << hex(c.colour);
    }
}

// A bitmap entry is read as its own header says, whatever byte count the directory gives it;
// what decides is whether the rows the header describes are in the file.
TEST(QtCodecs, IconEntryIsBoundedByItsRowsNotItsByteCount)
{
    const QByteArray narrow = readFixture("cur/narrow.cur");
    ASSERT_EQ(narrow.size(), 102);
    // A 2 x 2 cursor of 32 bits without mask rows (they are not read at that depth), its
    // directory counting 16 bytes.
    auto bytes = [](std::initializer_list<int> list) {
        QByteArray b;
        for (int v : list)
            b.append(char(v));
        return b;
    };
    QByteArray deep = bytes({0, 0, 2, 0, 1, 0, 2, 2, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 22, 0, 0, 0})
                      + bytes({40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0}) + QByteArray(24, 0);
    for (int i = 0; i < 4; ++i)
        deep += bytes({0, 0, 255, 255}); // red, opaque
    struct Case { const char* what; QByteArray data; bool reads; int w, h; std::vector<QRgb> column; };
    const Case cases[] = {
        {"1 x 4, one bit", narrow, true, 1, 4, {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)}},
        {"1 x 4 without its last mask row", narrow.left(narrow.size() - 4), false, 0, 0, {}},
        {"1 x 4 without its mask", narrow.left(narrow.size() - 16), false, 0, 0, {}},
        {"2 x 2, 32 bits, no mask rows", deep, true, 2, 2, {qRgb(255, 0, 0), qRgb(255, 0, 0)}},
        {"2 x 2, 32 bits, a row short", deep.left(deep.size() - 8), false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileBytes f = bytesOf(c.data);
        ASSERT_EQ(chooseCodec(f), &kCurCodec);
        ImageInfo info;
        EXPECT_EQ(kCurCodec.measure(f, info), c.reads);
        Decoded out;
        ASSERT_EQ(kCurCodec.decode(f, DecodeRequest{}, out), c.reads);
        if (!c.reads)
            continue;
        EXPECT_EQ(QSize(info.width, info.height), QSize(c.w, c.h));
        ASSERT_EQ(out.image.size(), QSize(c.w, c.h));
        for (int y = 0; y < c.h; ++y)
            EXPECT_TRUE(near(out.image.pixel(0, y), c.column[std::size_t(y)], 0)) << y << ": " << hex(out.image.pixel(0, y));
    }
}

// A first frame larger than its data could ever fill is refused before Qt paints its canvas; a
// small frame on a large screen is a valid file and still decodes at the screen's size.
TEST(QtCodecs, GifFrameLargerThanItsDataIsRefused)
{
    auto gif = [](int screenW, int screenH, int frameW, int frameH, const QByteArray& lzw) {
        QByteArray b("GIF89a");
        auto put16 = [&](int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
        put16(screenW);
        put16(screenH);
        b.append("\x80\x00\x00", 3);                  // two-colour global table
        b.append("\x00\x00\x00\xFF\xFF\xFF", 6);
        b.append(',');
        put16(0);
        put16(0);
        put16(frameW);
        put16(frameH);
        b.append('\0').append('\x02');                // no local table; LZW minimum code size 2
        b.append(char(lzw.size())).append(lzw).append('\0').append(';');
        return b;
    };
    const QByteArray data = QByteArray("\x4C\x01", 2); // clear, one pixel, end
    struct Case { const char* what; QByteArray bytes; bool decodes; int w, h; };
    const Case cases[] = {
        {"frame of 2000 x 2000 with two data bytes", gif(2000, 2000, 2000, 2000, data), false, 0, 0},
        {"4 x 4 frame on a 2000 x 2000 screen", gif(2000, 2000, 4, 4, data), true, 2000, 2000},
        {"64 x 64 frame with two data bytes (within the bound)", gif(64, 64, 64, 64, data), true, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded out;
        EXPECT_EQ(kGifCodec.decode(bytesOf(c.bytes, QStringLiteral("gif")), DecodeRequest{}, out), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(out.image.size(), QSize(c.w, c.h));
        }
    }
}

// A logical screen with a side of 0 gives the first frame's size (what measuring reports); the
// frame then fills the picture wherever its descriptor places it. (Qt's reader would paint it on
// a canvas as wide or as high as the frame's far edge, of any size: a 52-byte file once cost
// 440 MB and seconds before the picture was refused for its size.)
TEST(QtCodecs, GifScreenWithAZeroSideShowsTheFirstFrame)
{
    // A white frame, every pixel its own LZW code after a clear code (three bits each).
    auto gif = [](int screenW, int screenH, int left, int top, int frameW, int frameH) {
        QByteArray b("GIF89a");
        auto put16 = [&](int v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
        put16(screenW);
        put16(screenH);
        b.append("\x80\x00\x00", 3);                  // two-colour global table: black, white
        b.append("\x00\x00\x00\xFF\xFF\xFF", 6);
        b.append(',');
        put16(left);
        put16(top);
        put16(frameW);
        put16(frameH);
        b.append('\0').append('\x02');
        QByteArray lzw;
        uint32_t bits = 0;
        int count = 0;
        auto code = [&](uint32_t c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                lzw.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < frameW * frameH; ++i) {
            code(4);  // clear
            code(1);  // white
        }
        code(5);      // end
        if (count > 0)
            lzw.append(char(bits & 0xFF));
        for (qsizetype at = 0; at < lzw.size(); at += 255) {
            const QByteArray block = lzw.mid(at, 255);
            b.append(char(block.size())).append(block);
        }
        return b.append('\0').append(';');
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"screen 40 x 0, frame at 5, 7", gif(40, 0, 5, 7, 3, 2)},
        {"screen 0 x 30, frame at the corner", gif(0, 30, 0, 0, 3, 2)},
        {"screen 0 x 0, frame at 4, 4", gif(0, 0, 4, 4, 3, 2)},
        {"screen 0 x 0, frame at the corner", gif(0, 0, 0, 0, 3, 2)},
        {"screen 60000 x 0, frame at row 60000", gif(60000, 0, 0, 60000, 3, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileBytes f = bytesOf(c.bytes, QStringLiteral("gif"));
        ImageInfo info;
        ASSERT_TRUE(kGifCodec.measure(f, info));
        EXPECT_EQ(QSize(info.width, info.height), QSize(3, 2));
        Decoded out;
        ASSERT_TRUE(kGifCodec.decode(f, DecodeRequest{}, out));
        ASSERT_EQ(out.image.size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(out.image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
}

TEST(QtCodecs, SniffByContent)
{
    // A Windows RLE bitmap keeps its own type whatever its name; the Utah RLE magic is not ours.
    EXPECT_EQ(measureFile(fixturePath("rle-bmp/boot.rle")).format, QByteArray("BMP"));
    const QByteArray utah("\x52\xCC\x00\x00\x00\x00\x10\x00\x10\x00\x00\x03\x08\x00\x08\x00", 16);
    for (const Codec* codec : {&kBmpCodec, &kIcoCodec, &kCurCodec, &kGifCodec, &kPngCodec})
        EXPECT_EQ(codec->sniff(bytesOf(utah)), NotMine) << codec->name;

    // "BM" alone is not enough: the info header's size must be one of the known ones.
    QByteArray bmp = readFixture("bmp/bits24.bmp");
    ASSERT_FALSE(bmp.isEmpty());
    EXPECT_EQ(kBmpCodec.sniff(bytesOf(bmp)), Signature);
    for (uint8_t size : {0, 20, 41, 100, 200}) {
        QByteArray odd = bmp;
        odd[14] = char(size);
        EXPECT_EQ(kBmpCodec.sniff(bytesOf(odd)), NotMine) << int(size);
    }
    QByteArray lowOffset = bmp;
    lowOffset[10] = 20; // pixels inside the headers
    EXPECT_EQ(kBmpCodec.sniff(bytesOf(lowOffset)), NotMine);

    // Icons and cursors differ by the type field only.
    const QByteArray ico = readFixture("ico/multi.ico"), cur = readFixture("cur/pointer.cur");
    EXPECT_EQ(kIcoCodec.sniff(bytesOf(ico)), Signature);
    EXPECT_EQ(kCurCodec.sniff(bytesOf(ico)), NotMine);
    EXPECT_EQ(kCurCodec.sniff(bytesOf(cur)), Signature);
    EXPECT_EQ(kIcoCodec.sniff(bytesOf(cur)), NotMine);
    QByteArray noEntries = ico;
    noEntries[4] = 0;
    EXPECT_EQ(kIcoCodec.sniff(bytesOf(noEntries)), NotMine);
}

// Headers that lie: each fails cleanly in measure (or, for a size past the cap, in decode).
TEST(QtCodecs, HostileHeadersFailCleanly)
{
    auto put16 = [](QByteArray& b, int at, int v) { b[at] = char(v); b[at + 1] = char(v >> 8); };
    auto put32 = [](QByteArray& b, int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    auto putBe32 = [](QByteArray& b, int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (24 - 8 * i));
    };
    const QByteArray bmp24 = readFixture("bmp/bits24.bmp"), rle8 = readFixture("rle-bmp/rle8.bmp");
    const QByteArray os2 = readFixture("bmp/os2-2x-4.bmp"), png = readFixture("png/rgb24.png");
    const QByteArray gif = readFixture("gif/bits4.gif"), ico = readFixture("ico/multi.ico");

    struct Case { std::string what; QByteArray data; bool measures; };
    std::vector<Case> cases;
    auto add = [&](std::string what, QByteArray data, bool measures = false) {
        cases.push_back({std::move(what), std::move(data), measures});
    };
    { QByteArray b = bmp24; put16(b, 28, 3); add("BMP 3 bits", b); }
    { QByteArray b = bmp24; put16(b, 26, 0); add("BMP 0 planes", b); }
    { QByteArray b = bmp24; put32(b, 18, 0); add("BMP width 0", b); }
    { QByteArray b = bmp24; put32(b, 18, uint32_t(-5)); add("BMP negative width", b); }
    { QByteArray b = bmp24; put32(b, 22, 0x80000000u); add("BMP height INT_MIN", b); }
    { QByteArray b = bmp24; put32(b, 30, 4); add("BMP embedded JPEG", b); }
    { QByteArray b = bmp24; put32(b, 18, 40000); put32(b, 22, 40000); add("BMP 40000 x 40000", b, true); }
    { QByteArray b = rle8; put16(b, 28, 4); add("RLE8 with 4 bits", b); }
    { QByteArray b = rle8; put32(b, 22, uint32_t(-23)); add("RLE top-down", b); }
    { QByteArray b = os2; put32(b, 30, 3); add("OS/2 2.x Huffman", b); }
    { QByteArray b = png; putBe32(b, 8, 12); add("PNG IHDR length", b); }
    { QByteArray b = png; b[25] = 3; b[24] = 16; add("PNG palette 16 bits", b); }
    { QByteArray b = png; b[25] = 5; add("PNG colour type 5", b); }
    { QByteArray b = png; putBe32(b, 16, 0); add("PNG width 0", b); }
    { QByteArray b = png; putBe32(b, 16, 0x80000000u); add("PNG width 2^31", b); }
    { QByteArray b = png; putBe32(b, 16, 100000); putBe32(b, 20, 100000); add("PNG 100000 x 100000", b, true); }
    { QByteArray b = gif.left(13); b[10] = 0; b.append('\x3B'); add("GIF without an image", b); }
    { QByteArray b = gif; put16(b, 6, 0); put16(b, 8, 0); b[10] = char(b[10] | 0x07); add("GIF table past the end", b.left(40)); }
    { QByteArray b = ico; put32(b, 6 + 12, uint32_t(ico.size() + 10));
      put32(b, 6 + 16 + 12, uint32_t(ico.size() + 10)); put32(b, 6 + 32 + 12, uint32_t(ico.size() - 4));
      put32(b, 6 + 48 + 12, 0x7FFFFFF0u); add("ICO entries outside the file", b); }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileBytes f = bytesOf(c.data);
        const Codec* codec = chooseCodec(f);
        ImageInfo info;
        const bool measured = codec && codec->measure(f, info);
        EXPECT_EQ(measured, c.measures);
        Decoded out;
        EXPECT_FALSE(codec && codec->decode(f, DecodeRequest{}, out));
    }
}

// Cut files and flipped bytes: any result is fine as long as it is clean.
TEST(QtCodecs, DamagedFilesNeverCrash)
{
    const char* files[] = {
        "bmp/bits1.bmp", "bmp/bits4.bmp", "bmp/bits16-565-v2.bmp", "bmp/bits32-alpha-v3.bmp", "bmp/os2-1x-4.bmp",
        "bmp/os2-2x-4.bmp", "bmp/topdown-24.bmp", "rle-bmp/rle4.bmp", "rle-bmp/rle8.bmp", "ico/multi.ico",
        "ico/png256.ico", "cur/pointer.cur", "gif/animated.gif", "gif/local-table-4.gif", "png/palette4.png",
        "png/rgba64.png",
    };
    std::mt19937 random(20240601);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* file : files) {
        const QByteArray original = readFixture(file);
        ASSERT_FALSE(original.isEmpty()) << file;
        // Truncations, through the real file path (mapping, sniffing, the decode cache).
        for (qsizetype cut : {qsizetype(1), qsizetype(6), qsizetype(13), qsizetype(20), qsizetype(40),
                              original.size() / 2, original.size() - 1}) {
            const QString path = dir.filePath(QStringLiteral("cut%1-%2").arg(cut).arg(QString::fromLatin1(file).section('/', 1)));
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(original.left(cut));
            out.close();
            measureFile(path);
            const Decoded d = decodeFile(path);
            if (!d.image.isNull()) {
                EXPECT_TRUE(d.info.isValid()) << file << " cut at " << cut;
            }
        }
        // Every header byte set to a few extreme values.
        for (int at = 0; at < std::min<int>(80, int(original.size())); ++at) {
            for (uint8_t v : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                QByteArray b = original;
                b[at] = char(v);
                expectCleanResult(b, std::string(file) + " byte " + std::to_string(at) + "=" + std::to_string(v));
            }
        }
        // Random flips anywhere, including run lengths and escapes in the pixel data.
        for (int round = 0; round < 60; ++round) {
            QByteArray b = original;
            for (int k = 0; k < 4; ++k)
                b[qsizetype(random() % uint32_t(b.size()))] = char(random());
            expectCleanResult(b, std::string(file) + " round " + std::to_string(round));
        }
    }
}
