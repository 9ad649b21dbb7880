// The root-window wallpaper, read back from an X server of the test's own.
#include "platform/RegistryStore.h"
#include "platform/Wallpaper.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef VV_HAVE_XRES
#include <X11/extensions/XRes.h>
#endif

#include <bit>

using namespace vv::platform;

namespace {

// Screen size given to Xvfb and the exact area read back by rootPixels; every expected-pixel loop
// and the pixmap size check in the repeat test run over these bounds.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// An Xvfb on a display number it picks itself, ended with the test.
class Xvfb {
public:
    // Launches Xvfb with -displayfd 1, so the server picks a free display number and writes it to
    // stdout; a reply of "3\n" becomes ":3". Returns false when the executable is not on PATH,
    // does not start within 10 s, or prints no parsable number, and SetUp turns any false into a
    // skipped test.
    bool start(int depth)
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (exe.isEmpty())
            return false;
        proc_.start(exe, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x%3").arg(kWidth).arg(kHeight).arg(depth), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
        if (!proc_.waitForStarted(10000))
            return false;
        QByteArray out;
        // Output may arrive in pieces, so reading continues until a newline shows up or 10 s pass
        // with no new data.
        while (!out.contains('\n') && proc_.waitForReadyRead(10000))
            out += proc_.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        display_ = QStringLiteral(":%1").arg(number);
        return true;
    }
    // Ends the server even when a test fails: terminate first, then kill if it has not exited
    // within 5 s.
    ~Xvfb()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(5000)) {
                proc_.kill();
                proc_.waitForFinished(2000);
            }
        }
    }
    QString display() const { return display_; }

private:
    QProcess proc_;
    QString display_;
};

// Counts X errors while pixmapAlive has countError installed; returning 0 lets Xlib carry on
// instead of reaching the default handler, which exits the process.
int g_xErrors = 0;
int countError(Display*, XErrorEvent*)
{
    ++g_xErrors;
    return 0;
}

// Remove writes no bitmap, so run passes an empty path to the system call.
enum class Command { Centred, Stretched, Tiled, Remove };

// A picture whose every pixel differs from its neighbours, so any shift shows.
QImage patterned(int w, int h)
{
    // Each channel depends on position, e.g. (0,0) is (20,40,60) and (1,0) is (27,40,65), so a
    // picture drawn one pixel off fails the comparison.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + 20) & 0xff, (y * 11 + 40) & 0xff, ((x ^ y) * 5 + 60) & 0xff));
    return img;
}

// Four flat quarters: a stretch keeps each colour away from the seams whatever the filter.
const QRgb kQuarter[4] = {qRgb(250, 30, 30), qRgb(30, 250, 30), qRgb(30, 30, 250), qRgb(240, 240, 20)};
// Index 0..3: the bottom half adds 2 and the right half adds 1; for 51x37 the right quarters start
// at x 25 and the bottom ones at y 18.
QImage quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, kQuarter[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return img;
}

// The parameter is the Xvfb colour depth, 24 or 16.
class RootWallpaperTest : public ::testing::TestWithParam<int> {
protected:
    // DISPLAY must name the new server before XOpenDisplay(nullptr), which reads it; the registry
    // file is moved into the temporary folder and the backend forced to X11, so nothing outside
    // the test is touched.
    void SetUp() override
    {
        if (!server.start(GetParam()))
            GTEST_SKIP() << "Xvfb is not installed or did not start";
        oldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", server.display().toLocal8Bit());
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        root = DefaultRootWindow(dpy);
        visual = DefaultVisual(dpy, DefaultScreen(dpy));
        ASSERT_TRUE(folder.isValid());
        RegistryKey::setFileForTests(folder.filePath(QStringLiteral("registry.ini")));
        setWallpaperBackendOverride(WallpaperBackend::X11);
    }
    // Undoes SetUp's overrides; dpy stays null when SetUp skipped before opening it.
    void TearDown() override
    {
        setWallpaperBackendOverride(std::nullopt);
        RegistryKey::setFileForTests({});
        if (dpy)
            XCloseDisplay(dpy);
        qputenv("DISPLAY", oldDisplay);
    }

