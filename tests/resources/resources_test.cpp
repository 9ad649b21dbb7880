/*
 * Tests the embedded image resources through the vv helpers: the file-type badges, the toolbar
 * icons, the application icon and the backdrop tile. Each badge must be 64 x 32, with pixels that
 * are either fully clear or fully opaque and drawn only from a fixed 16-colour palette. Badge
 * lookup must accept any letter case and refuse any other name, and no two badges may share a
 * picture. The toolbar icons are checked for size and for how much of the square they cover, and a
 * few files are looked up by resource path alone.
 */
#include "badges.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The palette is built once on first use and shared by every test; qRgb gives each entry full
// alpha.
const QSet<QRgb>& vgaColours()
{
    static const QSet<QRgb> colours = {
        qRgb(0, 0, 0),       qRgb(0, 0, 170),     qRgb(0, 170, 0),     qRgb(0, 170, 170),
        qRgb(170, 0, 0),     qRgb(170, 0, 170),   qRgb(170, 85, 0),    qRgb(170, 170, 170),
        qRgb(85, 85, 85),    qRgb(85, 85, 255),   qRgb(85, 255, 85),   qRgb(85, 255, 255),
        qRgb(255, 85, 85),   qRgb(255, 85, 255),  qRgb(255, 255, 85),  qRgb(255, 255, 255),
    };
    return colours;
}

TEST(Badges, EveryTypeHasA64x32BadgeInVgaColours)
{
    // The count of 29 must match the one in EachTypeLooksDifferent.
    ASSERT_EQ(vv::fileTypeBadgeNames().size(), 29);
    for (const QString& name : vv::fileTypeBadgeNames()) {
        SCOPED_TRACE(name.toStdString());
        const QPixmap badge = vv::fileTypeBadge(name);
        ASSERT_FALSE(badge.isNull());
        EXPECT_EQ(badge.size(), QSize(64, 32));
        const QImage image = badge.toImage().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> used;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Clear pixels are skipped, since their colour never shows.
                if (qAlpha(p) == 0)
                    continue;
                EXPECT_EQ(qAlpha(p), 255) << "partly transparent pixel at " << x << "," << y;
                // The alpha bits are forced to full before the lookup, so only the RGB part has to
                // match a palette entry.
                EXPECT_TRUE(vgaColours().contains(p | 0xff000000u)) << "colour " << std::hex << p;
                used.insert(p);
            }
        }
        EXPECT_LE(used.size(), 16);
        // The red letters must be there (the lower third of the badge).
        EXPECT_TRUE(used.contains(qRgb(170, 0, 0)));
    }
}

TEST(Badges, LookupIgnoresCaseAndRejectsOtherNames)
{
    const QImage upper = vv::fileTypeBadge(QStringLiteral("JPG")).toImage();
    // Every mixed-case spelling must give exactly the image of "JPG".
    for (const char* name : {"jpg", "Jpg", "jPg"})
        EXPECT_EQ(vv::fileTypeBadge(QString::fromLatin1(name)).toImage(), upper) << name;
    EXPECT_NE(vv::fileTypeBadge(QStringLiteral("tif")).toImage(), upper);

    // Near misses, names with a dot, a space or a folder, and names of other resources must all
    // give a null pixmap.
    for (const char* name : {"", "JPE", "JPEG", ".jpg", "jpg ", "JP", "XYZ", "../badges/JPG",
                             "badges/JPG", "vistrel-view-16"})
        EXPECT_TRUE(vv::fileTypeBadge(QString::fromLatin1(name)).isNull()) << '"' << name << '"';
}

TEST(Badges, EachTypeLooksDifferent)
{
    // The picture symbols vary per type, so two types never share a badge even without the letters.
    QSet<QByteArray> pictures;
    for (const QString& name : vv::fileTypeBadgeNames()) {
        // Only rows 0 to 18 are kept, which leaves out the letters; their raw ARGB32 bytes serve
        // as the set key, so 29 distinct keys means no two pictures are equal.
        const QImage top = vv::fileTypeBadge(name).toImage().convertToFormat(QImage::Format_ARGB32)
                               .copy(0, 0, 64, 19);
        pictures.insert(QByteArray(reinterpret_cast<const char*>(top.constBits()), int(top.sizeInBytes())));
    }
    EXPECT_EQ(pictures.size(), 29);
}

TEST(ToolbarIcons, EveryKeyHasA24PixelIcon)
{
    ASSERT_EQ(vv::toolbarIconKeys().size(), 19);
    for (const QString& key : vv::toolbarIconKeys()) {
        SCOPED_TRACE(key.toStdString());
        const QIcon icon = vv::toolbarIcon(key);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(QSize(24, 24)).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(24, 24));
        // A shape on a clear background: a good part of the square drawn, some of it see-through.
        int drawn = 0, clear = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const int a = qAlpha(image.pixel(x, y));
                drawn += a >= 128;
                clear += a == 0;
            }
        }
        // More than a quarter of the square, that is more than 144 of 576 pixels, must be at least
        // half opaque.
        EXPECT_GT(drawn, 24 * 24 / 4);
        EXPECT_GT(clear, 0);
    }
    EXPECT_FALSE(vv::toolbarIcon(QStringLiteral("DEKORAC")).isNull());
    EXPECT_TRUE(vv::toolbarIcon(QStringLiteral("")).isNull());
    EXPECT_TRUE(vv::toolbarIcon(QStringLiteral("Open")).isNull());
}

TEST(AppIcon, HasEverySize)
{
    const QIcon icon = vv::appIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 64, 256}) {
        SCOPED_TRACE(size);
        // Each size must be listed among the icon's own sizes, not merely produced when asked for.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
    }
}

TEST(Backdrop, IsAnOpaqueTile)
{
    const QImage tile = vv::backdropImage();
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(128, 128));
    // RGB32 carries no alpha channel, so the tile is opaque.
    EXPECT_EQ(tile.format(), QImage::Format_RGB32);
}

// QFile is used directly here, so these paths must resolve without the vv helpers.
TEST(Resources, ReachableByPathWithoutTheHelpers)
{
    // Windows may load the files by their resource path directly.
    for (const char* path : {":/badges/ART.png", ":/badges/WPG.png", ":/icons/vistrel-view-256.png",
                             ":/toolbar/dekorar.png", ":/toolbar/About.png", ":/backdrop/backdrop.png"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
}

} // namespace
