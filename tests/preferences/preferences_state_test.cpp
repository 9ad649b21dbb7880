// The options dialog's state without widgets, and the stored background picture.
#include "AppState.h"
#include "FolderSearch.h"
#include "Fixtures.h"
#include "MenuBackground.h"
#include "PreferencesState.h"
#include "SettingsFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace vv;

namespace {

std::set<int> typesOn(const PreferenceValues& v)
{
    std::set<int> on;
    for (int k = 1; k <= kFileTypeCount; ++k)
        if (v.chkFileType[size_t(k)] == 1)
            on.insert(k);
    return on;
}

std::set<QString> namesOn(const PreferenceValues& v)
{
    std::set<QString> names;
    for (int k : typesOn(v))
        names.insert(PreferenceValues::fileTypeName(k));
    return names;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each quick selection leaves exactly its own types on, whatever was on before, and the search
// pattern built next follows (".jpe" only with JPG).
TEST(PreferencesState, QuickSelectionsLeaveExactlyTheirTypes)
{
    struct Case {
        const char* name;
        void (PreferencesState::*select)();
        std::set<QString> types;
        bool jpe;
    };
    const Case cases[] = {
        {"web", &PreferencesState::webFormats, {"GIF", "JPG", "PNG"}, true},
        {"portable", &PreferencesState::portableFormats, {"PBM", "PGM", "PNG", "PNM", "PPM"}, false},
        {"microsoft", &PreferencesState::microsoftFormats, {"BMP", "CUR", "DIB", "EMF", "ICO", "MSP", "RLE", "WMF"}, false},
    };
    AppState appState;
    PreferenceValues& values = appState.preferences; // the record the search reads
    PreferencesState state(values);
    for (const Case& c : cases) {
        for (bool startAllOn : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (startAllOn ? " from all on" : " from a mix"));
            if (startAllOn)
                state.selectAllTypes();
            else
                for (int k = 1; k <= kFileTypeCount; ++k)
                    values.chkFileType[size_t(k)] = k % 3 == 0 ? 1 : 0;
            (state.*c.select)();
            EXPECT_EQ(namesOn(values), c.types);
            const QString pattern = BuildFilePattern(appState);
            EXPECT_EQ(pattern.endsWith(QStringLiteral(";*.jpe")), c.jpe) << pattern.toStdString();
            EXPECT_EQ(pattern.count(QLatin1Char(';')), int(c.types.size()) - 1 + (c.jpe ? 1 : 0));
        }
    }
}

TEST(PreferencesState, SelectClearAndInvertCoverAll29Types)
{
    PreferenceValues values;
    PreferencesState state(values);
    state.clearAllTypes();
    EXPECT_TRUE(typesOn(values).empty());
    values.chkFileType[1] = values.chkFileType[13] = values.chkFileType[29] = 1;
    const auto before = values.chkFileType;
    state.invertSelections();
    EXPECT_EQ(typesOn(values).size(), 26u);
    EXPECT_EQ(values.chkFileType[13], 0);
    state.invertSelections();
    EXPECT_EQ(values.chkFileType, before);
    state.selectAllTypes();
    EXPECT_EQ(typesOn(values).size(), 29u);
    EXPECT_EQ(values.chkFileType[0], 0) << "index 0 is no type";
}

// The association boxes are the page's own: all on at first, and no operation on them reaches
// the search's file types.
TEST(PreferencesState, AssociationBoxesAreSeparateFromTheSearchTypes)
{
    PreferenceValues values;
    values.chkFileType[5] = 0;
    const PreferenceValues untouched = values;
    PreferencesState state(values);
    for (int k = 1; k <= kFileTypeCount; ++k)
        EXPECT_EQ(state.chkAssocFileType[size_t(k)], 1) << k;
    state.assocClearAll();
    state.assocInvertAll();
    state.chkAssocFileType[7] = 0;
    state.assocInvertAll();
    EXPECT_EQ(state.chkAssocFileType[7], 1);
    EXPECT_EQ(state.chkAssocFileType[8], 0);
    state.assocSelectAll();
    EXPECT_EQ(values.chkFileType, untouched.chkFileType);
}

TEST(PreferencesState, StretchRedrawTarget)
{
    const QString shown = QStringLiteral("/pics/holiday/Beach.jpg");
    const QString other = QStringLiteral("/pics/holiday/other.png");
    struct Case {
        const char* what;
        QString panel, display, selection, expected;
    };
    const Case cases[] = {
        // The panel shows names proper-cased, as FileNameOnly gives them.
        {"display entry shown", "Beach.Jpg", shown, other, shown},
        {"selection entry shown", "Other.Png", shown, other, other},
        {"neither shown", "Third.gif", shown, other, ""},
        {"empty panel shows nothing", "", shown, other, ""},
        {"case matters", "BEACH.JPG", shown, "", ""},
        {"panel with more text", "Beach.Jpg - not available", shown, "", shown},
        // Nothing selected in the display list: the shown preview of the selection list is
        // still drawn again (an empty name would otherwise count as shown and draw nothing).
        {"no display selection", "Other.Png", "", other, other},
        {"no selection at all", "Other.Png", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreferencesState::stretchRedrawTarget(c.panel, c.display, c.selection), c.expected) << c.what;
}

TEST(PreferencesState, UpDownStepsTheTypedNumberWithinItsRange)
{
    struct Case {
        QString text;
        int position, delta, expected;
    };
    const Case cases[] = {
        {"50", 100, +1, 51},   {"50", 100, -1, 49},   {"100", 100, +1, 100}, {"1", 1, -1, 1},
        {" 7 ", 100, +1, 8},   {"abc", 40, +1, 41},   {"", 40, -1, 39},      {"250", 100, -1, 100},
        {"-3", 50, +1, 1},     {"99999999999", 5, -1, 4}, // too long for a number: the position counts
    };
    for (const Case& c : cases) {
        int position = c.position;
        EXPECT_EQ(PreferencesState::upDownStep(c.text, position, c.delta, 1, 100), c.expected) << c.text.toStdString();
        EXPECT_EQ(position, c.expected);
    }
}

TEST(PreferencesState, AlternateBackgroundSwitchCarriesTheSelectButton)
{
    PreferenceValues values;
    PreferencesState state(values);
    state.setMenuAltBackground(true);
    EXPECT_EQ(values.chkMenuAltBackground, 1);
    EXPECT_TRUE(values.cmdMenuSelectEnabled);
    state.setMenuAltBackground(false);
    EXPECT_EQ(values.chkMenuAltBackground, 0);
    EXPECT_FALSE(values.cmdMenuSelectEnabled);
}

// ---------------------------------------------------------------- the stored background

struct MenuBackgroundTest : ::testing::Test {
    QTemporaryDir dir;
    QString appPath() const { return dir.path() + QStringLiteral("/app/"); }
    QString target() const { return appPath() + kMenuBackgroundFileName; }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(appPath())); }
    QString picture(const QString& name, const char* format, const QImage& img)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format)) << name.toStdString();
        return path;
    }
    static QImage filled(int w, int h, QColor c)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
};

