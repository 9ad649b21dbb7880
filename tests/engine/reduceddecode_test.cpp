// Decodes asked for at a cover size: a picture its codec decodes whole is reduced at once when it
// is larger than the request keeps whole, so no full-size picture outlives the decode; and the
// room a decode takes in the budget follows the size it is decoded at.
#include "Decode.h"
#include "Fixtures.h"
#include "PixelOps.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace vv;
using namespace fixtures;

namespace {

DecodeRequest coverRequest(QSize cover, qint64 fullUpTo)
{
    DecodeRequest r;
    r.cover = cover;
    r.fullUpTo = fullUpTo;
    return r;
}

// The area average of a picture: source pixel (x, y) counts once, in reduced pixel
// (x * w / W, y * h / H); colours weighed by their alpha.
QImage areaAverage(const QImage& picture, QSize to)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<qint64> sums(std::size_t(to.width() * to.height()) * 5, 0);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            qint64* s = sums.data() + 5 * (qint64(y) * to.height() / src.height() * to.width() + qint64(x) * to.width() / src.width());
            s[0] += qRed(p) * qAlpha(p);
            s[1] += qGreen(p) * qAlpha(p);
            s[2] += qBlue(p) * qAlpha(p);
            s[3] += qAlpha(p);
            s[4] += 1;
        }
    }
    QImage out(to, QImage::Format_ARGB32);
    for (int i = 0; i < to.width() * to.height(); ++i) {
        const qint64* s = sums.data() + 5 * i;
        const qint64 a = s[3];
        out.setPixel(i % to.width(), i / to.width(),
                     a == 0 ? 0 : qRgba(int((s[0] + a / 2) / a), int((s[1] + a / 2) / a), int((s[2] + a / 2) / a), int((a + s[4] / 2) / s[4])));
    }
    return out;
}

} // namespace

// PNG files (but interlaced ones) are read reduced, row by row, to the area average; the others
// are decoded whole and scaled down at once.
TEST(ReducedDecodes, AWholeDecodeIsReducedToTheCoverOnlyWhenTooLargeToKeep)
{
    struct Case {
        const char* name;
        bool rowByRow;
    };
    const Case files[] = {{"png/rgba32.png", true},     {"png/grey8.png", true},       {"png/palette8.png", true},
                          {"png/palette1.png", true},   {"png/rgb48.png", true},       {"png/rgba64.png", true},
                          {"png/grey-alpha8.png", true}, {"png/grey16.png", true},     {"png/rgb24-interlaced.png", false},
                          {"bmp/bits24.bmp", false},    {"bmp/bits8.bmp", false},      {"gif/bits8.gif", false},
                          {"pcx/col8.pcx", false},      {"tif/palette2.tif", false}};
    const QSize cover(9, 9);
    for (const auto& [name, rowByRow] : files) {
        SCOPED_TRACE(name);
        const QString path = fixturePath(QString::fromLatin1(name));
        clearDecodeCache();
        const Decoded full = decodeFile(path);
        ASSERT_FALSE(full.image.isNull());
        const QSize fit = fitSize(full.info.width, full.info.height, cover.width(), cover.height());

        // Small enough to keep: whole, as before.
        const Decoded kept = decodeFile(path, coverRequest(cover, full.info.width * full.info.height));
        EXPECT_EQ(kept.image.size(), full.image.size());

        // Asked to reduce whatever its size: the cover's fitted size, the stored size reported,
        // the colours of the whole picture scaled down, the alpha kept.
        const Decoded reduced = decodeFile(path, coverRequest(cover, 0));
        EXPECT_EQ(reduced.image.size(), fit);
        EXPECT_EQ(reduced.info.width, full.info.width);
        EXPECT_EQ(reduced.info.height, full.info.height);
        EXPECT_EQ(reduced.info.bitsPerPixel, full.info.bitsPerPixel);
        const QImage::Format format = reduced.image.format();
        EXPECT_TRUE(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 || format == QImage::Format_Grayscale8)
            << format;
        EXPECT_EQ(reduced.image.hasAlphaChannel(), full.image.hasAlphaChannel());
        const QImage scaled = (rowByRow ? areaAverage(full.image, fit) : scaledTo(full.image, fit.width(), fit.height()))
                                  .convertToFormat(reduced.image.format());
        for (int y = 0; y < fit.height(); ++y)
            for (int x = 0; x < fit.width(); ++x)
                EXPECT_TRUE(near(reduced.image.pixel(x, y), scaled.pixel(x, y), 1))
                    << x << "," << y << " " << hex(reduced.image.pixel(x, y)) << " " << hex(scaled.pixel(x, y));
    }
}

// A picture that is no larger than the cover, or that its codec reduced itself (JPEG scales
// while decoding), stays as it came.
TEST(ReducedDecodes, PicturesAlreadySmallEnoughStayAsDecoded)
{
    const QString png = fixturePath(QStringLiteral("png/rgb24.png"));
    EXPECT_EQ(decodeFile(png, coverRequest(QSize(500, 500), 0)).image.size(), QSize(37, 23));
    const QString jpeg = fixturePath(QStringLiteral("jpg/orient6.jpg")); // 96 x 160 once turned
    const Decoded eighth = decodeFile(jpeg, coverRequest(QSize(12, 12), 0));
    EXPECT_EQ(eighth.image.size(), QSize(12, 20)) << "the smallest DCT scale, left as it is";
    EXPECT_EQ(eighth.info.width, 96);
}

TEST(ReducedDecodes, TheRoomADecodeTakesFollowsTheSizeItDecodesAt)
{
    const auto cost = [](const char* name, const DecodeRequest& r) {
        const QByteArray data = readFixture(QString::fromLatin1(name));
        return decodeCost(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()),
                          QString::fromLatin1(name).section(QLatin1Char('.'), -1), r);
    };
    // A whole JPEG: its pixels at 32 bits; at an eighth of its sides, a 64th of that.
    const qint64 jpegFile = readFixture(QStringLiteral("jpg/orient6.jpg")).size();
    EXPECT_GE(cost("jpg/orient6.jpg", {}), 96 * 160 * 4 + jpegFile);
    EXPECT_EQ(cost("jpg/orient6.jpg", coverRequest(QSize(12, 12), 0)), 12 * 20 * 4 + jpegFile);
    // A PNG kept whole takes its whole size; read reduced row by row, the reduced picture and a
    // row. An interlaced one is decoded whole and then reduced: a second picture as well.
    const qint64 whole = cost("png/rgb24.png", {});
    EXPECT_GE(whole, 37 * 23 * 4);
    EXPECT_EQ(cost("png/rgb24.png", coverRequest(QSize(9, 9), 1 << 20)), whole);
    EXPECT_LT(cost("png/rgb24.png", coverRequest(QSize(9, 9), 0)), whole);
    const qint64 interlaced = cost("png/rgb24-interlaced.png", {});
    EXPECT_GT(cost("png/rgb24-interlaced.png", coverRequest(QSize(9, 9), 0)), interlaced);
    // Bytes that no codec reads cost only themselves.
    const QByteArray junk(100, 'x');
    EXPECT_EQ(decodeCost(reinterpret_cast<const uint8_t*>(junk.constData()), 100, QString(), {}), 100);
}
