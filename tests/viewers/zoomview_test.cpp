#include "ViewersFixture.h"

#include "ExifOrientation.h"
#include "Fixtures.h"

#include "Decode.h"
#include "DecodeBudget.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "PanelBar.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "ZoomSteps.h"
#include "ZoomTiles.h"
#include "frmZoomView.h"

#include <QApplication>
#include <QBuffer>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <chrono>
#include <memory>
#include <thread>

using namespace vv;
using vv::test::withOrientation;
using namespace vv::zoomview;

namespace {

// Every pixel different: the colour names its place.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 3 % 256));
    return img;
}

QImage composeTiles(const QImage& picture, const ZoomMapping& map)
{
    QImage out(map.shown, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    for (int ty = 0; ty * ZoomTiles::kTile < map.shown.height(); ++ty)
        for (int tx = 0; tx * ZoomTiles::kTile < map.shown.width(); ++tx)
            p.drawImage(tx * ZoomTiles::kTile, ty * ZoomTiles::kTile, ZoomTiles::makeTile(picture, map, tx, ty));
    return out;
}

ZoomMapping mappingFor(const QImage& picture, double zoom)
{
    ImageEngine engine;
    engine.setPicture(picture);
    EXPECT_TRUE(engine.setZoom(zoom));
    return engine.zoomMapping();
}

} // namespace

TEST(ZoomSteps, TableOfTheSixteenSteps)
{
    struct Row {
        int item;
        double factor;
        const char* caption;
        int key;
        const char* button;
        const char* tip;
    };
    const Row rows[] = {
        {1, 0.25, "25 %", 0, ".25x", "Zoom Image to 25%"},
        {3, 0.75, "75 %", 0, ".75x", "Zoom Image to 75%"},
        {4, 1, "100 %", Qt::Key_F1, "1x", "Zoom Image to 100%"},
        {5, 1.25, "125 %", 0, "1.25x", "Zoom Image to 125%"},
        {8, 2, "200 %", Qt::Key_F2, "2x", "Zoom Image to 200%"},
        {9, 3, "300 %", Qt::Key_F3, "3x", "Zoom Image to 300%"},
        {11, 5, "500 %", Qt::Key_F5, "5x", "Zoom Image to 500%"},
        {15, 9, "900 %", Qt::Key_F9, "9x", "Zoom Image to 900%"},
        {16, 10, "1,000 %", Qt::Key_F11, "10x", "Zoom Image to 1000%"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_DOUBLE_EQ(stepFactor(r.item), r.factor);
        EXPECT_EQ(stepCaption(r.item), QString::fromUtf8(r.caption));
        EXPECT_EQ(stepShortcutKey(r.item), r.key);
        EXPECT_EQ(buttonCaption(r.item), QString::fromUtf8(r.button));
        EXPECT_EQ(buttonToolTip(r.item), QString::fromUtf8(r.tip));
    }
}

TEST(ZoomSteps, PanelTextsAndTheMessage)
{
    const struct {
        quint32 colour;
        const char* text;
    } colours[] = {
        {0x000000FF, "Color: 0000FF RGB=255,000,000"}, // pure red reads backwards
        {0x000080FF, "Color: 0080FF RGB=255,128,000"},
        {0x00000000, "Color: 000000 RGB=000,000,000"},
        {0x00FFFFFF, "Color: FFFFFF RGB=255,255,255"},
        {0x00010203, "Color: 010203 RGB=003,002,001"},
    };
    for (const auto& c : colours)
        EXPECT_EQ(colourPanel(c.colour), QString::fromUtf8(c.text));

    EXPECT_EQ(locationPanel(10, 20, 3 * 15, 2.5 * 15), QStringLiteral("Location: 13 X 22.5"));
    EXPECT_EQ(locationPanel(0, 0, 0, 0), QStringLiteral("Location: 0 X 0"));
    EXPECT_EQ(sizePanel(640, 480, 24), QStringLiteral("640 X 480 X 24"));
    EXPECT_EQ(fileSizePanel(0), QStringLiteral("File Size: "));
    const QString sep = QLocale().groupSeparator();
    EXPECT_EQ(fileSizePanel(1234567), QStringLiteral("File Size: 1") + sep + QStringLiteral("234") + sep + QStringLiteral("567"));
    EXPECT_EQ(zoomPanel(2.5), QStringLiteral("Zoom= 250"));
    EXPECT_EQ(zoomPanel(1.0099), QStringLiteral("Zoom= 101"));
    EXPECT_EQ(tooLargeMessage(3, 16), QStringLiteral("Zoom level is too large!  Remaining at 300% zoom.  "
                                                     "Please try a zoom setting lower than 1,000 %."));
    EXPECT_EQ(tooLargeMessage(1.25, 11), QStringLiteral("Zoom level is too large!  Remaining at 125% zoom.  "
                                                        "Please try a zoom setting lower than 500 %."));
}

TEST(ZoomSteps, ArrowKeysStepTwentyPixelsWithinTheLimits)
{
    const struct {
        int key;
        ScrollPosition from;
        ScrollPosition to;
    } rows[] = {
        {37, {10, 50}, {0, 50}},    // left at 10: to 0
        {37, {45, 50}, {25, 50}},
        {39, {95, 50}, {100, 50}},  // right 5 below the maximum: to the maximum
        {39, {20, 50}, {40, 50}},
        {38, {0, 5}, {0, 0}},
        {40, {0, 45}, {0, 60}},     // down past the maximum of 60
        {40, {0, 20}, {0, 40}},
        {65, {33, 44}, {33, 44}},   // any other key
        {13, {33, 44}, {33, 44}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(scrolledByKey(r.key, r.from, 100, 60), r.to) << "key " << r.key;
}

TEST(ZoomTilesTest, EnlargedTilesRepeatOneHeldPixelPerShownPixel)
{
    const QImage picture = pattern(100, 60);
    for (double zoom : {1.0, 1.25, 1.75, 2.0, 3.0, 5.0}) {
        SCOPED_TRACE(zoom);
        const ZoomMapping map = mappingFor(picture, zoom);
        const QImage shown = composeTiles(picture, map);
        ASSERT_EQ(shown.size(), QSize(int(std::lround(100 * zoom)), int(std::lround(60 * zoom))));
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                wrong += shown.pixel(x, y) != picture.pixel(int(x / zoom + 1e-9), int(y / zoom + 1e-9));
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ZoomTilesTest, ShrunkTilesMeetWithoutSeams)
{
    // Smooth gradients: a seam between tiles would show as a jump.
    QImage picture(1920, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x / 8 % 256, y / 5 % 256, 128));
    for (double zoom : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(zoom);
        const ZoomMapping map = mappingFor(picture, zoom);
        const QImage shown = composeTiles(picture, map);
        const QImage whole = scaledTo(picture, map.shown.width(), map.shown.height());
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = whole.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b))});
            }
        EXPECT_LE(worst, 2);
    }
}