    // The command as the program runs it: the bitmap, the two registry values, the system call.
    void run(Command command, const QImage& picture)
    {
        // Writes TileWallpaper "0" for Centred and Stretched and "1" for Tiled and Remove, and
        // WallpaperStyle "2" only for Stretched; the system call then gets the bitmap path, which
        // is empty for Remove.
        QString path, error;
        if (command != Command::Remove) {
            ASSERT_TRUE(writeWallpaperBitmap(picture, folder.path(), &path, &error)) << error.toStdString();
        }
        RegistryKey key;
        ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue));
        ASSERT_TRUE(key.setString(QStringLiteral("TileWallpaper"), command == Command::Centred || command == Command::Stretched
                                                                       ? QStringLiteral("0")
                                                                       : QStringLiteral("1")));
        ASSERT_TRUE(key.setString(QStringLiteral("WallpaperStyle"), command == Command::Stretched ? QStringLiteral("2")
                                                                                                  : QStringLiteral("0")));
        key.close();
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, path, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE, &error))
            << error.toStdString();
    }

    QString registryValue(const QString& name)
    {
        RegistryKey key;
        EXPECT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeyQueryValue));
        // The placeholder stays unless queryString writes value, so an absent value shows as
        // "<missing>" in a failed comparison.
        QString value = QStringLiteral("<missing>");
        key.queryString(name, &value);
        return value;
    }

    // What the screen shows, each channel cut to the bits the visual keeps.
    QImage rootPixels()
    {
        // channel moves the masked field down to bit 0 and back up to the top of 8 bits; for a
        // 5-bit mask 0xF800 a field of 31 gives 31 << 3 = 248, while an 8-bit mask leaves the
        // value unchanged.
        XImage* xi = XGetImage(dpy, root, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        EXPECT_NE(xi, nullptr);
        QImage out(kWidth, kHeight, QImage::Format_RGB32);
        if (!xi)
            return out;
        auto channel = [](unsigned long pixel, unsigned long mask) {
            const int bits = std::popcount(mask);
            return int(((pixel & mask) >> std::countr_zero(mask)) << (8 - bits));
        };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long p = XGetPixel(xi, x, y);
                out.setPixel(x, y, qRgb(channel(p, visual->red_mask), channel(p, visual->green_mask), channel(p, visual->blue_mask)));
            }
        XDestroyImage(xi);
        return out;
    }
    QRgb cut(QRgb c) const
    {
        // Clears the low 8 - bits bits so an expected colour matches what rootPixels reports, e.g.
        // 250 with a 5-bit mask becomes 248.
        auto one = [](int v, unsigned long mask) { return v & ~((1 << (8 - std::popcount(mask))) - 1); };
        return qRgb(one(qRed(c), visual->red_mask), one(qGreen(c), visual->green_mask), one(qBlue(c), visual->blue_mask));
    }

    Pixmap property(const char* name)
    {
        // Passing True makes XInternAtom return None when the atom was never created, meaning no
        // client ever set the property.
        const Atom a = XInternAtom(dpy, name, True);
        if (a == None)
            return None;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap p = None;
        // Accepts the value only when its type is PIXMAP and exactly one item came back; otherwise
        // the function returns None.
        if (XGetWindowProperty(dpy, root, a, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success
            && type == XA_PIXMAP && count == 1)
            p = static_cast<Pixmap>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return p;
    }

    // True when the pixmap still exists on the server.
    bool pixmapAlive(Pixmap p, QSize* size = nullptr)
    {
        // The first XSync delivers errors from earlier requests to the old handler before the
        // counter is reset; the second makes a BadDrawable for p arrive while countError is still
        // installed.
        XSync(dpy, False);
        g_xErrors = 0;
        XErrorHandler old = XSetErrorHandler(countError);
        Window r;
        int x, y;
        unsigned w = 0, h = 0, border, depth;
        const Status ok = XGetGeometry(dpy, p, &r, &x, &y, &w, &h, &border, &depth);
        XSync(dpy, False);
        XSetErrorHandler(old);
        // w and h start at 0, so a failed query reports a 0x0 size.
        if (size)
            *size = QSize(int(w), int(h));
        return ok && g_xErrors == 0;
    }

    Xvfb server;
    QByteArray oldDisplay;
    Display* dpy = nullptr;
    Window root = 0;
    Visual* visual = nullptr;
    QTemporaryDir folder;
};

} // namespace

