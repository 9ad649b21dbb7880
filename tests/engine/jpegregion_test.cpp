// A part of a JPEG picture decoded by itself: the same pixels as the whole decode cut to that part,
// whatever the orientation, the chroma sampling, the offsets and the decoding options; and no part
// where a part cannot be had that way.

#include "Decode.h"
#include "DecodeBudget.h"
#include "Fixtures.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

using namespace vv;

namespace {

// A JPEG of `picture` with the given luma sampling (chroma at 1 x 1), written by jpeglib itself
// so that every sampling can be had; grey pictures are written as one component.
QByteArray encode(const QImage& picture, int hSamp, int vSamp, bool progressive = false, int restartRows = 0)
{
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    const QImage src = grey ? picture : picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(src.width());
    c.image_height = JDIMENSION(src.height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (!grey) {
        c.comp_info[0].h_samp_factor = hSamp;
        c.comp_info[0].v_samp_factor = vSamp;
        c.comp_info[1].h_samp_factor = c.comp_info[1].v_samp_factor = 1;
        c.comp_info[2].h_samp_factor = c.comp_info[2].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&c);
    c.restart_in_rows = restartRows;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(src.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    free(out);
    return bytes;
}

// An EXIF block with the orientation alone, right after SOI.
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 25);
    exif += char(orientation);
    exif += QByteArray(6, '\0');
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

// Colour noise over a gradient: every pixel differs from its neighbours, so a part cut one pixel
// off, or upsampled from the wrong neighbours, shows.
QImage noisy(int w, int h, bool grey = false)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 255 / w + int(rng.bounded(64))) & 255, (y * 255 / h + int(rng.bounded(64))) & 255,
                                    int(rng.bounded(256))));
    return grey ? img.convertToFormat(QImage::Format_Grayscale8) : img;
}

struct JpegRegion : ::testing::Test {
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    void TearDown() override { clearDecodeCache(); }
};

// The first differing pixel, as text ("" when the pictures are equal).
std::string firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "sizes differ";
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return QStringLiteral("at %1,%2: %3 against %4")
                    .arg(col)
                    .arg(row)
                    .arg(x.pixel(col, row), 8, 16)
                    .arg(y.pixel(col, row), 8, 16)
                    .toStdString();
    return {};
}

// The stored picture as EXIF orientation n shows it, made by the toolkit's own transforms.
QImage orientedCopy(const QImage& stored, int n)
{
    QTransform t;
    switch (n) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(-90)).mirrored(true, false);
    case 8: return stored.transformed(QTransform().rotate(-90));
    default: return stored;
    }
}

} // namespace

// Every orientation and sampling, parts at the corners, at odd places inside and reaching the
// edges: exactly the whole decode's pixels there.
TEST_F(JpegRegion, APartIsTheWholeDecodeCutToIt)
{
    const struct {
        const char* name;
        int h, v;
        bool grey;
        int restartRows;
    } samplings[] = {{"4:2:0", 2, 2, false, 0}, {"4:2:2", 2, 1, false, 0}, {"4:4:4", 1, 1, false, 0},
                     {"4:4:0", 1, 2, false, 0}, {"grey", 1, 1, true, 0},   {"4:2:0 restarts", 2, 2, false, 1}};
    const QImage picture = noisy(203, 141); // neither side a whole number of blocks
    for (const auto& s : samplings) {
        const QByteArray plain = encode(s.grey ? noisy(203, 141, true) : picture, s.h, s.v, false, s.restartRows);
        QImage upright;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(s.name) + ", orientation " + std::to_string(orientation));
            const QString path = write(QStringLiteral("p%1.jpg").arg(orientation), withOrientation(plain, orientation));
            const Decoded whole = decodeFile(path);
            ASSERT_FALSE(whole.image.isNull());
            const int w = whole.image.width(), h = whole.image.height();
            ASSERT_EQ(QSize(w, h), orientation >= 5 ? QSize(141, 203) : QSize(203, 141));
            if (orientation == 1)
                upright = whole.image;
            // The file's orientation is at work: the whole is the upright picture turned.
            const QImage expected = orientation == 1 ? upright : orientedCopy(upright, orientation);
            ASSERT_EQ(firstDifference(whole.image, expected), "");
            for (const QRect rect : {QRect(0, 0, 60, 50), QRect(17, 9, 33, 41), QRect(w - 45, h - 38, 45, 38),
                                     QRect(1, h / 2, w - 2, 1), QRect(w / 2, 0, 1, h), QRect(0, 0, w, h)}) {
                SCOPED_TRACE(QStringLiteral("part %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString());
                for (const bool fancy : {true, false}) {
                    DecodeRequest request;
                    request.jpeg.fancyUpsampling = fancy;
                    const Decoded full = fancy ? whole : decodeFile(path, request);
                    const Decoded part = decodeFileRegion(path, rect, request, nullptr);
                    ASSERT_EQ(part.image.size(), rect.size()) << "fancy " << fancy;
                    EXPECT_EQ(part.info.width, full.info.width);
                    EXPECT_EQ(part.info.height, full.info.height);
                    EXPECT_EQ(part.info.bitsPerPixel, full.info.bitsPerPixel);
                    EXPECT_EQ(firstDifference(part.image, full.image.copy(rect)), "") << "fancy " << fancy;
                }
            }
        }
    }
}

