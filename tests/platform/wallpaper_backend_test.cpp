/*
 * Tests the wallpaper code for each desktop using stub command-line tools placed first on PATH, a
 * replaceable Plasma script call, a temporary registry file and, at the end, a private D-Bus
 * session bus. The fixture writes stub gsettings and xfconf-query scripts that answer their key
 * listings, and points the registry at its temporary folder. Each test writes a bitmap with
 * writeWallpaperBitmap, forces a backend with setWallpaperBackendOverride, calls applyWallpaper
 * and compares the logged calls with the expected ones. TearDown clears the backend override, the
 * script call and the registry file so that no test leaks into the next.
 */
#include "FileSizeLimit.h"
#include "Stubs.h"
#include "platform/RegistryStore.h"
#include "platform/Wallpaper.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vv::platform;

namespace {

// A small picture in one colour, so the colour can be recognised again from any pixel of a file
// written from it.
QImage testPicture(QRgb colour)
{
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Returns empty bytes when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the placeholders of an expected call: <PIC> the file handed over, <URI> its file URL.
QList<QStringList> expand(const QList<QStringList>& calls, const QString& pic)
{
    // Percent-encoded the way QUrl encodes it, so a space becomes %20, matching what the desktops
    // that take a URI are sent.
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(pic).toEncoded());
    QList<QStringList> out;
    // c is taken by value, so the placeholders are replaced in a copy and the expected list itself
    // is left unchanged.
    for (QStringList c : calls) {
        for (QString& a : c)
            a.replace(QStringLiteral("<PIC>"), pic).replace(QStringLiteral("<URI>"), uri);
        out << c;
    }
    return out;
}

// Prints one call per line with each argument in brackets, so an empty argument or one holding
// spaces stays visible in a failure message.
std::string show(const QList<QStringList>& calls)
{
    QString s;
    for (const QStringList& c : calls)
        s += QLatin1String("  [") + c.join(QLatin1String("] [")) + QLatin1String("]\n");
    return s.toStdString();
}

// What the stub xfconf-query prints: two monitors, one with two workspaces and one with a single
// workspace. Some backdrop properties are present and others are missing; the expected calls below
// create each missing one and just set each one that is present.
const char kXfceList[] =
    "/backdrop/screen0/monitorVirtual1/workspace0/color-style\n"
    "/backdrop/screen0/monitorVirtual1/workspace0/image-style\n"
    "/backdrop/screen0/monitorVirtual1/workspace0/last-image\n"
    "/backdrop/screen0/monitorVirtual1/workspace1/last-image\n"
    "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
    "/desktop-icons/style\n";

class WallpaperBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Answers "list-keys" with the GNOME schema's keys, picture-uri-dark among them; any other
        // gsettings call only logs itself and exits 0.
        stubs.add(QStringLiteral("gsettings"), 0, QStringLiteral("list-keys"),
                  "color-shading-type\npicture-options\npicture-uri\npicture-uri-dark\nprimary-color\n");
        // Every xfconf-query call in these tests starts with -c, so every call prints this
        // listing.
        stubs.add(QStringLiteral("xfconf-query"), 0, QStringLiteral("-c"), kXfceList);
        RegistryKey::setFileForTests(folder.filePath(QStringLiteral("registry.ini")));
    }
    void TearDown() override
    {
        setWallpaperBackendOverride(std::nullopt);
        setPlasmaScriptCall(nullptr);
        RegistryKey::setFileForTests({});
    }
    // Writes the program's bitmap into the fixture folder. A failed write marks the test failed
    // without stopping it, and the path is returned either way.
    QString bitmap(QRgb colour = qRgb(200, 10, 10))
    {
        QString path, error;
        EXPECT_TRUE(writeWallpaperBitmap(testPicture(colour), folder.path(), &path, &error)) << error.toStdString();
        return path;
    }
    QTemporaryDir folder;
    ProgramStubs stubs;
};

// The first three give the three WallpaperStyle values; Remove passes an empty path.
enum class Command { Centred, Stretched, Tiled, Remove };

struct ToolCase {
    WallpaperBackend backend;
    Command command;
    QList<QStringList> calls;
};

