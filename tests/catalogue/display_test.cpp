/*
 * Tests the main window's picture display from end to end. Each test builds a catalogue over its
 * own AppState and CommandTable, loads a generated 3000 x 1000 red PNG through Form_Load as a
 * quoted command line, and pumps events. The checks then read the right-hand list, the count and
 * current-picture labels, the status bar panels and the picture pane's image rectangle. Pictures
 * are stepped with NextPicture/PreviousPicture or by setting the list's current row. Expected
 * rectangles are computed with fitSize and centredIn from the pane's own width and height, so they
 * hold whatever size the window takes.
 */
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "StatusBar.h"
#include "preferences/PreferenceValues.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vv;

namespace {

// Writes a solid-colour RGB32 picture of the given size into the temporary folder. A failed save
// is recorded as a test failure, but the path is still returned.
QString makePicture(const QTemporaryDir& dir, const QString& name, int w, int h, QColor colour)
{
    const QString path = dir.filePath(name);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(path));
    return path;
}

// Pumps the event loop for a fixed 100 ms rather than waiting on a condition, so that work the
// load queued has a chance to run before anything is checked.
void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QApplication::processEvents();
}

// Starts the program with a picture on its command line, anew for each test.
struct DisplayTest : ::testing::Test {
    QTemporaryDir dir;
    QString first;
    // The catalogue over a state and a command table of the test's own.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    // Members are built in declaration order, so state and commands exist before catalogue takes
    // them, and w is read from the catalogue only after the catalogue is built.
    Dekora2* w = &catalogue.mainWindow();

    void SetUp() override
    {
        first = makePicture(dir, QStringLiteral("wide picture.png"), 3000, 1000, Qt::red);
        // The quotes wrap the path as a command line carries a name with a space. ASSERT ends
        // SetUp, and so the test, if the load is refused.
        ASSERT_TRUE(w->Form_Load(QLatin1Char('"') + first + QLatin1Char('"')));
        settle();
    }
};

} // namespace

TEST_F(DisplayTest, CommandLinePictureIsTheOnlyEntryShownFittedAndCentred)
{
    EXPECT_TRUE(state.OpenedFromCommandLine);
    ASSERT_EQ(w->LstRight->count(), 1);
    EXPECT_EQ(w->LstRight->text(0), first);
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("1"));
    // Panel 2 shows the file name in title case, so "wide picture.png" becomes "Wide Picture.Png".
    // Panel 3 shows width X height X bits, and an RGB32 picture saved as PNG reports 24.
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Wide Picture.Png"));
    EXPECT_EQ(w->StatusBar1->panelText(3), QStringLiteral("3000 X 1000 X 24"));
    EXPECT_EQ(w->StatusBar1->panelText(4), QStringLiteral("100%"));
    EXPECT_FALSE(w->StatusBar1->panelPicture(2).isNull());

    const int bw = w->Picture1->width(), bh = w->Picture1->height();
    // The expected placement comes from the pane's current size, so the check does not depend on
    // the window's geometry.
    const QRectF expected = centredIn(fitSize(3000, 1000, bw, bh), bw, bh);
    EXPECT_EQ(w->Picture1->image1Rect(), expected);
    EXPECT_TRUE(w->Picture1->image1Visible());
    // The view decoded for the pane, not the whole picture, yet reports the stored size.
    EXPECT_EQ(catalogue.engineWindow().Picture1->ImageWidth(), 3000);
}

TEST_F(DisplayTest, NextAndPreviousWrapAround)
{
    const QString second = makePicture(dir, QStringLiteral("tall.png"), 100, 900, Qt::blue);
    const QString third = makePicture(dir, QStringLiteral("small.png"), 40, 30, Qt::green);
    // Entries go straight into the list and the count label is set by hand, with no search. Row 0
    // is selected before stepping.
    w->LstRight->list()->append(second);
    w->LstRight->list()->append(third);
    w->lblCount->setText(QStringLiteral("3"));
    w->LstRight->setCurrentRow(0);

    // CurrentIndex counts from 1: two steps go 1 to 2 to 3, the third wraps to 1, and
    // PreviousPicture from 1 wraps back to 3.
    catalogue.display().NextPicture();
    EXPECT_EQ(state.CurrentIndex, 2);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Tall.Png"));
    catalogue.display().NextPicture();
    EXPECT_EQ(w->StatusBar1->panelText(3), QStringLiteral("40 X 30 X 24"));
    catalogue.display().NextPicture();
    EXPECT_EQ(state.CurrentIndex, 1);
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("1"));
    catalogue.display().PreviousPicture();
    EXPECT_EQ(state.CurrentIndex, 3);
    const int bw = w->Picture1->width(), bh = w->Picture1->height();
    EXPECT_EQ(w->Picture1->image1Rect(), centredIn(QSize(40, 30), bw, bh)); // small pictures keep their size
}

TEST_F(DisplayTest, StretchFillsThePaneAndMissingFilesKeepThePicture)
{
    // Stretch is on only for this one draw and is cleared again, so the missing-file check below
    // runs unstretched.
    state.preferences.chkStretch = 1;
    catalogue.display().DrawPicture(first, 0, 1.0f);
    EXPECT_EQ(w->Picture1->image1Rect(), QRectF(0, 0, w->Picture1->width(), w->Picture1->height()));
    state.preferences.chkStretch = 0;

    const QRectF before = w->Picture1->image1Rect();
    // gone.jpg is never created; selecting it must mark the name as not available and leave the
    // previous picture's rectangle as it was.
    w->LstRight->list()->append(dir.filePath(QStringLiteral("gone.jpg")));
    w->lblCount->setText(QString::number(w->LstRight->count()));
    w->LstRight->setCurrentRow(w->LstRight->count() - 1);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Gone.Jpg - Not Available"));
    EXPECT_EQ(w->Picture1->image1Rect(), before);
}

TEST_F(DisplayTest, UndecodableFileShowsEmptyPaneAndZeroSize)
{
    // The file holds plain text under a .png name, so decoding fails; panel 3 shows all zeros and
    // the pane holds a null picture.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    w->LstRight->list()->append(bad);
    w->lblCount->setText(QString::number(w->LstRight->count()));
    w->LstRight->setCurrentRow(w->LstRight->count() - 1);
    EXPECT_EQ(w->StatusBar1->panelText(3), QStringLiteral("0 X 0 X 0"));
    EXPECT_TRUE(w->Picture1->image1Picture().isNull());
}
