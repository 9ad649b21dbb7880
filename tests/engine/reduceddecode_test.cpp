// Decodes asked for at a cover size: a picture its codec decodes whole is reduced at once when it
// is larger than the request keeps whole, so no full-size picture outlives the decode; and the
// room a decode takes in the budget follows the size it is decoded at.
#include "Decode.h"
#include "Fixtures.h"
#include "PixelOps.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace

TEST(ReducedDecodes, AWholeDecodeIsReducedToTheCoverOnlyWhenTooLargeToKeep)
{
    const char* files[] = {"png/rgba32.png", "png/grey8.png", "png/palette8.png", "png/rgb48.png", "bmp/bits24.bmp",
                           "bmp/bits8.bmp",  "gif/bits8.gif", "pcx/col8.pcx",     "tif/palette2.tif"};
    const QSize cover(9, 9);
    for (const char* name : files) {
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
        const QImage scaled = scaledTo(full.image, fit.width(), fit.height()).convertToFormat(reduced.image.format());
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
    // A PNG decodes whole whatever the cover; reducing it needs a second picture as well.
    const qint64 whole = cost("png/rgb24.png", {});
    EXPECT_GE(whole, 37 * 23 * 4);
    EXPECT_EQ(cost("png/rgb24.png", coverRequest(QSize(9, 9), 1 << 20)), whole);
    EXPECT_GT(cost("png/rgb24.png", coverRequest(QSize(9, 9), 0)), whole);
    // Bytes that no codec reads cost only themselves.
    const QByteArray junk(100, 'x');
    EXPECT_EQ(decodeCost(reinterpret_cast<const uint8_t*>(junk.constData()), 100, QString(), {}), 100);
}