const QString kGs = QStringLiteral("gsettings");
const QString kGnome = QStringLiteral("org.gnome.desktop.background");
const QString kCinnamon = QStringLiteral("org.cinnamon.desktop.background");
const QString kMate = QStringLiteral("org.mate.background");
const QString kXq = QStringLiteral("xfconf-query");
const QString kXd = QStringLiteral("xfce4-desktop");
const QString kMon = QStringLiteral("/backdrop/screen0/monitorVirtual1/workspace");
const QString kHdmi = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0");

// GNOME first lists the schema's keys. It then sets the option, the URI and, because the fixture's
// listing includes picture-uri-dark, the dark URI too. Each value is quoted in single quotes.
QList<QStringList> gnomeSet(const QString& option)
{
    return {{kGs, "list-keys", kGnome},
            {kGs, "set", kGnome, "picture-options", option},
            {kGs, "set", kGnome, "picture-uri", "'<URI>'"},
            {kGs, "set", kGnome, "picture-uri-dark", "'<URI>'"}};
}
// Cinnamon sets a URI and MATE a plain path; neither lists keys first.
QList<QStringList> cinnamonSet(const QString& option)
{
    return {{kGs, "set", kCinnamon, "picture-options", option}, {kGs, "set", kCinnamon, "picture-uri", "'<URI>'"}};
}
QList<QStringList> mateSet(const QString& option)
{
    return {{kGs, "set", kMate, "picture-options", option}, {kGs, "set", kMate, "picture-filename", "'<PIC>'"}};
}
// Lists the properties once, then sets image and style for each backdrop. A property missing from
// kXfceList is given -n and a type (int for a style, string for an image), e.g. workspace1's
// image-style.
QList<QStringList> xfceSet(const QString& style)
{
    return {{kXq, "-c", kXd, "-l"},
            {kXq, "-c", kXd, "-p", kMon + "0/last-image", "-s", "<PIC>"},
            {kXq, "-c", kXd, "-p", kMon + "0/image-style", "-s", style},
            {kXq, "-c", kXd, "-p", kMon + "1/last-image", "-s", "<PIC>"},
            {kXq, "-c", kXd, "-p", kMon + "1/image-style", "-n", "-t", "int", "-s", style},
            {kXq, "-c", kXd, "-p", kHdmi + "/last-image", "-n", "-t", "string", "-s", "<PIC>"},
            {kXq, "-c", kXd, "-p", kHdmi + "/image-style", "-s", style}};
}

// Remove ignores the bitmap and asks for an empty path with the Centered style.
WallpaperResult runCommand(Command command, const QString& bitmapPath)
{
    switch (command) {
    case Command::Centred: return applyWallpaper(bitmapPath, WallpaperStyle::Centered);
    case Command::Stretched: return applyWallpaper(bitmapPath, WallpaperStyle::Stretched);
    case Command::Tiled: return applyWallpaper(bitmapPath, WallpaperStyle::Tiled);
    case Command::Remove: break;
    }
    return applyWallpaper(QString(), WallpaperStyle::Centered);
}

} // namespace