// Every kind of picture the chooser offers is stored as a bitmap that reads back as the picture.
TEST_F(MenuBackgroundTest, ChosenPicturesAreStoredAsABitmap)
{
    const QImage red = filled(40, 30, QColor(200, 10, 10));
    QStringList sources = {picture("a.bmp", "BMP", red), picture("b.jpg", "JPG", red), picture("photo.png", "PNG", red)};
    // Run-length bitmaps (also under their own ".rle" name) and GIF come from the fixtures.
    sources << fixturePath("rle-bmp/boot.rle") << fixturePath("rle-bmp/rle8.bmp") << fixturePath("gif/bits4.gif");
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QImage expected = QImageReader(source).read();
        ASSERT_FALSE(expected.isNull());
        const MenuBackgroundResult r = storeMenuBackground(source, appPath());
        ASSERT_TRUE(r.stored) << r.message.toStdString();
        EXPECT_EQ(r.picture.size(), expected.size());
        EXPECT_TRUE(fileBytes(target()).startsWith("BM"));
        QImageReader reader(target());
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray("bmp"));
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), expected.size());
        const QPoint mid(back.width() / 2, back.height() / 2);
        EXPECT_TRUE(fixtures::near(back.pixel(mid), expected.convertToFormat(QImage::Format_RGB32).pixel(mid), 12));
        EXPECT_EQ(loadMenuBackground(appPath()).size(), expected.size());
    }
    EXPECT_EQ(QDir(appPath()).entryList(QDir::Files | QDir::Hidden), QStringList{kMenuBackgroundFileName})
        << "no temporary file left";
}

TEST_F(MenuBackgroundTest, TransparencyBecomesWhite)
{
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(0, 0, qRgba(0, 0, 255, 255));
    const MenuBackgroundResult r = storeMenuBackground(picture("t.png", "PNG", img), appPath());
    ASSERT_TRUE(r.stored);
    const QImage back(target());
    EXPECT_EQ(back.pixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
}

// A picture that cannot be read, or a bitmap that cannot be written, leaves the old bitmap and
// says why, naming the file.
TEST_F(MenuBackgroundTest, FailuresLeaveTheOldBitmapAndSayWhy)
{
    ASSERT_TRUE(storeMenuBackground(picture("old.bmp", "BMP", filled(10, 10, Qt::green)), appPath()).stored);
    const QByteArray old = fileBytes(target());

    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a picture at all");
    junk.close();
    for (const QString& bad : {junk.fileName(), dir.filePath("missing.bmp")}) {
        const MenuBackgroundResult r = storeMenuBackground(bad, appPath());
        EXPECT_FALSE(r.stored);
        EXPECT_TRUE(r.picture.isNull());
        EXPECT_TRUE(r.message.contains(bad)) << r.message.toStdString();
        EXPECT_EQ(fileBytes(target()), old);
    }

    // A program folder that cannot take the file (here a file stands where the folder should be,
    // which holds even for root).
    QFile blocker(dir.filePath("notafolder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString badApp = blocker.fileName() + QLatin1Char('/');
    const MenuBackgroundResult r = storeMenuBackground(picture("new.bmp", "BMP", filled(10, 10, Qt::blue)), badApp);
    EXPECT_FALSE(r.stored);
    EXPECT_TRUE(r.message.contains(badApp + kMenuBackgroundFileName)) << r.message.toStdString();
    EXPECT_EQ(fileBytes(target()), old);

    // A folder the user may not write to (permissions do not hold for root).
    if (geteuid() != 0) {
        QFile::setPermissions(appPath(), QFile::ReadOwner | QFile::ExeOwner);
        const MenuBackgroundResult ro = storeMenuBackground(dir.filePath("new.bmp"), appPath());
        QFile::setPermissions(appPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(ro.stored);
        EXPECT_TRUE(ro.message.contains(target())) << ro.message.toStdString();
        EXPECT_EQ(fileBytes(target()), old);
    }
}

TEST_F(MenuBackgroundTest, NoStoredPictureLoadsNothing)
{
    EXPECT_TRUE(loadMenuBackground(appPath()).isNull());
}
