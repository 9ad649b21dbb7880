/*
 * Tests what the main window's status bar shows once the engine window's Picture1 has a file
 * loaded and UpdateStatusBar is called with a text and a measure flag. Panel 2 shows the text with
 * each word capitalised, plus a picture badge for some picture names; panel 3 shows width X height
 * X depth when the flag is 1 and stays empty when it is 0. Each test loads its picture before
 * updating, because the size comes from Picture1 and not from the text.
 */
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "StatusBar.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vv;

namespace {
// Members are built in declaration order: state and commands must come before catalogue, which
// takes them by reference, and bar must come after catalogue.
struct StatusBarTest : ::testing::Test {
    QTemporaryDir dir;
    // The catalogue over a state and a command table of the test's own.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    StatusBar1* bar = catalogue.mainWindow().StatusBar1;

    QString picture(const QString& name, int w, int h)
    {
        const QString path = dir.filePath(name);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
};
} // namespace

TEST_F(StatusBarTest, MeasuredPictureShowsNameSizeDepthAndBadge)
{
    const QString path = picture(QStringLiteral("BEACH.BMP"), 640, 480);
    ASSERT_TRUE(catalogue.engineWindow().Picture1->setFileName(path));
    catalogue.statusBar().UpdateStatusBar(path, 1);
    // "BEACH.BMP" becomes "Beach.Bmp": the first letter of each word is upper case and the rest
    // lower case.
    EXPECT_EQ(bar->panelText(2), QStringLiteral("Beach.Bmp"));
    EXPECT_EQ(bar->panelText(3), QStringLiteral("640 X 480 X 24"));
    EXPECT_FALSE(bar->panelPicture(2).isNull());
}

TEST_F(StatusBarTest, BadgeRules)
{
    const QString path = picture(QStringLiteral("photo.bmp"), 8, 8);
    ASSERT_TRUE(catalogue.engineWindow().Picture1->setFileName(path));
    struct Case { const char* text; int measure; const char* panel2; bool badge; };
    const Case cases[] = {
        {"/x/photo.jpe", 1, "Photo.Jpe", false},                    // no badge for .jpe
        {"/x/photo.jpeg", 1, "Photo.Jpeg", false},                  // "jpeg" lacks the full stop
        {"/x/beach.jpg", 1, "Beach.Jpg", true},
        {"beach.jpg - not available", 0, "Beach.Jpg - Not Available", false},
        {"/x/a.TIF", 1, "A.Tif", true},
        {"Search Status: Searching Folders", 0, "Search Status: Searching Folders", false},
        {"/x/straße.jpg", 1, "Straße.Jpg", true},                   // "ß" has no one-letter capital
        {"straße.jpg - not available", 0, "Straße.Jpg - Not Available", false},
    };
    for (const Case& c : cases) {
        catalogue.statusBar().UpdateStatusBar(QString::fromUtf8(c.text), c.measure);
        EXPECT_EQ(bar->panelText(2), QString::fromUtf8(c.panel2)) << c.text;
        EXPECT_EQ(!bar->panelPicture(2).isNull(), c.badge) << c.text;
        // Only unmeasured cases check that panel 3 is empty; measured ones show the loaded 8 x 8
        // picture, whatever name the text gives.
        if (c.measure == 0) {
            EXPECT_EQ(bar->panelText(3), QString()) << c.text;
        }
    }
}

// An empty text clears both panels but keeps the badge set by the previous call.
TEST_F(StatusBarTest, EmptyTextLeavesTheBadge)
{
    catalogue.statusBar().UpdateStatusBar(QStringLiteral("/x/a.png"), 0);
    ASSERT_FALSE(bar->panelPicture(2).isNull());
    catalogue.statusBar().UpdateStatusBar(QString(), 0);
    EXPECT_EQ(bar->panelText(2), QString());
    EXPECT_EQ(bar->panelText(3), QString());
    EXPECT_FALSE(bar->panelPicture(2).isNull());
}

TEST_F(StatusBarTest, FailedLoadMeasuresZero)
{
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A PNG signature followed by bytes that are not PNG data, so the load fails.
    f.write("\x89PNG\r\n\x1a\n garbage");
    f.close();
    // The result is not checked because the load is meant to fail; panel 3 then reads 0 X 0 X 0.
    catalogue.engineWindow().Picture1->setFileName(path);
    catalogue.statusBar().UpdateStatusBar(path, 1);
    EXPECT_EQ(bar->panelText(3), QStringLiteral("0 X 0 X 0"));
}