TEST_F(WallpaperBackendTest, EachDesktopGetsExactlyTheExpectedCalls)
{
    using B = WallpaperBackend;
    using C = Command;
    // Removing sets GNOME's and Cinnamon's option to 'none' and clears MATE's file name. For XFCE
    // it sets every listed backdrop's style to 0 and leaves the images alone, as the Remove case
    // below expects.
    const QList<ToolCase> cases = {
        {B::Gnome, C::Centred, gnomeSet("'centered'")},
        {B::Gnome, C::Stretched, gnomeSet("'stretched'")},
        {B::Gnome, C::Tiled, gnomeSet("'wallpaper'")},
        {B::Gnome, C::Remove, {{kGs, "set", kGnome, "picture-options", "'none'"}}},
        {B::Cinnamon, C::Centred, cinnamonSet("'centered'")},
        {B::Cinnamon, C::Stretched, cinnamonSet("'stretched'")},
        {B::Cinnamon, C::Tiled, cinnamonSet("'wallpaper'")},
        {B::Cinnamon, C::Remove, {{kGs, "set", kCinnamon, "picture-options", "'none'"}}},
        {B::Mate, C::Centred, mateSet("'centered'")},
        {B::Mate, C::Stretched, mateSet("'stretched'")},
        {B::Mate, C::Tiled, mateSet("'wallpaper'")},
        {B::Mate, C::Remove, {{kGs, "set", kMate, "picture-filename", "''"}}},
        {B::Xfce, C::Centred, xfceSet("1")},
        {B::Xfce, C::Stretched, xfceSet("3")},
        {B::Xfce, C::Tiled, xfceSet("2")},
        {B::Xfce, C::Remove,
         {{kXq, "-c", kXd, "-l"},
          {kXq, "-c", kXd, "-p", kMon + "0/image-style", "-s", "0"},
          {kXq, "-c", kXd, "-p", kMon + "1/image-style", "-n", "-t", "int", "-s", "0"},
          {kXq, "-c", kXd, "-p", kHdmi + "/image-style", "-s", "0"}}},
    };
    // One bitmap serves all the cases; for each style, the path applied is a copy of it.
    const QString bmp = bitmap();
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(wallpaperBackendName(c.backend).toStdString() + " command " + std::to_string(int(c.command)));
        setWallpaperBackendOverride(c.backend);
        // Cleared for each case so the log holds only this command's calls.
        stubs.clearLog();
        const WallpaperResult r = runCommand(c.command, bmp);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.backend, c.backend);
        if (c.command == C::Remove)
            EXPECT_TRUE(r.appliedPath.isEmpty());
        else  // these desktops cache by path: they are handed a copy under an alternating name
            EXPECT_NE(r.appliedPath, bmp);
        // The placeholders are filled with the applied copy rather than the bitmap, since the copy
        // is what the desktop is handed.
        const QList<QStringList> expected = expand(c.calls, r.appliedPath);
        EXPECT_EQ(stubs.calls(), expected) << "got\n" << show(stubs.calls()) << "expected\n" << show(expected);
    }
}

TEST_F(WallpaperBackendTest, PlasmaGetsOneScriptWithTheFillModeAndAnEscapedPath)
{
    QStringList scripts;
    // Replaces the D-Bus call with a recorder that always succeeds, so no bus is needed.
    setPlasmaScriptCall([&](const QString& script, QString*) {
        scripts << script;
        return true;
    });
    setWallpaperBackendOverride(WallpaperBackend::Kde);
    const QString bmp = bitmap();
    const struct {
        Command command;
        int fillMode;
    } cases[] = {{Command::Centred, 6}, {Command::Stretched, 0}, {Command::Tiled, 3}};
    for (const auto& c : cases) {
        scripts.clear();
        const WallpaperResult r = runCommand(c.command, bmp);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        ASSERT_EQ(scripts.size(), 1);
        const QString& s = scripts[0];
        EXPECT_TRUE(s.contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.image\";")));
        EXPECT_TRUE(s.contains(QStringLiteral("d.writeConfig(\"FillMode\", %1);").arg(c.fillMode))) << s.toStdString();
        // The image is written into the script as a file URI inside a quoted string.
        const QString uri = QString::fromLatin1(QUrl::fromLocalFile(r.appliedPath).toEncoded());
        EXPECT_TRUE(s.contains(QStringLiteral("d.writeConfig(\"Image\", \"%1\");").arg(uri))) << s.toStdString();
        // The log is empty because the KDE path runs neither gsettings nor xfconf-query.
        EXPECT_EQ(stubs.calls(), QList<QStringList>());  // nothing through the command-line tools
    }
    scripts.clear();
    ASSERT_TRUE(runCommand(Command::Remove, bmp).ok);
    ASSERT_EQ(scripts.size(), 1);
    // Removing switches to the colour plugin and writes no image key.
    EXPECT_TRUE(scripts[0].contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.color\";")));
    EXPECT_FALSE(scripts[0].contains(QStringLiteral("Image")));

    // A failing call: its error text becomes the result's error unchanged.
    setPlasmaScriptCall([](const QString&, QString* error) {
        *error = QStringLiteral("refused");
        return false;
    });
    const WallpaperResult refused = runCommand(Command::Centred, bmp);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("refused"));
}

