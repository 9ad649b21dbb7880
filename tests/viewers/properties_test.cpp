// The file-properties window: texts measured from the file, or read from the thumbnail cache for
// a file that is gone, and "UnAvailable" for whatever stays unknown.
#include "FileProperties.h"
#include "Paths.h"
#include "Startup.h"
#include "ViewersFixture.h"
#include "frmFileProperties.h"
#include "platform/ModalRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>

using namespace vv;
using namespace vvtest;

namespace {

struct PropertiesTest : ViewersTest {
    QString program; // a program folder of the test's own, with a trailing "/"
    void SetUp() override
    {
        ViewersTest::SetUp();
        program = dir.filePath(QStringLiteral("program/"));
        QDir().mkpath(program);
    }
    FilePropertyTexts read(const QString& path)
    {
        return readFileProperties(path, catalogue.engineWindow().Probe, program, state());
    }
    // The cache entry of `path`: info lines, and a thumbnail picture when given.
    void cache(const QString& path, const QStringList& lines, const QImage& thumbnail = QImage())
    {
        const ThumbnailCacheEntry e = thumbnailCacheEntry(path, program);
        ASSERT_TRUE(e.isValid());
        QDir().mkpath(QFileInfo(e.infoFile).absolutePath());
        QFile f(e.infoFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        f.close();
        if (!thumbnail.isNull()) {
            ASSERT_TRUE(thumbnail.save(e.pictureFile, "BMP"));
        }
    }
};

const QString kUnavailable = QStringLiteral("UnAvailable");

// A size as "###,###,###,###" gives it: digits grouped by the locale's separator.
QString grouped(qint64 n)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(n);
}

} // namespace