TEST(ZoomTilesTest, TheLargestZoomKeepsOnlyTheTilesInView)
{
    // 3000 x 2000 at 1000 % is 30000 x 20000 shown pixels (2.4 GB if it were made whole).
    const QImage picture = pattern(3000, 2000);
    ImageEngine engine;
    engine.setPicture(picture);
    engine.setScaleMode(ImageEngine::Pixels);
    ASSERT_TRUE(engine.setZoom(10));
    engine.resize(800, 600);
    ZoomTiles tiles;
    QImage surface(800, 600, QImage::Format_RGB32);
    const int inView = (800 / ZoomTiles::kTile + 2) * (600 / ZoomTiles::kTile + 2);
    for (int step = 0; step < 40; ++step) {
        engine.setScrollX(step * 731);
        engine.setScrollY(step * 487);
        QPainter p(&surface);
        tiles.draw(p, picture, engine.zoomMapping(), QPoint(engine.ScrollX(), engine.ScrollY()), surface.rect());
        p.end();
        ASSERT_LE(tiles.tileCount(), 2 * inView);
        // What is drawn is what Point reads.
        EXPECT_EQ(surface.pixel(17, 23) & 0xFFFFFF, [&] {
            const quint32 c = engine.Point(17, 23);
            return quint32(qRgb(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255))) & 0xFFFFFF;
        }());
    }
    EXPECT_LE(tiles.bytesHeld(), qint64(2 * inView) * ZoomTiles::kTile * ZoomTiles::kTile * 4);
    EXPECT_EQ(engine.ScrollMaxX(), 30000 - 800);
    EXPECT_EQ(engine.ScrollMaxY(), 20000 - 600);
    // The widget itself draws at that zoom too.
    engine.setScrollX(15000);
    const QImage grabbed = engine.grab().toImage();
    EXPECT_EQ(grabbed.pixel(0, 0) & 0xFFFFFF, picture.pixel(1500, engine.ScrollY() / 10) & 0xFFFFFF);
}

// A small repaint (a menu closing over the picture) keeps the tiles of the rest of the view: the
// next full paint makes none again.
TEST(ZoomTilesTest, APartialRepaintKeepsTheTilesOfTheWholeView)
{
    const QImage picture = pattern(1000, 800);
    const ZoomMapping map = mappingFor(picture, 2.0);
    QImage surface(1200, 960, QImage::Format_RGB32); // 5 x 4 tiles
    ZoomTiles tiles;
    {
        QPainter p(&surface);
        tiles.draw(p, picture, map, QPoint(0, 0), surface.rect());
    }
    ASSERT_EQ(tiles.tileCount(), 20);
    {
        QPainter p(&surface);
        tiles.draw(p, picture, map, QPoint(0, 0), QRect(10, 10, 5, 5));
    }
    EXPECT_EQ(tiles.tileCount(), 20);
}