TEST(JavaScriptLiteral, EscapesEverythingThatCouldEndOrBreakTheString)
{
    EXPECT_EQ(javaScriptStringLiteral(QStringLiteral("/a b/c.bmp")), QStringLiteral("\"/a b/c.bmp\""));
    EXPECT_EQ(javaScriptStringLiteral(QStringLiteral("x\"y'z\\w")), QStringLiteral("\"x\\\"y\\'z\\\\w\""));
    EXPECT_EQ(javaScriptStringLiteral(QStringLiteral("a\nb\rc\td")), QStringLiteral("\"a\\u000ab\\u000dc\\u0009d\""));
    EXPECT_EQ(javaScriptStringLiteral(QString(QChar(0x2028)) + QChar(0xe9) + QChar(0)), QStringLiteral("\"\\u2028\\u00e9\\u0000\""));
    EXPECT_EQ(javaScriptStringLiteral(QString()), QStringLiteral("\"\""));
}

TEST_F(WallpaperBackendTest, AwkwardFolderNamesReachTheToolsAsOneQuotedArgument)
{
    // A folder name holding a single quote, double quotes, a dollar sign, a backslash, spaces and
    // a non-ASCII letter.
    const QString odd = folder.filePath(QStringLiteral("it's a \"$HOME\" \\ ü folder"));
    ASSERT_TRUE(QDir().mkpath(odd));
    QString bmp, error;
    ASSERT_TRUE(writeWallpaperBitmap(testPicture(qRgb(1, 2, 3)), odd, &bmp, &error)) << error.toStdString();

    setWallpaperBackendOverride(WallpaperBackend::Mate);
    WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Two calls for MATE: the option, then picture-filename.
    ASSERT_EQ(stubs.calls().size(), 2);
    QString name = QFileInfo(r.appliedPath).fileName();
    // Inside the single quotes, the single quote and the backslash get a backslash each, while
    // $HOME and the double quotes reach the tool exactly as written.
    EXPECT_EQ(stubs.calls()[1].last(),
              QStringLiteral("'") + folder.path() + QStringLiteral("/it\\'s a \"$HOME\" \\\\ ü folder/") + name + QStringLiteral("'"));

    stubs.clearLog();
    setWallpaperBackendOverride(WallpaperBackend::Cinnamon);
    r = applyWallpaper(bmp, WallpaperStyle::Centered);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(stubs.calls().size(), 2);
    name = QFileInfo(r.appliedPath).fileName();
    // The temporary folder's own path is encoded by QUrl. The odd part is spelled out: a space is
    // %20, a double quote %22, a backslash %5C and ü %C3%BC, while the single quote stays and gets
    // a backslash for the quoting.
    const QString encodedFolder = QString::fromLatin1(QUrl::fromLocalFile(folder.path()).toEncoded());
    EXPECT_EQ(stubs.calls()[1].last().toStdString(),
              (QStringLiteral("'") + encodedFolder + QStringLiteral("/it\\'s%20a%20%22$HOME%22%20%5C%20%C3%BC%20folder/")
               + name + QStringLiteral("'"))
                  .toStdString());

    stubs.clearLog();
    setWallpaperBackendOverride(WallpaperBackend::Xfce);
    r = applyWallpaper(bmp, WallpaperStyle::Centered);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_GE(stubs.calls().size(), 2);
    // XFCE gets the raw path, with no quoting and no encoding.
    EXPECT_EQ(stubs.calls()[1].last(), odd + QLatin1Char('/') + QFileInfo(r.appliedPath).fileName());
}

TEST_F(WallpaperBackendTest, CachingDesktopsAlternateBetweenTwoCopies)
{
    setWallpaperBackendOverride(WallpaperBackend::Gnome);
    QStringList used;
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        const QString bmp = bitmap(colour);
        const WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The copy sits beside the bitmap and holds the same bytes.
        EXPECT_EQ(QFileInfo(r.appliedPath).absolutePath(), QFileInfo(bmp).absolutePath());
        EXPECT_EQ(fileBytes(r.appliedPath), fileBytes(bmp));
        EXPECT_EQ(QImage(r.appliedPath).pixel(0, 0), colour);
        used << QFileInfo(r.appliedPath).fileName();
    }
    EXPECT_NE(used[0], used[1]);
    // Three applies give a, b, a: each one hands the desktop a path different from the one before.
    EXPECT_EQ(used[0], used[2]);
    for (const QString& n : used)
        EXPECT_TRUE(n == QLatin1String("Vistrel-Viewer-a.bmp") || n == QLatin1String("Vistrel-Viewer-b.bmp")) << n.toStdString();
    // The written bitmap keeps its own name; only the copies alternate.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Vistrel-Viewer.bmp"))));
}