// The other decoding options give the part of the decode made with them; a part reaching past
// the picture is cut to it, and one beside it is none.
TEST_F(JpegRegion, OptionsAndPartsAtTheEdges)
{
    const QString path = write(QStringLiteral("p.jpg"), encode(noisy(320, 200), 2, 2));
    for (const int dct : {0, 1, 2}) {
        DecodeRequest request;
        request.jpeg.dctMethod = dct;
        const QRect rect(40, 30, 100, 80);
        EXPECT_EQ(firstDifference(decodeFileRegion(path, rect, request, nullptr).image, decodeFile(path, request).image.copy(rect)), "")
            << "dct " << dct;
    }
    const Decoded whole = decodeFile(path);
    const Decoded over = decodeFileRegion(path, QRect(300, 150, 100, 100), {}, nullptr);
    EXPECT_EQ(firstDifference(over.image, whole.image.copy(300, 150, 20, 50)), "");
    EXPECT_TRUE(decodeFileRegion(path, QRect(320, 0, 10, 10), {}, nullptr).image.isNull());
    EXPECT_TRUE(decodeFileRegion(path, QRect(-20, -20, 10, 10), {}, nullptr).image.isNull());
}

// Where a part cannot be had as the whole decode has it (quantised colours, which depend on the
// whole picture; progressive, CMYK and damaged files; other types), there is none: the caller
// decodes the whole.
TEST_F(JpegRegion, NoPartWhereTheWholeDecidesOrTheFileCannot)
{
    const QImage picture = noisy(160, 120);
    const QString plain = write(QStringLiteral("plain.jpg"), encode(picture, 2, 2));
    DecodeRequest quantised;
    quantised.jpeg.ditherMode = 1;
    EXPECT_TRUE(decodeFileRegion(plain, QRect(0, 0, 50, 50), quantised, nullptr).image.isNull());

    const QString progressive = write(QStringLiteral("progressive.jpg"), encode(picture, 2, 2, true));
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png));
    QByteArray cut = fixtures::readFileBytes(plain);
    cut.truncate(cut.size() / 3);
    const QString truncated = write(QStringLiteral("truncated.jpg"), cut);
    for (const QString& path : {progressive, png, fixturePath(QStringLiteral("jpg/cmyk.jpg")),
                                dir.filePath(QStringLiteral("missing.jpg"))}) {
        QString error;
        EXPECT_TRUE(decodeFileRegion(path, QRect(0, 0, 20, 20), {}, nullptr, &error).image.isNull()) << qPrintable(path);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(path);
    }
    // A file cut short decodes as far as it goes, in parts as whole.
    const Decoded whole = decodeFile(truncated);
    ASSERT_FALSE(whole.image.isNull());
    for (const QRect rect : {QRect(0, 0, 20, 8), QRect(100, 100, 60, 20)})
        EXPECT_EQ(firstDifference(decodeFileRegion(truncated, rect, {}, nullptr).image, whole.image.copy(rect)), "");
}

// Within a budget, a part takes room while it decodes and gives it back.
TEST_F(JpegRegion, APartTakesRoomInTheBudgetAndGivesItBack)
{
    const QString path = write(QStringLiteral("p.jpg"), encode(noisy(320, 200), 2, 2));
    DecodeBudget budget(64LL << 20, 2);
    const BudgetedDecode within{budget, 0, {}, nullptr};
    EXPECT_FALSE(decodeFileRegion(path, QRect(0, 0, 100, 100), {}, &within).image.isNull());
    EXPECT_EQ(budget.bytesInUse(), 0);
    // A budget that is full and told to stop: no part, no room taken.
    DecodeBudget full(1, 1);
    DecodeBudget::Share held = full.acquire(1);
    const BudgetedDecode stopped{full, 0, [] { return true; }, nullptr};
    QString error;
    EXPECT_TRUE(decodeFileRegion(path, QRect(0, 0, 100, 100), {}, &stopped, &error).image.isNull());
    EXPECT_EQ(full.bytesInUse(), 1);
}

// A part large enough to be shared out in bands of rows (each band's decoder skips to its first
// row): the bands meet without a seam, upright or turned by the file.
TEST_F(JpegRegion, APartDecodedInBandsIsTheWholeDecodeCutToIt)
{
    const QByteArray plain = encode(noisy(2000, 1500), 2, 2);
    for (const int orientation : {1, 3, 6}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QString path = write(QStringLiteral("big%1.jpg").arg(orientation), withOrientation(plain, orientation));
        const Decoded whole = decodeFile(path);
        ASSERT_FALSE(whole.image.isNull());
        for (const QRect rect : {QRect(0, 0, whole.image.width(), whole.image.height()), QRect(3, 5, 1301, 1203)}) {
            const Decoded part = decodeFileRegion(path, rect, {}, nullptr);
            EXPECT_EQ(firstDifference(part.image, whole.image.copy(rect)), "");
        }
        // Within a budget that spares no thread, one band does it all, the same.
        DecodeBudget budget(1LL << 30, 1);
        DecodeBudget::Share busy = budget.acquire(0, 1);
        const BudgetedDecode within{budget, 0, {}, nullptr};
        const QRect rect(0, 0, 1400, 1100);
        EXPECT_EQ(firstDifference(decodeFileRegion(path, rect, {}, &within).image, whole.image.copy(rect)), "");
    }
}
