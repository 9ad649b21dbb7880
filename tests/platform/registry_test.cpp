/*
 * Exercises the registry-like store behind RegistryKey, in which keys under RegRoot::CurrentUser
 * become sections of a text file and values are written with setString and read with queryString.
 * Before each test the fixture points the store at a file in a fresh temporary folder, and
 * afterwards it clears that setting, so tests share no values. The cases cover names compared
 * without case, escaping of awkward text, refusal of malformed keys and of the wrong access,
 * skipping of damaged lines, and writes that fail because the folder, the file name or the disk
 * space is not available, in which case the old file must stay as it was.
 */
#include "FileSizeLimit.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vv::platform;

namespace {

// Opens a new key with query access for every lookup. found receives the result of queryString;
// the returned string starts empty and holds whatever queryString put in it.
QString query(const QString& keyPath, const QString& name, bool* found = nullptr)
{
    RegistryKey key;
    // EXPECT rather than ASSERT, because ASSERT works only in functions that return void.
    EXPECT_TRUE(key.open(RegRoot::CurrentUser, keyPath, KeyQueryValue));
    QString value;
    const bool ok = key.queryString(name, &value);
    if (found)
        *found = ok;
    return value;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The file lies in a "reg" subfolder that does not exist yet, and the first test reads it
        // there after writing, so a write has to create that folder.
        RegistryKey::setFileForTests(dir.filePath(QStringLiteral("reg/registry.ini")));
    }
    // Cleared with an empty path so that no later test writes into this folder, which is deleted
    // along with the fixture.
    void TearDown() override { RegistryKey::setFileForTests({}); }
    QTemporaryDir dir;
};

} // namespace