namespace {

struct ZoomViewerTest : vvtest::ViewersTest {
    void TearDown() override
    {
        flushDeletes();
        ViewersTest::TearDown();
    }
    // Closes the viewer as its own Exit does.
    void unloadZoomView()
    {
        if (frmZoomView* v = browsing.zoomView.ifLoaded())
            v->unload();
    }
    // The viewer shown (not modal) on the main view's picture, as the opener shows it.
    frmZoomView* shownViewer(QSize size = QSize(800, 600))
    {
        frmZoomView* v = browsing.zoomView.get();
        v->takePictureOf(*view());
        v->resize(size);
        v->show();
        v->Form_Activate();
        activate(v);
        return v;
    }
    static int checkedItem(frmZoomView* v)
    {
        int found = 0;
        for (int i = 1; i <= kZoomSteps; ++i)
            if (v->mnuZoomLevel[i]->isChecked())
                found = found ? -1 : i; // -1: more than one mark
        return found;
    }
    static void moveMouse(QWidget* target, QPointF at)
    {
        QMouseEvent e(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
};

} // namespace

TEST_F(ZoomViewerTest, OpensOnTheShownPictureAt100AndTheReturnKeepsItsEdits)
{
    const QString first = picture(QStringLiteral("first.png"), 64, 48, Qt::red);
    show({first, picture(QStringLiteral("second.png"), 30, 20, Qt::blue)});
    ASSERT_EQ(state().CurrentFile, first);
    ASSERT_TRUE(view()->Rotate(1)); // an edit the file does not have
    ASSERT_EQ(view()->ImageWidth(), 48);

    for (int opening = 1; opening <= 2; ++opening) {
        whileModal([&] { w->menus.action(QStringLiteral("mnuPictureViewer"))->trigger(); },
                   [&] {
                       ASSERT_TRUE(browsing.zoomView.isLoaded());
                       frmZoomView* v = browsing.zoomView.get();
                       EXPECT_TRUE(v->isVisible());
                       EXPECT_TRUE(v->isModal());
                       EXPECT_EQ(v->windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - Full Screen Zoom Viewer"));
                       // Every opening starts at 100 % with the mark at "100 %".
                       EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 1.0);
                       EXPECT_EQ(checkedItem(v), 4);
                       EXPECT_EQ(v->ZoomFileName, first);
                       EXPECT_EQ(v->ZoomImage->heldPicture().size(), QSize(48, 64)); // turned, full size
                       EXPECT_EQ(v->StatusBar1->panelText(3), QStringLiteral("48 X 64 X 24"));
                       EXPECT_EQ(v->StatusBar1->panelText(4), fileSizePanel(QFileInfo(first).size()));
                       EXPECT_EQ(v->StatusBar1->panelText(5), QStringLiteral("Zoom= 100"));
                       EXPECT_EQ(v->StatusBar1->panelText(1), QStringLiteral("Current Image:"));
                       EXPECT_EQ(v->focusWidget(), v->ZoomImage);
                       if (opening == 1) {
                           v->toolbarButton(12)->click();
                           EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 5.0);
                       }
                   },
                   [&] {
                       if (browsing.zoomView.isLoaded()) {
                           activate(browsing.zoomView.get());
                           QTest::keyClick(browsing.zoomView.get(), Qt::Key_X, Qt::ControlModifier);
                       }
                   });
        EXPECT_FALSE(browsing.zoomView.isLoaded());
        flushDeletes();
        // Drawn again from the picture held: the turn is still there, the entry unchanged.
        EXPECT_EQ(view()->ImageWidth(), 48);
        EXPECT_EQ(state().CurrentFile, first);
        EXPECT_EQ(w->LstRight->listIndex(), 0);
    }
}

// When the shown file has gone, or changed on disk since it was loaded, the viewer zooms the
// picture the pane holds, with its edits, as a picture of the stored size, which the status
// panel keeps.
TEST_F(ZoomViewerTest, AFileGoneOrChangedZoomsThePictureThePaneHolds)
{
    const struct {
        const char* name;
        std::function<bool(const QString&)> change;
    } cases[] = {
        {"deleted", [](const QString& path) { return QFile::remove(path); }},
        {"replaced", [](const QString& path) {
             QImage other(3000, 2000, QImage::Format_RGB32);
             other.fill(Qt::magenta);
             return QFile::remove(path) && other.save(path, "JPG");
         }},
    };
    for (const auto& c : cases) {
        const QString path = picture(QStringLiteral("photo.jpg"), vvtest::quadrants(3000, 2000), "JPG");
        show({path});
        ASSERT_TRUE(view()->isReduced()) << c.name;
        ASSERT_TRUE(view()->Rotate(1)); // blue top-left, red top-right
        const QImage held = view()->heldPicture();
        ASSERT_TRUE(c.change(path)) << c.name;
        whileModal([&] { w->menus.action(QStringLiteral("mnuPictureViewer"))->trigger(); },
                   [&] {
                       ASSERT_TRUE(browsing.zoomView.isLoaded());
                       frmZoomView* v = browsing.zoomView.get();
                       EXPECT_EQ(v->ZoomImage->heldPicture(), held) << c.name;
                       EXPECT_EQ(v->ZoomImage->ImageWidth(), 2000) << c.name;
                       EXPECT_EQ(v->ZoomImage->ImageHeight(), 3000) << c.name;
                       EXPECT_EQ(v->StatusBar1->panelText(3), QStringLiteral("2000 X 3000 X 24")) << c.name;
                       v->ZoomImage->setScaleMode(ImageEngine::Pixels);
                       const quint32 topLeft = v->ZoomImage->Point(10, 10);
                       EXPECT_TRUE(fixtures::near(qRgb(int(topLeft & 255), int(topLeft >> 8 & 255), int(topLeft >> 16 & 255)),
                                                  qRgb(0, 0, 255), 24))
                           << c.name << ": " << fixtures::hex(topLeft);
                       EXPECT_EQ(v->ZoomImage->ScrollMaxX(), 2000 - v->ZoomImage->width()) << c.name;
                   },
                   [&] {
                       if (browsing.zoomView.isLoaded())
                           browsing.zoomView.get()->toolbarButton(1)->click();
                   });
        EXPECT_FALSE(browsing.zoomView.isLoaded());
        flushDeletes();
        EXPECT_EQ(view()->heldPicture(), held) << c.name << ": the pane keeps its picture";
    }
}

TEST_F(ZoomViewerTest, EmptyDisplayListOpensNothing)
{
    browsing.mnuPictureViewer_Click();
    w->Toolbar1_ButtonClick(QStringLiteral("zoom"));
    EXPECT_FALSE(browsing.zoomView.isLoaded());
    EXPECT_FALSE(w->menus.effectivelyEnabled(QStringLiteral("mnuPictureViewer")));
}

TEST_F(ZoomViewerTest, ToolbarButtonAndTheExitButtonOpenAndClose)
{
    show({picture(QStringLiteral("one.png"), 40, 30, Qt::green)});
    whileModal([&] { w->Toolbar1_ButtonClick(QStringLiteral("zoom")); },
               [&] { ASSERT_TRUE(browsing.zoomView.isLoaded()); },
               [&] {
                   if (browsing.zoomView.isLoaded())
                       browsing.zoomView.get()->toolbarButton(1)->click();
               });
    EXPECT_FALSE(browsing.zoomView.isLoaded());
}

TEST_F(ZoomViewerTest, EveryWayToAStepMovesTheMark)
{
    show({picture(QStringLiteral("small.png"), 64, 48, Qt::green)});
    frmZoomView* v = shownViewer();
    struct Row {
        std::function<void()> act;
        double factor;
        int item;
        const char* panel;
    };
    const Row rows[] = {
        {[v] { v->toolbarButton(12)->click(); }, 5, 11, "Zoom= 500"},
        {[v] { v->toolbarButton(17)->click(); }, 10, 16, "Zoom= 1000"},
        {[v] { v->toolbarButton(2)->click(); }, 0.25, 1, "Zoom= 25"},
        {[v] { v->mnuZoomLevel[6]->trigger(); }, 1.5, 6, "Zoom= 150"},
        {[v] { QTest::keyClick(v, Qt::Key_F4); }, 4, 10, "Zoom= 400"},
        {[v] { QTest::keyClick(v, Qt::Key_F1); }, 1, 4, "Zoom= 100"},
        {[v] { v->mnuZoomLevel[6]->trigger(); }, 1.5, 6, "Zoom= 150"}, // the marked item again
    };
    for (const Row& r : rows) {
        r.act();
        EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), r.factor);
        EXPECT_EQ(checkedItem(v), r.item);
        EXPECT_EQ(v->StatusBar1->panelText(5), QString::fromLatin1(r.panel));
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(v->toolbarButton(1)->toolTip(), QStringLiteral("Exit Zoom Viewer"));
    EXPECT_EQ(v->toolbarButton(12)->text(), QStringLiteral("5x"));
}