TEST_F(WallpaperBackendTest, WithoutTheDarkKeyOnlyTheOneUriIsSet)
{
    // Replaces the fixture's gsettings with one whose listing has no picture-uri-dark.
    stubs.add(QStringLiteral("gsettings"), 0, QStringLiteral("list-keys"), "picture-options\npicture-uri\n");
    setWallpaperBackendOverride(WallpaperBackend::Gnome);
    const WallpaperResult r = applyWallpaper(bitmap(), WallpaperStyle::Tiled);
    ASSERT_TRUE(r.ok);
    const QList<QStringList> expected = expand({{kGs, "list-keys", kGnome},
                                                {kGs, "set", kGnome, "picture-options", "'wallpaper'"},
                                                {kGs, "set", kGnome, "picture-uri", "'<URI>'"}},
                                               r.appliedPath);
    EXPECT_EQ(stubs.calls(), expected) << show(stubs.calls());
}

TEST_F(WallpaperBackendTest, FailuresAreReportedAndNothingIsApplied)
{
    const QString bmp = bitmap();
    // A tool that exits 1 fails the command with its message.
    stubs.add(QStringLiteral("gsettings"), 1, QString(), "No such schema");
    stubs.add(QStringLiteral("xfconf-query"), 1);
    for (WallpaperBackend b : {WallpaperBackend::Gnome, WallpaperBackend::Cinnamon, WallpaperBackend::Mate, WallpaperBackend::Xfce}) {
        setWallpaperBackendOverride(b);
        stubs.clearLog();
        const WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
        EXPECT_FALSE(r.ok) << wallpaperBackendName(b).toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        // Each desktop's first call fails, whether it is GNOME's list-keys, the first set for
        // Cinnamon and MATE, or XFCE's listing, and nothing is called after it.
        EXPECT_EQ(stubs.calls().size(), 1) << "stops at the first refusal";
        // Removing fails as well, because the same tool refuses.
        EXPECT_FALSE(applyWallpaper(QString(), WallpaperStyle::Centered).ok);
    }

    // An XFCE desktop that lists no backdrops.
    stubs.add(QStringLiteral("xfconf-query"), 0, QString(), "/desktop-icons/style\n");
    setWallpaperBackendOverride(WallpaperBackend::Xfce);
    EXPECT_FALSE(applyWallpaper(bmp, WallpaperStyle::Centered).ok);

    // The tool is not installed at all.
    stubs.hideSystemPrograms();
    // With only the stub folder on PATH, deleting the gsettings script leaves no gsettings to
    // find.
    QFile::remove(QFileInfo(stubs.logPath()).absolutePath() + QStringLiteral("/gsettings"));
    setWallpaperBackendOverride(WallpaperBackend::Gnome);
    WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
    EXPECT_FALSE(r.ok);
    // The error names the missing tool.
    EXPECT_TRUE(r.error.contains(QLatin1String("gsettings"))) << r.error.toStdString();

    // A missing bitmap is never handed to the desktop.
    stubs.add(QStringLiteral("gsettings"));
    stubs.clearLog();
    r = applyWallpaper(folder.filePath(QStringLiteral("missing.bmp")), WallpaperStyle::Centered);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // No tool runs at all: the bitmap is checked first.
    EXPECT_TRUE(stubs.calls().isEmpty());
}

