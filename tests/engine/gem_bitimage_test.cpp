// GEM metafiles that place IMG files (the bit-image escape): the fixtures of
// scripts/fixtures/metafile.py under gem-image/, and metafiles written here into a temporary folder
// for the name rules, the placement and the limits.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vv;
using namespace fixtures;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// The layout every metafile here shares (raster coordinates (0,0)-(400,300), drawn at 1024 x 768,
// 2.56 pixels a unit): a red band on the left, the IMG in (150,100)-(350,200), which is
// (384,256)-(896,512) in pixels, then a blue bar over the IMG's lower-right corner. The IMG is
// 16 x 8, black in its upper-left and lower-right quarters.
struct Probe {
    const char* what;
    int x, y;
    QRgb drawn, empty;   // with the IMG placed, and with its rectangle left empty
};
const Probe kProbes[] = {
    {"red band", 128, 384, kRed, kRed},
    {"upper-left quarter", 512, 320, kBlack, kWhite},
    {"upper-right quarter", 768, 320, kWhite, kWhite},
    {"lower-left quarter", 512, 448, kWhite, kWhite},
    {"lower-right quarter", 700, 420, kBlack, kWhite},
    {"blue bar over the IMG", 860, 480, kBlue, kBlue},
    {"blue bar below the IMG", 921, 640, kBlue, kBlue},
    {"above the IMG", 512, 200, kWhite, kWhite},
};

void expectPicture(const QImage& image, bool drawn)
{
    ASSERT_EQ(image.size(), QSize(1024, 768));
    for (const Probe& p : kProbes) {
        const QRgb want = drawn ? p.drawn : p.empty;
        EXPECT_TRUE(near(image.pixel(p.x, p.y), want, 8))
            << p.what << " at " << p.x << "," << p.y << ": " << hex(image.pixel(p.x, p.y)) << " want " << hex(want);
    }
}

// A little-endian GEM metafile of raster coordinates (0,0)-(400,300) with a 24-word header.
class Gem {
public:
    Gem()
    {
        words_ = {0xFFFF, 24, 101, 2, 0, 0, 400, 300};
        words_.resize(24, 0);
    }
    Gem& record(int op, std::vector<std::pair<int, int>> pts, std::vector<int> ints, int sub = 0)
    {
        words_.insert(words_.end(), {op, int(pts.size()), int(ints.size()), sub});
        for (auto [x, y] : pts)
            words_.insert(words_.end(), {x, y});
        words_.insert(words_.end(), ints.begin(), ints.end());
        return *this;
    }
    Gem& bar(int x0, int y0, int x1, int y1, int colour)
    {
        return record(23, {}, {1}).record(25, {}, {colour}).record(104, {}, {0}).record(11, {{x0, y0}, {x1, y1}}, {}, 1);
    }
    // The escape: the rectangle, the aspect flag, the two scaling modes, the two alignments, the name.
    Gem& bitImage(int x0, int y0, int x1, int y1, const QByteArray& name, std::vector<int> modes = {0, 0, 0, 0, 0})
    {
        for (char c : name)
            modes.push_back(uchar(c));
        return record(5, {{x0, y0}, {x1, y1}}, modes, 23);
    }
    // The fixtures' layout around a bit image of `name`.
    static Gem painted(const QByteArray& name)
    {
        Gem g;
        g.bar(0, 0, 100, 300, 2).bitImage(150, 100, 350, 200, name).bar(320, 170, 400, 300, 4);
        return g;
    }
    QByteArray bytes() const
    {
        QByteArray out;
        for (int w : words_)
            out.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
        return out.append("\xFF\xFF", 2);
    }

private:
    std::vector<int> words_;
};

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QImage decodeAt(const QString& path)
{
    clearDecodeCache();
    QString error;
    const Decoded d = decodeFile(path, {}, &error);
    EXPECT_FALSE(d.image.isNull()) << error.toStdString();
    return d.image;
}

} // namespace

// The committed fixtures: a header of 44 words and a DOS path naming an IMG stored in lower case
// beside it; a name with no file; a name reaching into the folder above, which holds the file.
TEST(GemBitImage, FixturesPlaceTheNamedImgBesideTheMetafileOnly)
{
    struct Case { const char* file; bool drawn; };
    const Case cases[] = {
        {"gem-image/paint.gem", true},
        {"gem-image/missing.gem", false},
        {"gem-image/sub/updir.gem", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ImageInfo measured = measureFile(fixturePath(c.file));
        EXPECT_EQ(QSize(measured.width, measured.height), QSize(1024, 768));
        expectPicture(decodeAt(fixturePath(c.file)), c.drawn);
    }
    // Bytes with no file name nothing beside them: the rest is drawn all the same.
    const QByteArray paint = readFixture("gem-image/paint.gem");
    Decoded fromBytes;
    ASSERT_TRUE(kGemCodec.decode(bytesOf(paint, QStringLiteral("gem")), DecodeRequest{}, fromBytes));
    expectPicture(fromBytes.image, false);
}

// A metafile whose only drawing is the escape still has a size and a picture, with or without
// the file (GEM Paint's metafiles hold nothing else).
TEST(GemBitImage, EscapeAloneIsADrawing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Gem g;
    g.bitImage(0, 0, 400, 300, "PICTURE.IMG");
    const QString gem = dir.filePath("alone.gem");
    ASSERT_TRUE(writeFile(gem, g.bytes()));
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "with the IMG" : "without it");
        if (present) {
            ASSERT_TRUE(QFile::copy(fixturePath("gem-image/picture.img"), dir.filePath("PICTURE.IMG")));
        }
        const ImageInfo measured = measureFile(gem);
        EXPECT_EQ(QSize(measured.width, measured.height), QSize(1024, 768));
        const QImage image = decodeAt(gem);
        ASSERT_EQ(image.size(), QSize(1024, 768));
        EXPECT_TRUE(near(image.pixel(100, 100), present ? kBlack : kWhite, 8));
        EXPECT_TRUE(near(image.pixel(900, 100), kWhite, 8));
    }
}

