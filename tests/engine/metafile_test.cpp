// EMF and GEM metafile rendering: each record family on a small fixture of ours
// (scripts/fixtures/metafile.py), the size rules, and damaged files.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

using namespace vv;

namespace {

// Opaque reference colours. matches compares only their red, green and blue, so the alpha byte
// never affects a check.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kMagenta = 0xFFFF00FF;
// Zero is tested first in matches, so a case can never ask for fully transparent black by its
// value.
constexpr QRgb kInk = 0;   // any colour but white (thin anti-aliased lines)

// One expected sample: the pixel at x, y must match colour within the tolerance of matches.
struct Pixel {
    int x, y;
    QRgb colour;
};

// One fixture file, the size that both measuring and decoding must report, and the samples its
// picture must pass.
struct Case {
    const char* file;
    int width, height;
    std::vector<Pixel> pixels;
};

// True when actual is within 40 of expected in each of red, green and blue. For kInk it only asks
// for a pixel darker than near-white.
bool matches(QRgb actual, QRgb expected)
{
    // The channel sum must stay below 705. Grey 200,200,200 sums to 600 and counts as ink;
    // 240,240,240 sums to 720 and does not.
    if (expected == kInk)
        return qRed(actual) + qGreen(actual) + qBlue(actual) < 3 * 255 - 60;
    // Example: expected red 255,0,0 accepts 220,30,30 but rejects 200,0,0, whose red is 55 away.
    return std::abs(qRed(actual) - qRed(expected)) <= 40 && std::abs(qGreen(actual) - qGreen(expected)) <= 40 &&
           std::abs(qBlue(actual) - qBlue(expected)) <= 40;
}

// Drops the alpha byte and pads to six hex digits, so kBlue prints as 0000ff in failure messages.
QString hex(QRgb c) { return QString::number(c & 0xFFFFFF, 16).rightJustified(6, '0'); }

// Checks one fixture twice. measureFile must give the stated size at 24 bits per pixel. decodeFile
// must then give an image of that size with the same info, and every listed sample must match.
void checkCase(const Case& c)
{
    SCOPED_TRACE(c.file);
    // Cleared first so the decode below comes from this file rather than from an earlier case's
    // stored result.
    clearDecodeCache();
    QString error;
    const ImageInfo measured = measureFile(fixturePath(c.file), &error);
    EXPECT_EQ(measured.width, c.width) << error.toStdString();
    EXPECT_EQ(measured.height, c.height);
    EXPECT_EQ(measured.bitsPerPixel, 24);
    const Decoded d = decodeFile(fixturePath(c.file), {}, &error);
    // ASSERT ends this case here, because reading samples from a null image would give nothing
    // meaningful.
    ASSERT_FALSE(d.image.isNull()) << error.toStdString();
    EXPECT_EQ(d.image.size(), QSize(c.width, c.height));
    EXPECT_EQ(d.info.width, c.width);
    EXPECT_EQ(d.info.height, c.height);
    EXPECT_EQ(d.info.bitsPerPixel, 24);
    // Reports every mismatching sample rather than stopping at the first. It prints ink for kInk,
    // since the value 0 would print as black.
    for (const Pixel& p : c.pixels) {
        const QRgb actual = d.image.pixel(p.x, p.y);
        EXPECT_TRUE(matches(actual, p.colour))
            << "at " << p.x << "," << p.y << ": " << hex(actual).toStdString() << " expected "
            << (p.colour == kInk ? std::string("ink") : hex(p.colour).toStdString());
    }
}

// Returns an empty array when the file cannot be opened; callers assert non-emptiness where the
// bytes matter.
QByteArray readFixture(const QString& relative)
{
    QFile f(fixturePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The FileBytes points into data without copying, so data must outlive the result and stay
// unmodified while it is used.
FileBytes bytesOf(const QByteArray& data, const char* suffix)
{
    FileBytes f;
    f.data = reinterpret_cast<const uint8_t*>(data.constData());
    f.size = std::size_t(data.size());
    f.suffix = QString::fromLatin1(suffix);
    return f;
}

// Decodes bytes in memory through the codec the content chooses. A result, when there is one,
// must be consistent.
bool decodeBytes(const QByteArray& data, const char* suffix, QSize cover, Decoded& out)
{
    // The codec is chosen from the bytes and suffix together. When no codec is chosen the result
    // is false and out is left untouched.
    const FileBytes f = bytesOf(data, suffix);
    const Codec* codec = chooseCodec(f);
    if (!codec)
        return false;
    ImageInfo info;
    // Measuring runs first on the same bytes. Its result is used only to require that every
    // successful decode was also measurable.
    const bool measured = codec->measure(f, info);
    DecodeRequest request;
    request.cover = cover;
    // On success the checks below apply to every caller, including the fuzz tests that ignore the
    // return value, so an inconsistent picture fails there too.
    const bool ok = codec->decode(f, request, out);
    if (ok) {
        EXPECT_FALSE(out.image.isNull());
        EXPECT_TRUE(out.info.isValid());
        // A decoded size outside sizeAllowed fails the test even though decode reported success.
        EXPECT_TRUE(sizeAllowed(out.image.width(), out.image.height()));
        EXPECT_TRUE(measured) << "decoded but not measured";
    }
    return ok;
}

// Counts the pixels of area that match colour. QRect's bottom and right are inclusive, so QRect(0,
// 75, 200, 1) visits exactly 200 pixels.
int countPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += matches(image.pixel(x, y), colour) ? 1 : 0;
    return n;
}

// Decodes a fixture by path with an optional cover size and returns only the image, which is null
// on failure.
QImage decoded(const char* file, QSize cover = {})
{
    clearDecodeCache();
    DecodeRequest request;
    request.cover = cover;
    return decodeFile(fixturePath(file), request).image;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EMF: 200 x 150 pictures where one logical unit is one pixel.

TEST(EmfCodec, RecordFamiliesRender)
{
    // Each picture is 200 x 150 with one logical unit per pixel, so sample coordinates are the
    // drawing's own coordinates.
    const std::vector<Case> cases = {
        {"emf/rectangle.emf", 200, 150, {{100, 75, kRed}, {20, 20, kWhite}, {170, 75, kWhite}}},
        {"emf/polyline16.emf", 200, 150, {{100, 75, kBlue}, {100, 60, kWhite}}},
        {"emf/polyline32.emf", 200, 150, {{100, 75, kGreen}, {50, 75, kWhite}}},
        {"emf/polygon32.emf", 200, 150, {{100, 50, kMagenta}, {20, 140, kWhite}}},
        {"emf/polygon16.emf", 200, 150, {{100, 50, kMagenta}, {190, 140, kWhite}}},
        // Even-odd filling leaves a pentagram's middle empty; SETPOLYFILLMODE(WINDING) fills it.
        {"emf/polyfillmode.emf", 200, 150, {{50, 80, kWhite}, {50, 40, kRed}, {150, 80, kRed}}},
        {"emf/polypolygon16.emf", 200, 150, {{50, 50, kRed}, {150, 50, kRed}, {100, 50, kWhite}}},
        {"emf/polypolyline32.emf", 200, 150, {{50, 75, kBlue}, {150, 75, kBlue}, {100, 75, kWhite}}},
        {"emf/polybezier16.emf", 200, 150, {{100, 75, kRed}, {100, 60, kWhite}}},
        {"emf/lineto.emf", 200, 150, {{100, 30, kBlue}, {180, 75, kBlue}, {100, 120, kBlue}, {100, 75, kWhite}}},
        {"emf/ellipse.emf", 200, 150, {{100, 75, kGreen}, {42, 32, kWhite}}},
        {"emf/roundrect.emf", 200, 150, {{100, 75, kRed}, {100, 32, kRed}, {42, 32, kWhite}}},
        // Pie from 0 to 90 degrees counter-clockwise: the upper-right quarter only.
        {"emf/pie.emf", 200, 150, {{120, 55, kRed}, {80, 95, kWhite}, {80, 55, kWhite}, {120, 95, kWhite}}},
        {"emf/chord.emf", 200, 150, {{100, 50, kRed}, {100, 100, kWhite}}},
        {"emf/arc.emf", 200, 150, {{100, 25, kBlue}, {100, 125, kWhite}}},
        {"emf/arc_clockwise.emf", 200, 150, {{100, 125, kBlue}, {100, 25, kWhite}}},
        {"emf/arcto.emf", 200, 150, {{80, 107, kBlue}, {100, 25, kBlue}, {100, 125, kWhite}}},
        {"emf/path_fill.emf", 200, 150, {{100, 75, kRed}, {30, 30, kWhite}}},
        {"emf/path_stroke.emf", 200, 150, {{100, 40, kBlue}, {100, 75, kWhite}}},
        {"emf/path_strokefill.emf", 200, 150, {{100, 40, kBlue}, {100, 75, kRed}}},
        {"emf/clip_path.emf", 200, 150, {{100, 75, kRed}, {10, 10, kWhite}, {55, 30, kWhite}}},
        {"emf/clip_far.emf", 200, 150, {{20, 75, kRed}, {180, 75, kWhite}}},
        {"emf/clip_rect.emf", 200, 150, {{60, 60, kRed}, {100, 75, kWhite}, {20, 20, kWhite}}},
        {"emf/clip_region.emf", 200, 150,
         {{50, 50, kRed}, {150, 40, kRed}, {110, 50, kWhite}, {150, 100, kWhite}, {188, 138, kBlue}}},
        {"emf/mapping.emf", 200, 150,
         {{100, 75, kRed}, {30, 20, kWhite}, {110, 7, kGreen}, {10, 7, kBlue}, {190, 142, kBlack}}},
        {"emf/himetric.emf", 200, 150, {{100, 75, kRed}, {40, 30, kWhite}, {160, 120, kWhite}}},
        {"emf/world.emf", 200, 150, {{135, 35, kRed}, {35, 35, kWhite}, {70, 120, kBlue}, {90, 120, kWhite}}},
        {"emf/stock.emf", 200, 150, {{50, 50, kBlack}, {150, 50, qRgb(128, 128, 128)}, {50, 120, kRed}}},
        {"emf/bitblt.emf", 200, 150, {{25, 30, kRed}, {35, 30, kGreen}, {125, 115, kBlue}, {60, 60, kWhite}}},
        {"emf/stretchblt.emf", 200, 150, {{70, 75, kRed}, {130, 75, kGreen}, {40, 75, kWhite}}},
        // Unknown records and a comment are skipped; SETPIXELV sets one pixel.
        {"emf/unknown.emf", 200, 150, {{100, 75, kRed}, {5, 5, kBlue}, {20, 20, kWhite}}},
        // A flat-capped geometric pen ends where the line ends.
        {"emf/extcreatepen.emf", 200, 150, {{100, 80, kRed}, {100, 90, kWhite}, {185, 75, kWhite}}},
        // Hostile counts, sizes and indices are skipped; the rectangle after them is drawn.
        {"emf/hostile.emf", 200, 150, {{100, 75, kRed}, {20, 20, kWhite}}},
    };
    for (const Case& c : cases)
        checkCase(c);
}

TEST(EmfCodec, StretchDibitsReadsEveryDepth)
{
    // The centres of the four quadrants of a 200 x 150 picture: x 50 or 150, y 37 or 112.
    const std::vector<Pixel> quadrants = {{50, 37, kRed}, {150, 37, kGreen}, {50, 112, kBlue}, {150, 112, kYellow}};
    for (const char* file : {"emf/stretchdibits4.emf", "emf/stretchdibits8.emf", "emf/stretchdibits16.emf",
                             "emf/stretchdibits24.emf", "emf/stretchdibits32.emf", "emf/stretchdibits24_topdown.emf"})
        checkCase({file, 200, 150, quadrants});
    // The one-bit picture holds only two colours, so red and blue sit on the diagonals instead of
    // four quadrant colours.
    checkCase({"emf/stretchdibits1.emf", 200, 150, {{50, 37, kRed}, {150, 37, kBlue}, {50, 112, kBlue}, {150, 112, kRed}}});
}

TEST(EmfCodec, HatchedBrushIsTransparentOrOpaqueByBackgroundMode)
{
    const QImage image = decoded("emf/hatch.emf");
    ASSERT_FALSE(image.isNull());
    // Two 75 x 100 boxes of 7500 pixels each. The thresholds only need some hatch lines and a
    // large background share, not exact counts.
    const QRect transparent(15, 25, 75, 100), opaque(110, 25, 75, 100);
    EXPECT_GT(countPixels(image, transparent, kBlue), 100);
    EXPECT_GT(countPixels(image, transparent, kWhite), 1000);
    EXPECT_GT(countPixels(image, opaque, kBlue), 100);
    EXPECT_GT(countPixels(image, opaque, kYellow), 1000);
    // In opaque mode the gaps between hatch lines take the background colour, so no white may
    // remain.
    EXPECT_EQ(countPixels(image, opaque, kWhite), 0);
}

TEST(EmfCodec, DashedPenLeavesGaps)
{
    const QImage image = decoded("emf/pen_dash.emf");
    ASSERT_FALSE(image.isNull());
    // One row across the whole width at the line's height; a dashed line needs both ink and white
    // along it.
    const QRect line(0, 75, 200, 1);
    EXPECT_GT(countPixels(image, line, kInk), 40);
    EXPECT_GT(countPixels(image, line, kWhite), 40);
}

TEST(EmfCodec, TextDrawsGlyphsAndOpaqueRectangle)
{
    const QImage image = decoded("emf/text.emf");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(matches(image.pixel(100, 120), kYellow));   // ETO_OPAQUE rectangle in the background colour
    // Black pixels inside a 180 x 60 box show that glyphs were drawn, without depending on the
    // exact font.
    EXPECT_GT(countPixels(image, QRect(15, 35, 180, 60), kBlack), 150);
    EXPECT_EQ(countPixels(image, QRect(0, 0, 200, 30), kInk), 0);   // top-aligned: nothing above the reference

    // Character advances from the record place the second glyph 150 pixels after the first.
    const QImage spaced = decoded("emf/text_dx.emf");
    ASSERT_FALSE(spaced.isNull());
    // The boxes at x 5 and x 155 are 150 pixels apart, matching the advance, and the box between
    // them must hold no ink.
    EXPECT_GT(countPixels(spaced, QRect(5, 50, 40, 45), kBlue), 30);
    EXPECT_GT(countPixels(spaced, QRect(155, 50, 40, 45), kBlue), 30);
    EXPECT_EQ(countPixels(spaced, QRect(60, 40, 80, 60), kInk), 0);
}

TEST(EmfCodec, SniffNeedsHeaderTypeAndSignature)
{
    const QByteArray good = readFixture("emf/rectangle.emf");
    ASSERT_FALSE(good.isEmpty());
    // The untouched fixture is claimed by signature. Each variant below changes one byte or cuts
    // the file to 60 bytes, and none may be claimed.
    EXPECT_EQ(kEmfCodec.sniff(bytesOf(good, "emf")), int(Signature));
    QByteArray noSignature = good;
    noSignature[41] = 'X';
    EXPECT_EQ(kEmfCodec.sniff(bytesOf(noSignature, "emf")), int(NotMine));
    QByteArray otherType = good;
    otherType[0] = 2;
    EXPECT_EQ(kEmfCodec.sniff(bytesOf(otherType, "emf")), int(NotMine));
    EXPECT_EQ(kEmfCodec.sniff(bytesOf(good.left(60), "emf")), int(NotMine));
}

// Frame, bounds and the size cap, on header fields patched in memory.
TEST(EmfCodec, SizeComesFromFrameThenBoundsAndIsCapped)
{
    const QByteArray good = readFixture("emf/rectangle.emf");
    ASSERT_FALSE(good.isEmpty());
    // Copies the good file and writes each value at its offset as a little-endian 32-bit integer,
    // leaving the other header fields as they were.
    auto patched = [&good](std::initializer_list<std::pair<int, int32_t>> fields) {
        QByteArray b = good;
        for (auto [offset, value] : fields)
            qToLittleEndian<int32_t>(value, b.data() + offset);
        return b;
    };
    // Returns the measured size, or an invalid QSize when measure refuses the bytes.
    auto size = [](const QByteArray& b) {
        ImageInfo info;
        return kEmfCodec.measure(bytesOf(b, "emf"), info) ? QSize(info.width, info.height) : QSize();
    };
    // Cap case: 1000000 by 500000 would be 10000 by 5000 pixels at the same rate, so the longer
    // side becomes 4096 and the other 2048, half of it.
    EXPECT_EQ(size(good), QSize(200, 150));
    // Frame of 30 x 10 mm at 10 pixels per millimetre.
    EXPECT_EQ(size(patched({{32, 3000}, {36, 1000}})), QSize(300, 100));
    // A frame of 10 x 5 metres keeps its aspect within 4096 pixels.
    EXPECT_EQ(size(patched({{32, 1000000}, {36, 500000}})), QSize(4096, 2048));
    // Without a reference device the inclusive bounds give the size.
    EXPECT_EQ(size(patched({{72, 0}, {16, 99}, {20, 49}})), QSize(100, 50));
    // Neither an empty frame nor empty bounds: no picture.
    EXPECT_FALSE(size(patched({{32, 0}, {16, -5}})).isValid());
}

TEST(EmfCodec, CoverRequestRendersSmallerAndReportsStoredSize)
{
    // A 50 x 30 cover on a 200 x 150 picture scales by 0.25, the larger of 50/200 and 30/150. The
    // render is 50 by 37.5, which comes out 38 tall.
    const QImage image = decoded("emf/rectangle.emf", QSize(50, 30));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(50, 38));
    // Pixel 25,19 is the scaled centre, where the full-size red sample at 100,75 lands.
    EXPECT_TRUE(matches(image.pixel(25, 19), kRed));
    EXPECT_TRUE(matches(image.pixel(3, 3), kWhite));
    clearDecodeCache();
    DecodeRequest request;
    request.cover = QSize(50, 30);
    // The cover changes only the rendered image; info still reports the stored width of 200.
    EXPECT_EQ(decodeFile(fixturePath("emf/rectangle.emf"), request).info.width, 200);
}

// Twenty thousand full-picture fills over a 4096 x 2048 picture would take minutes: the area
// budget ends playing long before, keeping what was drawn.
TEST(EmfCodec, AreaBudgetEndsPlayingOfEndlessFills)
{
    const QByteArray base = readFixture("emf/big_frame.emf");
    ASSERT_GT(base.size(), 88 + 20 + 24);
    // The file ends in a 20-byte record. The 24 bytes before it are copied as the fill record and
    // checked by their type value.
    const int eofAt = base.size() - 20;
    const QByteArray fill = base.mid(eofAt - 24, 24);   // the RECTANGLE record before EOF
    ASSERT_EQ(qFromLittleEndian<uint32_t>(fill.constData()), 43u);
    QByteArray many = base.left(eofAt);
    for (int i = 0; i < 20000; ++i)
        many += fill;
    // The copied end record goes after the 20000 fills so the file still ends properly.
    many += base.mid(eofAt);
    Decoded d;
    // The decode must still succeed under the budget, keep the full capped size and show red
    // already drawn at the centre.
    ASSERT_TRUE(decodeBytes(many, "emf", {}, d));
    EXPECT_EQ(d.image.size(), QSize(4096, 2048));
    EXPECT_TRUE(matches(d.image.pixel(2048, 1024), kRed));
}

// ---------------------------------------------------------------------------------------------
// GEM: raster coordinates (0,0)-(400,300) render at 1024 x 768 (2.56 pixels per unit).

TEST(GemCodec, PrimitivesAndAttributesRender)
{
    // GEM units scale by 2.56 to 1024 x 768, so unit 200,150 is pixel 512,384.
    const std::vector<Case> cases = {
        {"gem/bar.gem", 1024, 768, {{512, 384, kRed}, {128, 128, kWhite}}},
        {"gem/bigendian.gem", 1024, 768, {{512, 384, kRed}, {128, 128, kWhite}}},
        {"gem/pline.gem", 1024, 768, {{512, 384, kBlue}, {512, 300, kWhite}}},
        {"gem/fillarea.gem", 1024, 768, {{512, 307, kGreen}, {128, 717, kWhite}}},
        {"gem/markers.gem", 1024, 768, {{256, 384, kRed}, {768, 384, kRed}, {512, 384, kWhite}}},
        {"gem/circle.gem", 1024, 768, {{512, 384, kMagenta}, {269, 141, kWhite}}},
        {"gem/ellipse.gem", 1024, 768, {{512, 384, kMagenta}, {870, 384, kMagenta}, {512, 154, kWhite}}},
        // Pie from 0 to 90 degrees, counter-clockwise as seen: the upper-right quarter.
        {"gem/pie.gem", 1024, 768, {{614, 282, kMagenta}, {410, 486, kWhite}, {410, 282, kWhite}}},
        {"gem/arc.gem", 1024, 768, {{512, 128, kBlue}, {512, 640, kWhite}}},
        {"gem/ellarc.gem", 1024, 768, {{512, 640, kBlue}, {512, 128, kWhite}}},
        {"gem/ellpie.gem", 1024, 768, {{384, 282, kMagenta}, {640, 282, kWhite}}},
        {"gem/roundrect.gem", 1024, 768, {{512, 256, kBlue}, {512, 384, kWhite}}},
        {"gem/filled_roundrect.gem", 1024, 768, {{512, 384, kMagenta}, {257, 257, kWhite}}},
        // Hollow interior: only the perimeter, in the fill colour.
        {"gem/perimeter.gem", 1024, 768, {{512, 256, kInk}, {256, 384, kInk}, {512, 384, kWhite}}},
        // Exclusive-or over a black bar turns the overlap white and the rest black.
        {"gem/xor.gem", 1024, 768, {{384, 384, kWhite}, {640, 384, kBlack}, {128, 128, kBlack}, {900, 700, kWhite}}},
        {"gem/setcolour.gem", 1024, 768, {{512, 384, qRgb(255, 127, 0)}}},
        {"gem/clip.gem", 1024, 768, {{512, 384, kRed}, {700, 384, kRed}, {128, 128, kWhite}, {800, 384, kWhite}}},
        // Unknown opcodes and escapes are skipped.
        {"gem/unknown.gem", 1024, 768, {{512, 384, kRed}, {128, 128, kWhite}}},
        // Normalised coordinates on a 2:1 page, y growing upwards: the lower-left quarter.
        {"gem/ndc.gem", 2048, 1024, {{512, 768, kRed}, {512, 256, kWhite}, {1536, 768, kWhite}}},
        // No extent: a 2000 x 1000 bar plus a 2 % margin, its longer side capped at 2048.
        {"gem/noextent.gem", 2048, 1063, {{1024, 531, kRed}, {10, 10, kWhite}}},
        {"gem/hostile.gem", 1024, 768, {{512, 384, kRed}}},
    };
    for (const Case& c : cases)
        checkCase(c);
}

TEST(GemCodec, PatternsAndLineTypesLeaveGaps)
{
    const QImage hatch = decoded("gem/hatch.gem");
    ASSERT_FALSE(hatch.isNull());
    // A 600 x 350 box holds 210000 pixels. The thresholds just require both pattern ink and
    // untouched white inside it.
    const QRect inside(200, 200, 600, 350);
    EXPECT_GT(countPixels(hatch, inside, kInk), 2000);
    EXPECT_GT(countPixels(hatch, inside, kWhite), 20000);

    const QImage dashed = decoded("gem/linetype.gem");
    ASSERT_FALSE(dashed.isNull());
    // Five rows around y 384 catch the dashed line wherever anti-aliasing puts it. The single row
    // at 384 must still show gaps.
    const QRect band(0, 382, 1024, 5);
    EXPECT_GT(countPixels(dashed, band, kInk), 200);
    EXPECT_GT(countPixels(dashed, QRect(0, 384, 1024, 1), kWhite), 200);
}

TEST(GemCodec, TextIsDrawnWithDefaultFont)
{
    const QImage image = decoded("gem/text.gem");
    ASSERT_FALSE(image.isNull());
    // Ink must appear where the text is and none in columns 600 to 1023.
    EXPECT_GT(countPixels(image, QRect(120, 280, 400, 110), kInk), 300);
    EXPECT_EQ(countPixels(image, QRect(600, 0, 424, 768), kInk), 0);
}

TEST(GemCodec, NothingToDrawOrDamagedHeaderFails)
{
    // Each of these files must fail both measuring and decoding. The cache is cleared so each
    // file's own failure is seen.
    for (const char* file : {"gem/empty.gem", "gem/attributes_only.gem", "gem/badheader.gem", "gem/badflag.gem"}) {
        SCOPED_TRACE(file);
        clearDecodeCache();
        EXPECT_FALSE(measureFile(fixturePath(file)).isValid());
        EXPECT_TRUE(decodeFile(fixturePath(file)).image.isNull());
    }
    // Damaged headers are not claimed at all, so the raster reader of .GEM files stays free to.
    for (const char* file : {"gem/badheader.gem", "gem/badflag.gem"})
        EXPECT_EQ(kGemCodec.sniff(bytesOf(readFixture(file), "gem")), int(NotMine)) << file;
    // The undamaged bar fixture is claimed by signature, which shows that the refusals above come
    // from the damage.
    EXPECT_EQ(kGemCodec.sniff(bytesOf(readFixture("gem/bar.gem"), "gem")), int(Signature));
    // A GEM raster header (version word 1, big-endian) is not ours.
    const QByteArray raster = QByteArray::fromHex("0001000800010001005500550010000a");
    EXPECT_EQ(kGemCodec.sniff(bytesOf(raster, "gem")), int(NotMine));
}

TEST(GemCodec, CoverRequestRendersSmaller)
{
    // A 256 x 100 cover on 1024 x 768 scales by 0.25, the larger of 0.25 and about 0.13. That
    // gives 256 x 192, with the bar's centre at 128,96.
    const QImage image = decoded("gem/bar.gem", QSize(256, 100));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(256, 192));
    EXPECT_TRUE(matches(image.pixel(128, 96), kRed));
}

TEST(GemCodec, AreaBudgetEndsPlayingOfEndlessFills)
{
    const QByteArray base = readFixture("gem/bar.gem");
    ASSERT_GT(base.size(), 48 + 2);
    // The bar record (8 words) sits just before the end mark.
    const int endAt = base.size() - 2;
    // These 16 bytes are the eight words of the last drawing record, checked by their first word
    // before being repeated.
    const QByteArray bar = base.mid(endAt - 16, 16);
    ASSERT_EQ(qFromLittleEndian<uint16_t>(bar.constData()), 11);
    QByteArray header = base.left(endAt - 16);
    qToLittleEndian<int16_t>(0, header.data() + 8);   // no extent: the drawing's box, so every bar covers it all
    qToLittleEndian<int16_t>(0, header.data() + 12);
    // Fifty thousand copies of the bar, then the original end mark, so the file stays well formed
    // while its drawing work grows.
    QByteArray many = header;
    for (int i = 0; i < 50000; ++i)
        many += bar;
    many += base.mid(endAt);
    Decoded d;
    // Passing means the budget stopped playing in time and the bars already drawn left red at the
    // centre.
    ASSERT_TRUE(decodeBytes(many, "gem", {}, d));
    EXPECT_TRUE(matches(d.image.pixel(d.image.width() / 2, d.image.height() / 2), kRed));
}

// ---------------------------------------------------------------------------------------------
// Both formats

// Text needs fonts, which must work from worker threads: the engine decodes there.
TEST(Metafiles, RenderTheSameInWorkerThreads)
{
    const QByteArray emf = readFixture("emf/text.emf");
    const QByteArray gem = readFixture("gem/text.gem");
    Decoded emfRef, gemRef;
    ASSERT_TRUE(decodeBytes(emf, "emf", {}, emfRef));
    ASSERT_TRUE(decodeBytes(gem, "gem", {}, gemRef));
    // One slot per thread, written only by that thread, so no locking is needed. The main thread
    // reads them only after every join.
    std::vector<QImage> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            Decoded d;
            // Even threads decode the EMF bytes and odd threads the GEM bytes, calling the codec
            // directly rather than through chooseCodec.
            const FileBytes f = bytesOf(i % 2 ? gem : emf, i % 2 ? "gem" : "emf");
            if ((i % 2 ? kGemCodec : kEmfCodec).decode(f, {}, d))
                results[size_t(i)] = d.image;
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(results[size_t(i)], i % 2 ? gemRef.image : emfRef.image) << i;
}

// Lists every file in the emf and gem fixture folders, sorted by name, each paired with its bytes
// under a kind/name path.
std::vector<std::pair<QString, QByteArray>> allFixtures()
{
    std::vector<std::pair<QString, QByteArray>> out;
    for (const char* kind : {"emf", "gem"}) {
        const QDir dir(fixturePath(kind));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            out.emplace_back(QString::fromLatin1(kind) + "/" + name, readFixture(QString::fromLatin1(kind) + "/" + name));
    }
    return out;
}

// Every cut of every fixture either fails or gives a consistent picture; never a crash.
TEST(Metafiles, TruncatedFilesFailCleanlyOrRender)
{
    const auto fixtures = allFixtures();
    // At least 51 fixtures are required, so an empty or missing folder cannot let the loops below
    // pass with nothing to check.
    ASSERT_GT(fixtures.size(), 50u);
    for (const auto& [name, data] : fixtures) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray suffix = name.section('.', -1).toLatin1();
        // Decodes every prefix from empty up to one byte short of the whole file. The result is
        // ignored; only the checks inside decodeBytes can fail.
        for (int len = 0; len < data.size(); ++len) {
            Decoded d;
            // A 48 x 48 cover keeps each of these many renders small.
            decodeBytes(data.left(len), suffix.constData(), QSize(48, 48), d);
        }
    }
}

TEST(Metafiles, MutatedFilesFailCleanlyOrRender)
{
    // A fixed seed makes every run mutate the same bytes, so a failure repeats.
    std::mt19937 random(20240611);
    const uint8_t interesting[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    for (const auto& [name, data] : allFixtures()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray suffix = name.section('.', -1).toLatin1();
        // Sixty rounds per fixture, each starting from the unmodified bytes and making one to four
        // byte changes.
        for (int round = 0; round < 60; ++round) {
            QByteArray mutated = data;
            const int changes = 1 + int(random() % 4);
            for (int c = 0; c < changes; ++c) {
                const int at = int(random() % uint32_t(mutated.size()));
                // Half of the changes write a boundary value from interesting; the rest write a
                // random byte.
                mutated[at] = char(random() % 2 ? interesting[random() % sizeof interesting] : random() & 0xFF);
            }
            Decoded d;
            // The return value is ignored; decodeBytes' own checks still fail on an inconsistent
            // picture.
            decodeBytes(mutated, suffix.constData(), QSize(96, 96), d);
        }
    }
}