TEST_F(WallpaperBackendTest, AnUnwritableBitmapIsReported)
{
    QString path, error;
    // No picture at all.
    EXPECT_FALSE(writeWallpaperBitmap(QImage(), folder.path(), &path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The program folder is a plain file, or the bitmap's name is taken by a folder: both fail
    // whoever runs the test (a read-only folder would not stop root).
    const QString file = folder.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    error.clear();
    EXPECT_FALSE(writeWallpaperBitmap(testPicture(qRgb(1, 1, 1)), file, &path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The path is filled even on failure: the bitmap's name under the given folder.
    EXPECT_EQ(path, file + QStringLiteral("/Vistrel-Viewer.bmp"));

    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/Vistrel-Viewer.bmp")));
    error.clear();
    // The folder is given with a trailing slash. The write still aims at the name the folder has
    // taken, fails, and leaves that folder in place.
    EXPECT_FALSE(writeWallpaperBitmap(testPicture(qRgb(1, 1, 1)), blocked + QLatin1Char('/'), &path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/Vistrel-Viewer.bmp")).isDir());

    // A good write replaces the previous picture; the folder holds one bitmap and no leftovers.
    ASSERT_TRUE(writeWallpaperBitmap(testPicture(qRgb(9, 9, 9)), folder.path(), &path, &error));
    ASSERT_TRUE(writeWallpaperBitmap(testPicture(qRgb(7, 8, 9)), folder.path(), &path, &error));
    EXPECT_EQ(QImage(path).pixel(3, 3), qRgb(7, 8, 9));
    EXPECT_EQ(QImage(path).size(), QSize(24, 16));
    EXPECT_EQ(fileBytes(path).left(2), QByteArray("BM"));
    // The pattern *.bmp* also matches names with more after .bmp, so it would catch a leftover
    // file beside the bitmap; only the bitmap is there.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.bmp*")}, QDir::Files), QStringList{QStringLiteral("Vistrel-Viewer.bmp")});
}

// The disk fills while the bitmap or its alternating copy is written: the old file stays whole,
// nothing is left beside it, the desktop is not pointed at a cut file, and the reason is the
// system's (a bitmap used to say "Unknown error").
TEST_F(WallpaperBackendTest, AFullDiskKeepsTheBitmapAndItsCopyAndGivesTheReason)
{
    setWallpaperBackendOverride(WallpaperBackend::Gnome);
    const QString bmp = bitmap(qRgb(1, 2, 3));
    QStringList copies;
    // Two applies create both alternating copies, so the snapshot below covers the bitmap and both
    // copies.
    for (int i = 0; i < 2; ++i) { // both alternating names exist
        const WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        copies << r.appliedPath;
    }
    const QStringList names = vvtest::namesIn(folder.path());
    QMap<QString, QByteArray> before;
    for (const QString& n : names)
        before[n] = fileBytes(folder.filePath(n));
    // Compares the folder's names and each file's bytes with the snapshot taken above.
    const auto unchanged = [&] {
        EXPECT_EQ(vvtest::namesIn(folder.path()), names);
        for (const QString& n : names)
            EXPECT_EQ(fileBytes(folder.filePath(n)), before[n]) << n.toStdString();
    };

    QImage large(300, 200, QImage::Format_RGB32);
    large.fill(qRgb(40, 50, 60));
    // Run with a small picture and a larger one, so the failure is checked for two file sizes.
    for (const QImage& picture : {testPicture(qRgb(4, 5, 6)), large}) {
        SCOPED_TRACE(picture.width());
        const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(600, [&](QString& error) {
            QString path;
            return writeWallpaperBitmap(picture, folder.path(), &path, &error);
        });
        ASSERT_TRUE(run.ranToEnd);
        EXPECT_FALSE(run.ok);
        // The reason alone: it is the caller's message that names the file.
        EXPECT_EQ(run.text, vvtest::fileTooLargeReason()); // the caller's message names the file
        unchanged();
    }

    // The copy: the bitmap itself is whole, the copy beside it meets the full disk.
    stubs.clearLog();
    // The bitmap itself already exists in full; the limit now meets the copy that applyWallpaper
    // makes.
    const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(600, [&](QString& error) {
        const WallpaperResult r = applyWallpaper(bmp, WallpaperStyle::Centered);
        error = r.error;
        return r.ok;
    });
    ASSERT_TRUE(run.ranToEnd);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.text.endsWith(QStringLiteral(": ") + vvtest::fileTooLargeReason())) << run.text.toStdString();
    // Not even list-keys was called, so the copy is written before the desktop is asked anything.
    EXPECT_TRUE(stubs.calls().isEmpty()) << "the desktop was pointed at a file that was not written";
    unchanged();
}

TEST_F(WallpaperBackendTest, TheSystemCallTakesTheStyleFromTheRegistry)
{
    // For Cinnamon the first logged call sets picture-options, so that call's last argument is the
    // option.
    setWallpaperBackendOverride(WallpaperBackend::Cinnamon);
    const QString bmp = bitmap();
    const struct {
        const char* tile;
        const char* style;
        bool remove;
        const char* option;
    } cases[] = {
        {"0", "0", false, "'centered'"}, {"0", "2", false, "'stretched'"}, {"1", "0", false, "'wallpaper'"},
        {"1", "2", false, "'wallpaper'"}, {"1", "0", true, "'none'"},
    };
    for (const auto& c : cases) {
        RegistryKey key;
        ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue));
        ASSERT_TRUE(key.setString(QStringLiteral("TileWallpaper"), QLatin1String(c.tile)));
        ASSERT_TRUE(key.setString(QStringLiteral("WallpaperStyle"), QLatin1String(c.style)));
        key.close();
        stubs.clearLog();
        QString error;
        // The style comes from the two registry values written above, not from an argument. The
        // path given, or an empty one when removing, is then read back as the Wallpaper value.
        ASSERT_TRUE(SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, c.remove ? QString() : bmp,
                                          SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE, &error))
            << error.toStdString();
        ASSERT_FALSE(stubs.calls().isEmpty());
        EXPECT_EQ(stubs.calls()[0].last(), QLatin1String(c.option));
        ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeyQueryValue));
        QString wallpaper;
        ASSERT_TRUE(key.queryString(QStringLiteral("Wallpaper"), &wallpaper));
        EXPECT_EQ(wallpaper, c.remove ? QString() : bmp);
    }
    QString error;
    EXPECT_FALSE(SystemParametersInfoA(21, 0, bmp, 3, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(WallpaperStyleValues, FollowTheTwoRegistryValues)
{
    EXPECT_EQ(wallpaperStyleFromValues(QStringLiteral("0"), QStringLiteral("0")), WallpaperStyle::Centered);
    EXPECT_EQ(wallpaperStyleFromValues(QStringLiteral("0"), QStringLiteral("2")), WallpaperStyle::Stretched);
    EXPECT_EQ(wallpaperStyleFromValues(QStringLiteral("1"), QStringLiteral("0")), WallpaperStyle::Tiled);
    // Empty values give Centered.
    EXPECT_EQ(wallpaperStyleFromValues(QString(), QString()), WallpaperStyle::Centered);
}

TEST(WallpaperBackendChoice, FollowsTheSessionUnlessForced)
{
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    const QByteArray oldSession = qgetenv("XDG_SESSION_TYPE");
    // Both are unset so that the forcing variable, set later, and a Wayland session do not affect
    // the desktop cases.
    qunsetenv("VISTREL_VIEW_WALLPAPER_BACKEND");
    qunsetenv("XDG_SESSION_TYPE");
    using B = WallpaperBackend;
    const struct {
        const char* desktop;
        B backend;
    } cases[] = {
        {"GNOME", B::Gnome},        {"ubuntu:GNOME", B::Gnome}, {"Unity", B::Gnome},         {"Budgie:GNOME", B::Gnome},
        {"X-Cinnamon", B::Cinnamon}, {"MATE", B::Mate},         {"KDE", B::Kde},             {"kde", B::Kde},
        {"XFCE", B::Xfce},          {"LXDE", B::X11},           {"", B::X11},                {"Foo::XFCE:GNOME", B::Xfce},
    };
    for (const auto& c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(wallpaperBackend(), c.backend) << c.desktop;
    }
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // The variable wins over the desktop; an override set in code wins over the variable; an
    // unknown value is ignored, which leaves the desktop's backend.
    qputenv("VISTREL_VIEW_WALLPAPER_BACKEND", "XFCE");
    EXPECT_EQ(wallpaperBackend(), B::Xfce);
    setWallpaperBackendOverride(B::Kde);
    EXPECT_EQ(wallpaperBackend(), B::Kde);
    setWallpaperBackendOverride(std::nullopt);
    qputenv("VISTREL_VIEW_WALLPAPER_BACKEND", "nonsense");
    EXPECT_EQ(wallpaperBackend(), B::Gnome);
    qunsetenv("VISTREL_VIEW_WALLPAPER_BACKEND");

    // A Wayland desktop we do not know has no root window to draw on.
    qputenv("XDG_CURRENT_DESKTOP", "sway");
    qputenv("XDG_SESSION_TYPE", "wayland");
    // No backend at all, so applying a wallpaper fails.
    EXPECT_EQ(wallpaperBackend(), std::nullopt);
    EXPECT_FALSE(applyWallpaper(QString(), WallpaperStyle::Centered).ok);

    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    qputenv("XDG_SESSION_TYPE", oldSession);
}

// ---- the real D-Bus call, against a private bus and a stand-in Plasma --------------------------

class FakePlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    // The scripts received, in order. The test reads them only through a blocking queued call on
    // the object's thread.
    QStringList scripts;
    // Set from the test through the object's thread, in the same way.
    bool refuse = false;
public slots:
    QString evaluateScript(const QString& script)
    {
        scripts << script;
        // The caller receives a D-Bus error with this message, and the empty return value is not
        // sent.
        if (refuse)
            sendErrorReply(QStringLiteral("org.kde.PlasmaShell.Error"), QStringLiteral("no desktops"));
        return {};
    }
};

TEST_F(WallpaperBackendTest, PlasmaIsCalledOverTheSessionBus)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Skipped where dbus-daemon cannot be found.
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    // --print-address=1 writes the bus address to standard output, and --nofork keeps the daemon
    // as this QProcess's child so that kill ends it.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted());
    QByteArray address;
    // Reads until a whole line has arrived, or until 5 s pass with no output.
    while (!address.contains('\n') && bus.waitForReadyRead(5000))
        address += bus.readAllStandardOutput();
    address = address.trimmed();
    ASSERT_FALSE(address.isEmpty());
    // A session-bus connection opened after this reaches the private daemon.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // The stand-in answers from a thread of its own: the call under test blocks the main thread.
    QThread serviceThread;
    auto* shell = new FakePlasmaShell;
    // Moved to the service thread so that its slot runs there while the main thread waits inside
    // applyWallpaper.
    shell->moveToThread(&serviceThread);
    // The object is deleted on its own thread once that thread finishes.
    QObject::connect(&serviceThread, &QThread::finished, shell, &QObject::deleteLater);
    serviceThread.start();
    QStringList seen;
    auto scripts = [&] {
        // Waits for the stand-in's thread to have finished the call it answered.
        QStringList copy;
        // Blocks until the service thread has run the lambda, which comes after any call it was
        // already handling.
        QMetaObject::invokeMethod(shell, [&] { copy = shell->scripts; }, Qt::BlockingQueuedConnection);
        return copy;
    };
    {
        // A connection of its own, separate from the session connection, so the service can answer
        // calls made on that one.
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-plasma"));
        ASSERT_TRUE(service.isConnected());
        // ExportAllSlots makes evaluateScript callable at /PlasmaShell, and the service takes the
        // org.kde.plasmashell name.
        ASSERT_TRUE(service.registerObject(QStringLiteral("/PlasmaShell"), shell, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.kde.plasmashell")));

        setWallpaperBackendOverride(WallpaperBackend::Kde);
        WallpaperResult r = applyWallpaper(bitmap(), WallpaperStyle::Tiled);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        seen = scripts();
        ASSERT_EQ(seen.size(), 1);
        // FillMode 3 for Tiled, the same as in the script test.
        EXPECT_TRUE(seen[0].contains(QStringLiteral("d.writeConfig(\"FillMode\", 3);")));

        // Set on the service thread before the next call.
        QMetaObject::invokeMethod(shell, [&] { shell->refuse = true; }, Qt::BlockingQueuedConnection);
        r = applyWallpaper(QString(), WallpaperStyle::Centered);
        EXPECT_FALSE(r.ok);
        // The text of the D-Bus error reaches the result's error.
        EXPECT_TRUE(r.error.contains(QLatin1String("no desktops"))) << r.error.toStdString();
        EXPECT_EQ(scripts().size(), 2);
        // Unregistered inside the block, so the connection object is gone before
        // disconnectFromBus.
        service.unregisterObject(QStringLiteral("/PlasmaShell"));
    }
    // Drops the named connection; quitting the thread then deletes the object, and the daemon is
    // killed last.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-plasma"));
    serviceThread.quit();
    serviceThread.wait();
    bus.kill();
    bus.waitForFinished();
}

#include "wallpaper_backend_test.moc"