TEST_P(RootWallpaperTest, CentredStretchedTiledAndRemovedShowExactlyTheExpectedPixels)
{
    const QString bmp = folder.filePath(QStringLiteral("Vistrel-Viewer.bmp"));
    const QRgb plain = cut(plainDesktopColour());
    // One picture smaller than the screen (odd margins) and one larger (cropped when centred).
    for (const QSize size : {QSize(51, 37), QSize(400, 300)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        const QImage pic = patterned(size.width(), size.height());
        // For 51x37 the picture starts at (134,101); for 400x300 the offsets are (-40,-30), so
        // screen (0,0) shows picture pixel (40,30) and the edges are cropped.
        const int left = (kWidth - size.width()) / 2, top = (kHeight - size.height()) / 2;

        run(Command::Centred, pic);
        EXPECT_EQ(registryValue(QStringLiteral("TileWallpaper")), QStringLiteral("0"));
        EXPECT_EQ(registryValue(QStringLiteral("WallpaperStyle")), QStringLiteral("0"));
        EXPECT_EQ(registryValue(QStringLiteral("Wallpaper")), bmp);
        QImage shown = rootPixels();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int px = x - left, py = y - top;
                const bool inside = px >= 0 && py >= 0 && px < size.width() && py < size.height();
                // Inside the picture's rectangle the screen must equal the picture pixel cut to
                // the visual; outside it the plain desktop colour.
                wrong += shown.pixel(x, y) != (inside ? cut(pic.pixel(px, py)) : plain);
            }
        EXPECT_EQ(wrong, 0) << "centred";

        run(Command::Tiled, pic);
        EXPECT_EQ(registryValue(QStringLiteral("TileWallpaper")), QStringLiteral("1"));
        EXPECT_EQ(registryValue(QStringLiteral("WallpaperStyle")), QStringLiteral("0"));
        shown = rootPixels();
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += shown.pixel(x, y) != cut(pic.pixel(x % size.width(), y % size.height()));
        EXPECT_EQ(wrong, 0) << "tiled";

        const QImage quad = quarters(size.width(), size.height());
        run(Command::Stretched, quad);
        EXPECT_EQ(registryValue(QStringLiteral("TileWallpaper")), QStringLiteral("0"));
        EXPECT_EQ(registryValue(QStringLiteral("WallpaperStyle")), QStringLiteral("2"));
        shown = rootPixels();
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Skips x 152..168 and y 112..128, where scaling blends neighbouring quarters.
                if (std::abs(x - kWidth / 2) <= 8 || std::abs(y - kHeight / 2) <= 8)
                    continue;  // the seams are filtered
                wrong += shown.pixel(x, y) != cut(kQuarter[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)]);
            }
        EXPECT_EQ(wrong, 0) << "stretched";

        // Captured before removal so the check below can show that removal frees this pixmap.
        const Pixmap before = property("_XROOTPMAP_ID");
        run(Command::Remove, QImage());
        EXPECT_EQ(registryValue(QStringLiteral("TileWallpaper")), QStringLiteral("1"));
        EXPECT_EQ(registryValue(QStringLiteral("WallpaperStyle")), QStringLiteral("0"));
        EXPECT_EQ(registryValue(QStringLiteral("Wallpaper")), QString());
        shown = rootPixels();
        wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += shown.pixel(x, y) != plain;
        EXPECT_EQ(wrong, 0) << "removed";
        EXPECT_EQ(property("_XROOTPMAP_ID"), Pixmap(None));
        EXPECT_EQ(property("ESETROOT_PMAP_ID"), Pixmap(None));
        EXPECT_FALSE(pixmapAlive(before)) << "the last wallpaper is freed on removal";
        // The bitmap path that earlier commands stored in the Wallpaper value must still exist
        // after removal.
        EXPECT_TRUE(QFileInfo::exists(bmp)) << "removal leaves the bitmap";
    }
}