TEST(RegistryPath, LivesInTheConfigFolder)
{
    // The test main points the config folder at a temporary one.
    EXPECT_TRUE(registryFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    // The file's own name is fixed, whatever folder holds it.
    EXPECT_TRUE(registryFilePath().endsWith(QLatin1String("/registry.ini")));
}

TEST_F(RegistryTest, ValuesSurviveTheFileAndCompareWithoutCase)
{
    // Holds quotes, backslashes, a line break, a carriage return, a tab, an equals sign, brackets,
    // a semicolon and non-ASCII letters, so the value comes back equal only if every one of them
    // is escaped on write and restored on read.
    const QString tricky = QStringLiteral("a \"quoted\" \\ back\\slash\nline two\r\tend = [x] ; ü€");
    {
        RegistryKey key;
        ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue));
        ASSERT_TRUE(key.setString(QStringLiteral("TileWallpaper"), QStringLiteral("0")));
        ASSERT_TRUE(key.setString(QStringLiteral("WallpaperStyle"), QStringLiteral("2")));
        ASSERT_TRUE(key.setString(QStringLiteral("Odd \"name\" = \\"), tricky));
        // The same name as TileWallpaper with only the case changed. It replaces that value, and
        // the file check below shows that the first spelling is the one kept.
        ASSERT_TRUE(key.setString(QStringLiteral("tilewallpaper"), QStringLiteral("1")));  // same value, other case
        key.close();
        RegistryKey other;
        // A second key holding a value of the same name, to show that values are kept per key.
        ASSERT_TRUE(other.open(RegRoot::CurrentUser, QStringLiteral("Software\\Other"), KeySetValue));
        ASSERT_TRUE(other.setString(QStringLiteral("TileWallpaper"), QStringLiteral("other")));
    }
    // Both the key path and the value name differ in case from the ones written, and the later
    // value "1" comes back.
    EXPECT_EQ(query(QStringLiteral("CONTROL PANEL\\desktop"), QStringLiteral("TILEWALLPAPER")), QStringLiteral("1"));
    EXPECT_EQ(query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("WallpaperStyle")), QStringLiteral("2"));
    EXPECT_EQ(query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Odd \"name\" = \\")), tricky);
    EXPECT_EQ(query(QStringLiteral("Software\\Other"), QStringLiteral("TileWallpaper")), QStringLiteral("other"));
    bool found = true;
    query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Missing"), &found);
    EXPECT_FALSE(found);
    // "Control Panel" is only the first part of the written key's path; the key opens, but no
    // value is found in it.
    query(QStringLiteral("Control Panel"), QStringLiteral("TileWallpaper"), &found);  // parent keys hold nothing
    EXPECT_FALSE(found);

    // One section per key, one line per value (the case of the first write is kept).
    QFile f(dir.filePath(QStringLiteral("reg/registry.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Counted in the raw file: a single section header and a single TileWallpaper line, in the
    // first spelling, even though two writes touched that value.
    EXPECT_EQ(text.count(QStringLiteral("[HKEY_CURRENT_USER\\Control Panel\\Desktop]")), 1);
    EXPECT_EQ(text.count(QStringLiteral("\"TileWallpaper\"=\"1\"")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("tilewallpaper"), Qt::CaseSensitive));
}

TEST_F(RegistryTest, MalformedKeysAndWrongAccessAreRefused)
{
    RegistryKey key;
    QString error;
    // Refused paths: an empty one, a leading or trailing backslash, an empty part between two
    // backslashes, a line break, and a closing bracket, which would end a section header early.
    for (const QString& bad : {QString(), QStringLiteral("\\Desktop"), QStringLiteral("Control Panel\\"),
                               QStringLiteral("A\\\\B"), QStringLiteral("A\nB"), QStringLiteral("A]B")}) {
        error.clear();
        EXPECT_FALSE(key.open(RegRoot::CurrentUser, bad, KeyAllAccess, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // A failed open leaves the key closed, so the next checks start from a key that is not
        // open.
        EXPECT_FALSE(key.isOpen());
    }
    // An access mask of 0 grants nothing, so the open fails.
    EXPECT_FALSE(key.open(RegRoot::CurrentUser, QStringLiteral("A"), 0));
    EXPECT_FALSE(key.setString(QStringLiteral("v"), QStringLiteral("x"), &error));  // not open

    ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("A"), KeyQueryValue));
    // Opened with query access only, so writing is refused.
    EXPECT_FALSE(key.setString(QStringLiteral("v"), QStringLiteral("x"), &error));
    ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("A"), KeySetValue));
    // An empty value name and a name with a line break are both refused; the plain name after them
    // works, which shows that the key itself can be written.
    EXPECT_FALSE(key.setString(QString(), QStringLiteral("x"), &error));
    EXPECT_FALSE(key.setString(QStringLiteral("two\nlines"), QStringLiteral("x"), &error));
    ASSERT_TRUE(key.setString(QStringLiteral("v"), QStringLiteral("x"), &error));
    QString value;
    // KeySetValue alone does not allow reading.
    EXPECT_FALSE(key.queryString(QStringLiteral("v"), &value, &error));  // opened for writing only
    key.close();
    EXPECT_FALSE(key.isOpen());
}