// Pictures that are there: their size, dimensions and colours, and the file's date and time.
TEST_F(PropertiesTest, MeasuredFiles)
{
    QImage alpha(30, 20, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    QImage indexed(12, 9, QImage::Format_Indexed8);
    indexed.setColorCount(200);
    for (int i = 0; i < 200; ++i)
        indexed.setColor(i, qRgb(i, 255 - i, i / 2));
    indexed.fill(7);
    struct Case { QString path; const char* colours; int w, h; };
    const Case cases[] = {
        {picture(QStringLiteral("alpha.png"), alpha, "PNG"), "4294967296", 30, 20},
        {picture(QStringLiteral("rgb.bmp"), quadrants(64, 48), "BMP"), "16.7 Million (24-bit)", 64, 48},
        {picture(QStringLiteral("palette.png"), indexed, "PNG"), "256", 12, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FilePropertyTexts t = read(c.path);
        const QFileInfo fi(c.path);
        EXPECT_EQ(t.values[0], ShortenPath(c.path, 30).toUpper());
        EXPECT_EQ(t.values[1], grouped(fi.size()));
        EXPECT_EQ(t.values[2], QString::number(c.w));
        EXPECT_EQ(t.values[3], QString::number(c.h));
        EXPECT_EQ(t.values[4], QString::fromLatin1(c.colours));
        EXPECT_EQ(t.values[5], QLocale().toString(fi.lastModified().date(), QLocale::LongFormat));
        EXPECT_TRUE(t.values[6].endsWith(QLatin1String("AM")) || t.values[6].endsWith(QLatin1String("PM")));
        EXPECT_EQ(t.thumbnail.size(), QSize(100, 100));
        EXPECT_EQ(catalogue.engineWindow().Probe->FileName(), c.path) << "the probe holds the file afterwards";
    }
    EXPECT_TRUE(read(cases[0].path).values[0].startsWith(QLatin1String("/...")));
}

// An empty file: no digits for its size, "Unknown" dimensions, and the date from the file system.
TEST_F(PropertiesTest, ZeroByteFile)
{
    const QString empty = file(QStringLiteral("empty.jpg"), QByteArray());
    const FilePropertyTexts t = read(empty);
    EXPECT_EQ(t.values[1], kUnavailable);
    EXPECT_EQ(t.values[2], QStringLiteral("Unknown"));
    EXPECT_EQ(t.values[3], QStringLiteral("Unknown"));
    EXPECT_EQ(t.values[4], QStringLiteral("Unknown"));
    EXPECT_EQ(t.values[5], QLocale().toString(QFileInfo(empty).lastModified().date(), QLocale::LongFormat));
    EXPECT_TRUE(t.thumbnail.isNull());
}

// A file that is gone shows what the cache says of it; fewer lines count as empty ones; without
// a cache entry, or with nothing selected, every value is "UnAvailable". A cached thumbnail
// replaces the engine's even for a file that is there.
TEST_F(PropertiesTest, MissingFilesFromTheCache)
{
    const QString gone = dir.filePath(QStringLiteral("photos/gone.jpg"));
    QImage thumb(40, 30, QImage::Format_RGB32);
    thumb.fill(Qt::magenta);
    cache(gone, {QStringLiteral("x"), QStringLiteral("1234567"), QStringLiteral("640"), QStringLiteral("0"),
                 QStringLiteral("24"), QStringLiteral("Monday, 3 July 2000"), QStringLiteral("9:15 AM")},
          thumb);
    FilePropertyTexts t = read(gone);
    EXPECT_EQ(t.values[1], grouped(1234567));
    EXPECT_EQ(t.values[2], QStringLiteral("640"));
    EXPECT_EQ(t.values[3], QStringLiteral("Unknown"));
    EXPECT_EQ(t.values[4], QStringLiteral("16.7 Million (24-bit)"));
    EXPECT_EQ(t.values[5], QStringLiteral("Monday, 3 July 2000"));
    EXPECT_EQ(t.values[6], QStringLiteral("9:15 AM"));
    EXPECT_EQ(t.thumbnail.size(), QSize(40, 30));
    EXPECT_TRUE(catalogue.engineWindow().Probe->isEmpty());

    const QString short8 = dir.filePath(QStringLiteral("photos/eight.gif"));
    cache(short8, {QString(), QStringLiteral("size?"), QStringLiteral("16"), QStringLiteral("16"), QStringLiteral("8")});
    t = read(short8);
    EXPECT_EQ(t.values[1], kUnavailable);
    EXPECT_EQ(t.values[4], QStringLiteral("256"));
    EXPECT_EQ(t.values[5], QStringLiteral("Unknown"));
    EXPECT_EQ(t.values[6], QStringLiteral("Unknown"));

    t = read(dir.filePath(QStringLiteral("photos/never.png")));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(t.values[size_t(i)], kUnavailable) << i;
    EXPECT_TRUE(t.thumbnail.isNull());

    t = read(QString());
    EXPECT_EQ(t.values[0], QString());
    EXPECT_EQ(t.values[1], kUnavailable);

    const QString there = picture(QStringLiteral("there.png"), quadrants(20, 20), "PNG");
    cache(there, {QString()}, thumb);
    EXPECT_EQ(read(there).thumbnail.size(), QSize(40, 30));
}

// The cache entry is named as the cache names it, and never leads out of the cache folder.
TEST_F(PropertiesTest, CacheEntriesStayInsideTheCache)
{
    const ThumbnailCacheEntry e = thumbnailCacheEntry(QStringLiteral("/Photos/2000/img.jpg"), program);
    EXPECT_EQ(e.infoFile, program + QStringLiteral("thmbnail/Photos/2000/Img.KXT"));
    EXPECT_EQ(e.pictureFile, program + QStringLiteral("thmbnail/Photos/2000/Img.THB"));
    for (const char* path : {"/Photos/../../../etc/x.jpg", "/a/./b.jpg", "/a//b.jpg", "/x/a.b"})
        EXPECT_FALSE(thumbnailCacheEntry(QString::fromLatin1(path), program).isValid()) << path;
}

// The window from its menu item: its caption, the selected entry's values, and the view's
// picture and edits untouched (the probe instance does the measuring).
TEST_F(PropertiesTest, WindowShowsTheSelectedEntryAndLeavesTheViewAlone)
{
    const QString path = picture(QStringLiteral("shown.png"), quadrants(80, 40), "PNG");
    show({path});
    click("mnuEditRotate90");
    QString caption, width, colours;
    bool hadThumbnail = false;
    platform::ModalRunner<frmFileProperties>::runner = [&](frmFileProperties& d) {
        d.Form_Activate();
        caption = d.windowTitle();
        width = d.lblFileInfo[2]->text();
        colours = d.lblFileInfo[4]->text();
        hadThumbnail = !d.imgThumbNail->pixmap().isNull();
        d.cmdClose->click();
    };
    w->menus.action(QStringLiteral("mnuFileProperties"))->trigger();
    platform::ModalRunner<frmFileProperties>::runner = nullptr;
    settle();
    EXPECT_EQ(caption, QStringLiteral("Morvane-Software Vistrel-View - File Properties"));
    EXPECT_EQ(width, QStringLiteral("80"));
    EXPECT_EQ(colours, QStringLiteral("16.7 Million (24-bit)"));
    EXPECT_TRUE(hadThumbnail);
    EXPECT_FALSE(viewers.fileProperties.isLoaded()) << "Close unloads it";
    EXPECT_EQ(view()->FileName(), path);
    EXPECT_EQ(view()->edits().operations().size(), 1u);
}