// Twenty commands cycle Centred, Stretched, Tiled; each must publish a new screen-sized pixmap
// under both root properties and leave the previous one freed.
TEST_P(RootWallpaperTest, RepeatedCommandsFreeEachPreviousPixmap)
{
    const QImage pic = patterned(64, 48);
    run(Command::Centred, pic);
#ifdef VV_HAVE_XRES
    // Returns the number of clients and the sum of pixmap bytes over all of them, so a pixmap or
    // connection kept by any client shows up against the baseline.
    auto pixmapBytes = [&] {
        int count = 0;
        XResClient* clients = nullptr;
        unsigned long total = 0;
        if (XResQueryClients(dpy, &count, &clients)) {
            for (int i = 0; i < count; ++i) {
                unsigned long bytes = 0;
                if (XResQueryClientPixmapBytes(dpy, clients[i].resource_base, &bytes))
                    total += bytes;
            }
            XFree(clients);
        }
        return std::pair{count, total};
    };
    const auto baseline = pixmapBytes();
    EXPECT_GT(baseline.second, 0u);  // the server shares each pixmap's bytes among its references
#endif
    Pixmap previous = property("_XROOTPMAP_ID");
    ASSERT_NE(previous, Pixmap(None));
    for (int i = 0; i < 20; ++i) {
        run(i % 3 == 0 ? Command::Centred : i % 3 == 1 ? Command::Stretched : Command::Tiled, pic);
        const Pixmap current = property("_XROOTPMAP_ID");
        ASSERT_NE(current, Pixmap(None));
        EXPECT_NE(current, previous);
        EXPECT_EQ(property("ESETROOT_PMAP_ID"), current);
        QSize size;
        EXPECT_TRUE(pixmapAlive(current, &size));
        EXPECT_EQ(size, QSize(kWidth, kHeight));
        EXPECT_FALSE(pixmapAlive(previous)) << "command " << i;
        previous = current;
    }
#ifdef VV_HAVE_XRES
    EXPECT_EQ(pixmapBytes(), baseline) << "clients and pixmap bytes stay as after the first command";
#endif
}

TEST_P(RootWallpaperTest, AnUnreadableBitmapIsReportedAndTheWallpaperKept)
{
    // Sets a known wallpaper first so that the failed call can be shown to leave it as it was.
    run(Command::Tiled, patterned(30, 20));
    const Pixmap kept = property("_XROOTPMAP_ID");
    const QImage before = rootPixels();
    QFile junk(folder.filePath(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The bytes start with the BMP signature "BM" but hold no valid header, so the file has to be
    // rejected when it is parsed.
    junk.write("BM not a bitmap");
    junk.close();
    QString error;
    EXPECT_FALSE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, junk.fileName(), 3, &error));
    EXPECT_FALSE(error.isEmpty());
    // After the failure the root property, the pixmap and the visible pixels must all be
    // unchanged.
    EXPECT_EQ(property("_XROOTPMAP_ID"), kept);
    EXPECT_TRUE(pixmapAlive(kept));
    EXPECT_EQ(rootPixels(), before);
}

TEST(RootWallpaperNoServer, AMissingDisplayIsReported)
{
    const QByteArray old = qgetenv("DISPLAY");
    // DISPLAY and the override are restored before the checks, so later tests see the original
    // environment.
    qputenv("DISPLAY", ":32000");  // nothing listens there
    setWallpaperBackendOverride(WallpaperBackend::X11);
    const WallpaperResult r = applyWallpaper(QString(), WallpaperStyle::Centered);
    setWallpaperBackendOverride(std::nullopt);
    qputenv("DISPLAY", old);
    EXPECT_FALSE(r.ok);
    // The error text must name the display that could not be opened.
    EXPECT_TRUE(r.error.contains(QLatin1String(":32000"))) << r.error.toStdString();
}

// Runs every RootWallpaperTest at depths 24 and 16, named Depth24 and Depth16; the 16-bit run is
// where cut and channel drop low bits.
INSTANTIATE_TEST_SUITE_P(Depths, RootWallpaperTest, ::testing::Values(24, 16),
                         [](const ::testing::TestParamInfo<int>& info) { return "Depth" + std::to_string(info.param); });