// The name from inside the file: only its last part, looked up beside the metafile in its own,
// upper or lower case; anything else leaves the rectangle empty.
TEST(GemBitImage, NameRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("inner"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("FOLDER.IMG"));
    const QByteArray img = readFixture("gem-image/picture.img");
    ASSERT_TRUE(writeFile(dir.filePath("x.img"), img));
    ASSERT_TRUE(writeFile(dir.filePath("inner/below.img"), img));
    ASSERT_TRUE(writeFile(dir.filePath("NOTANIMG.IMG"), "just some text, not a picture"));
    struct Case { const char* what; QByteArray name; bool drawn; };
    const Case cases[] = {
        {"a DOS folder above, the file beside", "..\\X.IMG", true},
        {"a drive and folders", "C:\\GEMAPP\\PICS\\x.img", true},
        {"slashes", "../../x.img", true},
        {"a drive alone", "C:X.IMG", true},
        {"a folder below", "inner\\below.img", false},
        {"an empty name", "", false},
        {"the folder above itself", "..", false},
        {"a name ending in a separator", "PICS\\", false},
        {"a control character", "X\x01.IMG", false},
        {"a folder", "FOLDER.IMG", false},
        {"a file that is no IMG", "NOTANIMG.IMG", false},
        {"the metafile itself", "self.gem", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString gem = dir.filePath("self.gem");
        QFile::remove(gem);
        ASSERT_TRUE(writeFile(gem, Gem::painted(c.name).bytes()));
        expectPicture(decodeAt(gem), c.drawn);
    }
}

// Where the picture goes in its rectangle: filled, kept to its own aspect (centred or at an
// edge, as the escape asks), or by whole multiples.
TEST(GemBitImage, PlacementFollowsAspectScalingAndAlignment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("q.img"), readFixture("gem-image/picture.img")));
    struct Spot { int x, y; QRgb colour; };
    struct Case {
        const char* what;
        std::vector<int> modes;   // aspect, x scaling, y scaling, horizontal and vertical alignment
        std::vector<Spot> spots;
    };
    // The rectangle is (100,50)-(300,250) units: (256,128)-(768,640) pixels, a square. The 2:1
    // picture fills it (quarters 256 x 256), or keeps its aspect at 512 x 256 (quarters 256 x 128).
    const Case cases[] = {
        {"filled", {0, 0, 0, 0, 0}, {{384, 256, kBlack}, {640, 512, kBlack}, {640, 256, kWhite}}},
        {"aspect kept, top", {1, 0, 0, 0, 0}, {{384, 192, kBlack}, {640, 320, kBlack}, {512, 500, kWhite}}},
        {"aspect kept, middle", {1, 0, 0, 1, 1}, {{384, 320, kBlack}, {640, 448, kBlack}, {512, 200, kWhite}}},
        {"aspect kept, bottom", {1, 0, 0, 2, 2}, {{384, 448, kBlack}, {640, 576, kBlack}, {512, 300, kWhite}}},
        // 512 / 16 = 32 a pixel across but 512 / 8 = 64 down, both whole: the same as filled.
        {"whole multiples", {0, 1, 1, 0, 0}, {{384, 256, kBlack}, {640, 512, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gem g;
        g.bitImage(100, 50, 300, 250, "Q.IMG", c.modes);
        const QString gem = dir.filePath("placed.gem");
        QFile::remove(gem);
        ASSERT_TRUE(writeFile(gem, g.bytes()));
        const QImage image = decodeAt(gem);
        ASSERT_EQ(image.size(), QSize(1024, 768));
        for (const Spot& s : c.spots)
            EXPECT_TRUE(near(image.pixel(s.x, s.y), s.colour, 8)) << s.x << "," << s.y << ": " << hex(image.pixel(s.x, s.y));
    }
    // A rectangle that is no whole multiple: 190 units are 486.4 pixels, so 30 pixels a picture
    // pixel (480), from the left; the strip after it stays white.
    Gem g;
    g.bitImage(100, 50, 290, 250, "Q.IMG", {0, 1, 1, 0, 0});
    const QString gem = dir.filePath("whole.gem");
    ASSERT_TRUE(writeFile(gem, g.bytes()));
    const QImage image = decodeAt(gem);
    EXPECT_TRUE(near(image.pixel(256 + 470, 600), kBlack, 8));
    EXPECT_TRUE(near(image.pixel(256 + 483, 600), kWhite, 8));
}