TEST_F(RegistryTest, UnwritableStoreIsReportedAndTheOldFileKept)
{
    // The store's folder is a plain file: nothing can be created under it (even for root).
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile b(blocker);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.close();
    // The store's file would sit under a plain file, so its folder cannot be made.
    RegistryKey::setFileForTests(blocker + QStringLiteral("/registry.ini"));
    RegistryKey key;
    // Opening still succeeds here; the failure shows only at setString.
    ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeyAllAccess));
    QString error;
    EXPECT_FALSE(key.setString(QStringLiteral("TileWallpaper"), QStringLiteral("0"), &error));
    EXPECT_FALSE(error.isEmpty());

    // The store's file name is taken by a folder: the write fails, the folder is untouched.
    const QString taken = dir.filePath(QStringLiteral("taken.ini"));
    // A folder that is not empty takes the store's file name; the last check shows that the failed
    // write left it and its content where they were.
    ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/inside")));
    RegistryKey::setFileForTests(taken);
    error.clear();
    EXPECT_FALSE(key.setString(QStringLiteral("TileWallpaper"), QStringLiteral("0"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(taken + QStringLiteral("/inside")).isDir());
}

TEST_F(RegistryTest, DamagedLinesAreSkipped)
{
    const QString path = dir.filePath(QStringLiteral("reg/registry.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("reg")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines end in CRLF. Before the valid line, one value line comes before any section; after
    // it, one line has no closing quote, one has an unknown escape, one is not a value line, and
    // one has spaces around the equals sign.
    f.write("\"Orphan\"=\"no key\"\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
            "\"TileWallpaper\"=\"1\"\r\n"
            "\"Broken\"=\"unterminated\r\n"
            "\"BadEscape\"=\"\\q\"\r\n"
            "garbage line\r\n"
            "\"WallpaperStyle\" = \"2\"\r\n");
    f.close();
    bool found = false;
    EXPECT_EQ(query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("TileWallpaper"), &found), QStringLiteral("1"));
    EXPECT_TRUE(found);
    // Each damaged line is dropped on its own, and none of them hides the valid value near it.
    for (const char* name : {"Orphan", "Broken", "BadEscape", "WallpaperStyle"}) {
        query(QStringLiteral("Control Panel\\Desktop"), QString::fromLatin1(name), &found);
        EXPECT_FALSE(found) << name;
    }
    // A write keeps what could be read.
    RegistryKey key;
    ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue));
    // The file is written again from what was read, and TileWallpaper is still there afterwards.
    ASSERT_TRUE(key.setString(QStringLiteral("WallpaperStyle"), QStringLiteral("0")));
    EXPECT_EQ(query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("TileWallpaper")), QStringLiteral("1"));
}

// The disk fills while a value is set: the store keeps every value it had, nothing is left beside
// it, and the reason is the system's.
TEST_F(RegistryTest, AFullDiskKeepsTheStoreAndGivesTheReason)
{
    {
        RegistryKey key;
        ASSERT_TRUE(key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue));
        // A known store with two values, whose bytes are kept below for comparison.
        ASSERT_TRUE(key.setString(QStringLiteral("TileWallpaper"), QStringLiteral("1")));
        ASSERT_TRUE(key.setString(QStringLiteral("Wallpaper"), QStringLiteral("/home/someone/old.bmp")));
    }
    const QString file = dir.filePath(QStringLiteral("reg/registry.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    // Size limits in bytes. Each is smaller than the file would be once it holds the 300-character
    // value, so every write meets the limit.
    for (const qint64 limit : {0, 60, 200}) {
        SCOPED_TRACE(limit);
        // The key is opened and written inside the limited run, and the checks below read how it
        // went through ranToEnd, ok and text.
        const vvtest::LimitedRun run = vvtest::runWithFileSizeLimit(limit, [&](QString& error) {
            RegistryKey key;
            return key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeySetValue)
                   && key.setString(QStringLiteral("Wallpaper"), QString(300, u'w'), &error);
        });
        ASSERT_TRUE(run.ranToEnd);
        EXPECT_FALSE(run.ok);
        // The text ends with ": " followed by the system's reason for a file grown too large, so
        // that message comes after something else.
        EXPECT_TRUE(run.text.endsWith(QStringLiteral(": ") + vvtest::fileTooLargeReason())) << run.text.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Byte for byte the same as before the failed write.
        EXPECT_EQ(f.readAll(), old);
        f.close();
        // No temporary or partial file is left beside the store.
        EXPECT_EQ(vvtest::namesIn(dir.filePath(QStringLiteral("reg"))), QStringList{QStringLiteral("registry.ini")});
    }
    // Read through a new key after all three failures: the old value is the one still there.
    EXPECT_EQ(query(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Wallpaper")), QStringLiteral("/home/someone/old.bmp"));
}
