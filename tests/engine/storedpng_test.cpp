// The quick PNG of the clipboard: written with stored deflate blocks, read back pixel for pixel.
#include "codecs/StoredPng.h"
#include "NoisePicture.h"

#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vv;
using vv::test::noise;
using vv::test::plain;

TEST(StoredPng, DecodesToThePicturesOwnPixels)
{
    // A ramp where each byte is x * 7 + y, wrapped into 0..255 by the uchar cast, so that
    // neighbouring pixels and rows differ and a row shifted by one would fail the comparison.
    QImage grey(37, 11, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            grey.scanLine(y)[x] = uchar(x * 7 + y);
    const struct {
        const char* what;
        QImage picture;
    } cases[] = {
        {"one pixel", noise(1, 1, QImage::Format_RGB32)},
        {"small RGB", noise(5, 3, QImage::Format_RGB32)},
        {"a row longer than a stored block", noise(30000, 2, QImage::Format_RGB32)},
        {"several IDAT chunks", noise(700, 700, QImage::Format_RGB32)},
        {"alpha", noise(300, 200, QImage::Format_ARGB32)},
        {"premultiplied alpha", noise(64, 64, QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"grey", grey},
        {"palette", noise(40, 30, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray png = storedPng(c.picture);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage back = QImage::fromData(png, "PNG");
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), c.picture.size());
        EXPECT_EQ(back.hasAlphaChannel(), c.picture.hasAlphaChannel());
        // plain() sits on both sides, so a decoded format that differs from the input's, as for
        // palette or premultiplied pictures, is not counted as a mismatch.
        EXPECT_EQ(plain(back), plain(c.picture));
    }
    // A null picture gives an empty array rather than a PNG of no pixels.
    EXPECT_TRUE(storedPng(QImage()).isEmpty());
}