TEST_F(ZoomViewerTest, AStepPastTheSideLimitIsRefusedAndNothingMoves)
{
    // 3300 pixels wide: 900 % is 29700 a side and allowed, 1000 % would be 33000.
    show({picture(QStringLiteral("long.png"), 3300, 8, Qt::gray)});
    frmZoomView* v = shownViewer();
    v->toolbarButton(10)->click();
    ASSERT_DOUBLE_EQ(v->ZoomImage->Zoom(), 3.0);
    v->toolbarButton(17)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Zoom level is too large!  Remaining at 300% zoom.  "
                                          "Please try a zoom setting lower than 1,000 %."));
    EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 3.0);
    EXPECT_EQ(checkedItem(v), 9);
    EXPECT_EQ(v->StatusBar1->panelText(5), QStringLiteral("Zoom= 300"));
    // The menu item says the same; the largest step within the limit is taken.
    v->mnuZoomLevel[16]->trigger();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(checkedItem(v), 9);
    v->mnuZoomLevel[15]->trigger();
    EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 9.0);
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(ZoomViewerTest, ArrowKeysScrollUpToTheEdges)
{
    show({picture(QStringLiteral("wide.png"), pattern(400, 300))});
    frmZoomView* v = shownViewer();
    v->mnuZoomLevel[9]->trigger(); // 300 %: 1200 x 900 shown
    ImageEngine* g = v->ZoomImage;
    const int maxX = g->ScrollMaxX(), maxY = g->ScrollMaxY();
    ASSERT_EQ(maxX, 1200 - g->width());
    ASSERT_EQ(maxY, 900 - g->height());
    ASSERT_GT(maxX, 40);
    ASSERT_GT(maxY, 40);

    g->setScrollX(10);
    QTest::keyClick(g, Qt::Key_Left);
    EXPECT_EQ(g->ScrollX(), 0);
    g->setScrollX(maxX - 5);
    QTest::keyClick(g, Qt::Key_Right);
    EXPECT_EQ(g->ScrollX(), maxX);
    QTest::keyClick(g, Qt::Key_Right, Qt::ShiftModifier); // the shift state is ignored
    EXPECT_EQ(g->ScrollX(), maxX);
    QTest::keyClick(g, Qt::Key_Down);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->ScrollY(), 40);
    QTest::keyClick(g, Qt::Key_Up);
    EXPECT_EQ(g->ScrollY(), 20);
    QTest::keyClick(g, Qt::Key_A);
    QTest::keyClick(g, Qt::Key_PageDown);
    EXPECT_EQ(g->ScrollX(), maxX);
    EXPECT_EQ(g->ScrollY(), 20);
    // Back at 100 % the scroll range shrinks and the position with it.
    v->mnuZoomLevel[4]->trigger();
    EXPECT_LE(g->ScrollX(), g->ScrollMaxX());
}

TEST_F(ZoomViewerTest, ReadOutNamesTheColourAndPlaceUnderTheMouse)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(50, 40, qRgb(255, 128, 0));
    img.setPixel(51, 40, qRgb(0, 0, 255));
    show({picture(QStringLiteral("dots.png"), img)});
    frmZoomView* v = shownViewer();
    v->mnuZoomLevel[9]->trigger(); // 300 %
    v->ZoomImage->setScrollX(20);
    v->ZoomImage->setScrollY(10);
    ASSERT_EQ(v->ZoomImage->ScrollX(), 20);
    ASSERT_EQ(v->ZoomImage->ScrollY(), 10);
    // Shown pixels (150..152, 120..122) are picture pixel (50, 40).
    moveMouse(v->ZoomImage, QPointF(130, 110));
    EXPECT_EQ(v->StatusBar1->panelText(2), QStringLiteral("Color: 0080FF RGB=255,128,000"));
    EXPECT_EQ(v->StatusBar1->panelText(6), QStringLiteral("Location: 150 X 120"));
    moveMouse(v->ZoomImage, QPointF(132.5, 111));
    EXPECT_EQ(v->StatusBar1->panelText(2), QStringLiteral("Color: 0080FF RGB=255,128,000"));
    EXPECT_EQ(v->StatusBar1->panelText(6), QStringLiteral("Location: 152.5 X 121"));
    moveMouse(v->ZoomImage, QPointF(133, 110));
    EXPECT_EQ(v->StatusBar1->panelText(2), QStringLiteral("Color: FF0000 RGB=000,000,255"));
    // What is drawn there is what the read-out names.
    const QImage shown = v->ZoomImage->grab().toImage();
    EXPECT_EQ(shown.pixel(130, 110) & 0xFFFFFF, qRgb(255, 128, 0) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(135, 112) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    EXPECT_EQ(shown.pixel(136, 112) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
}

TEST_F(ZoomViewerTest, HidingTheToolbarMovesThePictureToTheTop)
{
    show({picture(QStringLiteral("one.png"), 40, 30, Qt::green)});
    frmZoomView* v = shownViewer();
    const int below = v->tlbZoom->height();
    ASSERT_GT(below, 0);
    EXPECT_EQ(v->ZoomImage->y(), below);
    EXPECT_TRUE(v->mnuZoomToolbar->isChecked());
    v->mnuZoomToolbar->trigger();
    EXPECT_TRUE(v->tlbZoom->isHidden());
    EXPECT_FALSE(v->mnuZoomToolbar->isChecked());
    EXPECT_EQ(v->ZoomImage->y(), 0);
    EXPECT_EQ(v->ZoomImage->height(), v->client->height() - v->StatusBar1->height());
    QTest::keyClick(v, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(v->tlbZoom->isHidden());
    EXPECT_TRUE(v->mnuZoomToolbar->isChecked());
    EXPECT_EQ(v->ZoomImage->y(), below);
    EXPECT_EQ(v->ZoomImage->height(), v->client->height() - v->StatusBar1->height() - below);
}

TEST_F(ZoomViewerTest, FileSizePanelForEmptyAndVanishedFiles)
{
    const QString shown = picture(QStringLiteral("one.png"), 40, 30, Qt::green);
    show({shown});
    frmZoomView* v = shownViewer();
    v->ShowImageNailInfo(file(QStringLiteral("empty.png"), QByteArray()));
    EXPECT_EQ(v->StatusBar1->panelText(4), QStringLiteral("File Size: "));
    v->ShowImageNailInfo(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_EQ(v->StatusBar1->panelText(4), QStringLiteral("File Size: "));
    v->ShowImageNailInfo(QString());
    EXPECT_EQ(v->StatusBar1->panelText(4), QStringLiteral("File Size: "));
    // The viewer still zooms and scrolls.
    v->mnuZoomLevel[11]->trigger();
    EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 5.0);
}

TEST_F(ZoomViewerTest, FullScreenToggleHidesCaptionAndMenus)
{
    show({picture(QStringLiteral("one.png"), 40, 30, Qt::green)});
    frmZoomView* v = shownViewer();
    EXPECT_FALSE(v->mnuViewFullScreen->isVisible());
    const QString caption = v->windowTitle();
    v->mnuViewFullScreen_Click();
    EXPECT_TRUE(v->FullScreen);
    EXPECT_EQ(v->windowTitle(), QString());
    EXPECT_EQ(frmZoomView::SavedCaption, caption);
    for (QMenu* m : {v->mnuPicture, v->mnuView, v->mnuZoom})
        EXPECT_FALSE(m->menuAction()->isVisible());
    v->mnuViewFullScreen_Click();
    EXPECT_FALSE(v->FullScreen);
    EXPECT_EQ(v->windowTitle(), caption);
    for (QMenu* m : {v->mnuPicture, v->mnuView, v->mnuZoom})
        EXPECT_TRUE(m->menuAction()->isVisible());
}

TEST_F(ZoomViewerTest, ZoomDownAnimationStepsInHundredthsToAbout100)
{
    show({picture(QStringLiteral("one.png"), 40, 30, Qt::green)});
    frmZoomView* v = shownViewer();
    v->mnuZoomLevel[8]->trigger(); // 200 %
    int steps = 0;
    QObject::connect(v->ZoomImage, &ImageEngine::Change, v, [&] { ++steps; });
    v->cmdZoomDown_Click();
    EXPECT_EQ(steps, 101);
    EXPECT_GE(v->ZoomImage->Zoom(), 1.0);
    EXPECT_LT(v->ZoomImage->Zoom(), 1.01);
    EXPECT_EQ(v->StatusBar1->panelText(5), QStringLiteral("Zoom= 100"));
    EXPECT_FALSE(v->Picture1->isVisible());
    v->mnuZoomLevel[2]->trigger(); // below 1: no step runs
    steps = 0;
    v->cmdZoomDown_Click();
    EXPECT_EQ(steps, 0);
    EXPECT_DOUBLE_EQ(v->ZoomImage->Zoom(), 0.5);
}

namespace {

QByteArray jpegOf(const QImage& img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 90);
    return bytes;
}

// Holds all of the program's decoding budget but room for a part of `path`: the whole waits
// until the share is released.
struct BudgetHeld {
    DecodeBudget::Share share;
    explicit BudgetHeld(const QString& path)
    {
        const QByteArray bytes = vvtest::fileBytes(path);
        const qint64 whole = decodeCost(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), QStringLiteral("jpg"), {});
        share = programDecodeBudget().acquire(programDecodeBudget().totalBytes() - (whole - (4 << 20)));
    }
    // Releases the share from another thread after a while (the test's own thread waits meanwhile).
    static std::thread releasedLater(std::unique_ptr<BudgetHeld> held, int ms)
    {
        return std::thread([held = std::move(held), ms]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            held.reset();
        });
    }
};

bool sameRgb(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// &H00BBGGRR, as the read-out gives it.
quint32 colourAt(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}

} // namespace

// A photo the view holds at pane size opens on its first view at once, decoded by itself, and
// the whole follows from a worker. The first view is the whole picture's top-left corner through
// the file's orientation and the view's edits; the read-out inside it answers at once; a scroll
// past it waits for the whole, and then shows the whole's pixels.
TEST_F(ZoomViewerTest, TheFirstViewComesFirstAndTheRestWhenItIsThere)
{
    const QByteArray plain = jpegOf(pattern(2400, 1800)); // larger than the offscreen screen and its margin
    const auto flip = [](ImageEngine* e) {
        const double w = e->ScaleWidth(), h = e->ScaleHeight();
        ASSERT_TRUE(e->PaintPicture(e->heldPicture(), w, 0, -w, h, 0, 0, w, h));
    };
    const struct {
        int orientation;
        std::function<void(ImageEngine*)> edit;
        const char* name;
    } cases[] = {
        {1, [](ImageEngine*) {}, "upright"},
        {6, [](ImageEngine*) {}, "turned by its EXIF block"},
        {1, [](ImageEngine* e) { e->Rotate(1); }, "turned in the view"},
        {8, [&](ImageEngine* e) { flip(e); e->Rotate(0); e->Brightness(20); }, "EXIF, flipped, turned and brighter"},
        {3, [&](ImageEngine* e) { e->Rotate(1); e->Rotate(1); }, "upside down, turned back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("photo%1.jpg").arg(c.orientation), withOrientation(plain, c.orientation));
        show({path});
        ASSERT_TRUE(view()->isReduced());
        c.edit(view());
        const QImage whole = view()->editedFullPicture();
        clearDecodeCache(); // the whole is decoded again, not taken from the last decode
        ASSERT_EQ(QSize(view()->ImageWidth(), view()->ImageHeight()), whole.size());

        auto held = std::make_unique<BudgetHeld>(path);
        frmZoomView* v = shownViewer();
        ImageEngine* g = v->ZoomImage;
        g->setScaleMode(ImageEngine::Pixels);
        ASSERT_TRUE(g->isPartial());
        const QRect part = g->heldPart();
        EXPECT_EQ(part.topLeft(), QPoint(0, 0));
        EXPECT_TRUE(part.contains(QRect(QPoint(0, 0), g->size())));
        EXPECT_FALSE(part.contains(QRect(QPoint(0, 0), whole.size())));
        EXPECT_EQ(g->ImageWidth(), whole.width());
        EXPECT_EQ(g->ScrollMaxX(), whole.width() - g->width());
        EXPECT_EQ(v->StatusBar1->panelText(3), QStringLiteral("%1 X %2 X 24").arg(whole.width()).arg(whole.height()));
        // Shown: the whole's corner, exactly, and named as shown.
        EXPECT_TRUE(sameRgb(g->grab().toImage(), whole.copy(QRect(QPoint(0, 0), g->size()))));
        EXPECT_EQ(g->Point(g->width() - 1, 40), colourAt(whole, g->width() - 1, 40));
        // A scroll within the part shows at once.
        g->setScrollX(frmZoomView::kFirstViewMargin / 2);
        EXPECT_TRUE(g->isPartial());
        EXPECT_TRUE(sameRgb(g->grab().toImage(), whole.copy(QRect(QPoint(frmZoomView::kFirstViewMargin / 2, 0), g->size()))));
        ASSERT_TRUE(g->isPartial());

        // Past the part: the scroll waits for the whole (which gets its room a little later).
        std::thread release = BudgetHeld::releasedLater(std::move(held), 100);
        g->setScrollY(part.height());
        EXPECT_FALSE(g->isPartial());
        EXPECT_EQ(g->ScrollY(), part.height());
        release.join();
        EXPECT_EQ(g->heldPicture(), whole);
        EXPECT_TRUE(sameRgb(g->grab().toImage(), whole.copy(QRect(QPoint(g->ScrollX(), g->ScrollY()), g->size()))));
        unloadZoomView();
        flushDeletes();
    }
}

// While the whole is on its way, a read-out past the part waits for it, and so does a zoom
// step; a viewer closed meanwhile lets it go; the whole's arrival from the event loop replaces
// the part without a word from anyone.
TEST_F(ZoomViewerTest, WhatNeedsTheWholeWaitsAndAClosedViewerLetsItGo)
{
    const QString first = file(QStringLiteral("first.jpg"), jpegOf(pattern(2400, 1800)));
    const QString second = file(QStringLiteral("second.jpg"), withOrientation(jpegOf(pattern(2200, 2000)), 3));
    show({first, second});
    const QImage whole = view()->editedFullPicture();
    clearDecodeCache();
    {
        BudgetHeld held(first);
        frmZoomView* v = shownViewer();
        ASSERT_TRUE(v->ZoomImage->isPartial());
        unloadZoomView(); // closed while the whole waits for room
        flushDeletes();
    }
    // Nothing keeps room (the entry prepared ahead may still be finishing).
    QElapsedTimer t;
    t.start();
    while (programDecodeBudget().bytesInUse() != 0 && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(programDecodeBudget().bytesInUse(), 0);

    // The read-out past the part (off the widget's surface: named all the same).
    auto held = std::make_unique<BudgetHeld>(first);
    frmZoomView* v = shownViewer();
    ImageEngine* g = v->ZoomImage;
    g->setScaleMode(ImageEngine::Pixels);
    ASSERT_TRUE(g->isPartial());
    std::thread release = BudgetHeld::releasedLater(std::move(held), 100);
    EXPECT_EQ(g->Point(2390, 1790), colourAt(whole, 2390, 1790));
    EXPECT_FALSE(g->isPartial());
    release.join();
    unloadZoomView();
    flushDeletes();

    // A zoom step, on the next entry.
    catalogue.display().NextPicture();
    ASSERT_EQ(state().CurrentFile, second);
    const QImage secondWhole = view()->editedFullPicture();
    clearDecodeCache();
    held = std::make_unique<BudgetHeld>(second);
    v = shownViewer();
    g = v->ZoomImage;
    ASSERT_TRUE(g->isPartial());
    release = BudgetHeld::releasedLater(std::move(held), 100);
    v->mnuZoomLevel[2]->trigger(); // 50 %
    EXPECT_FALSE(g->isPartial());
    EXPECT_EQ(g->heldPicture(), secondWhole);
    EXPECT_DOUBLE_EQ(g->Zoom(), 0.5);
    release.join();
    unloadZoomView();
    flushDeletes();

    // Left alone, the whole arrives through the event loop.
    catalogue.display().NextPicture();
    ASSERT_EQ(state().CurrentFile, first);
    clearDecodeCache();
    v = shownViewer();
    t.restart();
    while (v->ZoomImage->isPartial() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(v->ZoomImage->isPartial());
    EXPECT_EQ(v->ZoomImage->heldPicture(), whole);
    unloadZoomView();
    flushDeletes();
    // Opened again at once, the whole decode kept from last time is taken as it is.
    v = shownViewer();
    EXPECT_FALSE(v->ZoomImage->isPartial());
    EXPECT_EQ(v->ZoomImage->heldPicture(), whole);
}

// Other types decode as they always did: the whole at once.
TEST_F(ZoomViewerTest, OtherTypesTakeTheWholeAtOnce)
{
    const QString path = picture(QStringLiteral("big.png"), pattern(2000, 1500));
    const QString small = picture(QStringLiteral("small.png"), 30, 20, Qt::red);
    show({small, path});
    catalogue.display().NextPicture(); // prepared ahead at pane size
    ASSERT_TRUE(view()->isReduced());
    frmZoomView* v = shownViewer();
    EXPECT_FALSE(v->ZoomImage->isPartial());
    EXPECT_EQ(v->ZoomImage->heldPicture().size(), QSize(2000, 1500));
}

// A file that goes, or is written over, after the first view was shown and before the whole
// is decoded: the viewer then zooms the picture the pane holds, with its edits, as a file gone
// before the opening gives it; it never decodes another picture into the one it shows.
TEST_F(ZoomViewerTest, AFileGoneOrChangedWhileTheWholeIsOnItsWayGivesThePanesPicture)
{
    const struct {
        const char* name;
        std::function<bool(const QString&)> change;
    } cases[] = {
        {"deleted", [](const QString& path) { return QFile::remove(path); }},
        {"replaced", [](const QString& path) { return QFile::remove(path) && pattern(2400, 1800).mirrored(true, true).save(path, "JPG"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QStringLiteral("photo.jpg"), jpegOf(pattern(2400, 1800)));
        show({path});
        ASSERT_TRUE(view()->isReduced());
        ASSERT_TRUE(view()->Rotate(1));
        const QImage whole = view()->editedFullPicture();
        const QImage held = view()->heldPicture();
        clearDecodeCache();
        // Not shown: nothing paints, so the whole is decoded only when it is waited for.
        frmZoomView* v = browsing.zoomView.get();
        v->takePictureOf(*view());
        ImageEngine* g = v->ZoomImage;
        ASSERT_TRUE(g->isPartial());
        g->setScaleMode(ImageEngine::Pixels);
        EXPECT_EQ(g->Point(5, 5), colourAt(whole, 5, 5)); // the part came from the file as it was
        ASSERT_TRUE(c.change(path));
        g->waitForWhole();
        EXPECT_FALSE(g->isPartial());
        EXPECT_EQ(g->heldPicture(), held);
        EXPECT_EQ(g->ImageWidth(), 1800);
        EXPECT_EQ(g->ImageHeight(), 2400);
        EXPECT_EQ(g->ScrollMaxY(), 2400 - g->height());
        unloadZoomView();
        flushDeletes();
        EXPECT_EQ(view()->heldPicture(), held) << "the pane keeps its picture";
    }
}
