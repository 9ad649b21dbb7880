// The main window's layout on the screens of today: built once per screen size (the offscreen
// platform takes its screen at start), so each executable sees one screen, maximised as the
// program starts.
#include "AppState.h"
#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "ListFile.h"
#include "PictureDisplay.h"
#include "SlideShow.h"
#include "StatusBar.h"
#include "Startup.h"
#include "Toolbar.h"
#include "Desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vv;

namespace {

// Set before main: WidgetTestMain gives the process a screen of this size.
const bool kScreenAsked = qputenv("VV_TEST_SCREEN", VV_TEST_SCREEN_SIZE);

struct LayoutTest : ::testing::Test {
    QTemporaryDir dir;
    // The catalogue over a state and a command table of the test's own, with the desktop layer.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    Dekora2* w = nullptr;
    std::unique_ptr<Desktop> desktop;

    void SetUp() override
    {
        ASSERT_TRUE(kScreenAsked);
        w = &catalogue.mainWindow();
        desktop = std::make_unique<Desktop>(catalogue.state(), catalogue.commands(), *w, catalogue.display());
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }
    void showMaximised()
    {
        w->showMaximized();
        settle();
        ASSERT_TRUE(w->AlreadyActivated);
    }

    QList<QWidget*> controls() const
    {
        return {w->Toolbar1,      w->Picture1,    w->lblSelectionList, w->LstLeft,  w->cmdRightOne, w->cmdLeftOne,
                w->cmdRightAll,   w->cmdLeftAll,  w->lblCountLabel,    w->lblCount, w->lblItemUseLabel,
                w->CurrentPicture, w->lblDisplayList, w->LstRight,     w->cmdUp,    w->cmdDown,     w->txtPrgTitle,
                w->StatusBar1};
    }

    // Every control inside the client area, none over another, the left column above the title
    // band and the band above the status bar. Empty when all holds.
    QString layoutFault() const
    {
        const QRect area = w->client->rect();
        const QList<QWidget*> all = controls();
        for (QWidget* c : all)
            if (!area.contains(c->geometry()))
                return c->objectName() + QStringLiteral(" passes the client area");
        for (qsizetype i = 0; i < all.size(); ++i)
            for (qsizetype j = i + 1; j < all.size(); ++j)
                if (all[i]->geometry().intersects(all[j]->geometry()))
                    return QStringLiteral("%1 overlaps %2").arg(all[i]->objectName(), all[j]->objectName());
        if (w->cmdUp->geometry().bottom() >= w->txtPrgTitle->y())
            return QStringLiteral("the Move buttons reach the title band");
        if (w->txtPrgTitle->geometry().bottom() >= w->StatusBar1->y())
            return QStringLiteral("the title band reaches the status bar");
        return {};
    }

    QString picture(const QString& name, int width, int height)
    {
        const QString path = dir.filePath(name);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 200));
        EXPECT_TRUE(img.save(path));
        return path;
    }

    void fillDisplay(const QStringList& paths)
    {
        w->LstRight->list()->append(paths);
        w->lblCount->setText(QString::number(w->LstRight->count()));
    }
    static QStringList manyEntries(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("/pictures/holiday/%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        return out;
    }

    // The whole row lies in the list's viewport, and the list lies in the client area.
    bool rowVisible(int row) const
    {
        const QRect r = w->LstRight->visualRect(w->LstRight->model()->index(row, 0));
        return !r.isEmpty() && w->LstRight->viewport()->rect().contains(r)
               && w->client->rect().contains(w->LstRight->geometry());
    }
};

} // namespace

TEST_F(LayoutTest, MaximisedWindowHoldsEveryControlInsideItsClientArea)
{
    for (QWidget* c : controls())
        EXPECT_FALSE(c->objectName().isEmpty()) << "every control has its name";
    showMaximised();
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << "the window passes the screen";
    EXPECT_GT(w->width(), screen.width() * 9 / 10);
    EXPECT_EQ(layoutFault(), QString());
    // The pane takes the width the design gives it, and is not 4:3 on a wide screen.
    EXPECT_EQ(w->Picture1->geometry().right(), w->client->width() - 9);
    EXPECT_GT(w->Picture1->width() * 3, w->Picture1->height() * 4);
}

TEST_F(LayoutTest, WidePicturesAndPortraitsShowWholeFittedAndCentred)
{
    showMaximised();
    const struct {
        const char* name;
        int width, height;
    } photos[] = {{"wide-16x9.png", 3200, 1800}, {"photo-3x2.png", 3000, 2000}, {"portrait-2x3.png", 2000, 3000}};
    QStringList paths;
    for (const auto& p : photos)
        paths << picture(QString::fromLatin1(p.name), p.width, p.height);
    fillDisplay(paths);
    const QRectF pane(0, 0, w->Picture1->width(), w->Picture1->height());
    for (int i = 0; i < 3; ++i) {
        catalogue.display().NextPicture();
        ASSERT_EQ(w->LstRight->listIndex(), i);
        const QRectF shown = w->Picture1->image1Rect();
        SCOPED_TRACE(photos[i].name);
        EXPECT_TRUE(pane.contains(shown)) << "cut off: " << shown.height() << " rows in " << pane.height();
        // And the pane shows it all: above the status bar, within the window.
        const QRectF onClient = shown.translated(w->Picture1->pos());
        EXPECT_TRUE(QRectF(w->client->rect()).contains(onClient));
        EXPECT_LE(onClient.bottom(), w->StatusBar1->y()) << "under the status bar";
        // Fitted: it meets the pane on one side; centred on both axes; its aspect kept.
        EXPECT_TRUE(std::abs(shown.width() - pane.width()) < 1 || std::abs(shown.height() - pane.height()) < 1);
        EXPECT_NEAR(shown.center().x(), pane.center().x(), 0.5);
        EXPECT_NEAR(shown.center().y(), pane.center().y(), 0.5);
        EXPECT_NEAR(shown.width() / shown.height(), double(photos[i].width) / photos[i].height, 0.01);
    }
}

TEST_F(LayoutTest, EveryEntryOfALongDisplayListCanBeScrolledTo)
{
    showMaximised();
    fillDisplay(manyEntries(5000));
    EXPECT_FALSE(rowVisible(4999));
    w->LstRight->scrollToBottom();
    EXPECT_TRUE(rowVisible(4999));
    EXPECT_GE(w->LstRight->viewport()->height(), 3 * w->LstRight->visualRect(w->LstRight->model()->index(0, 0)).height());
}

TEST_F(LayoutTest, TheSelectedEntryIsScrolledIntoViewWhicheverWayItChanges)
{
    showMaximised();
    const QStringList entries = manyEntries(5000);
    // A list load: the stored current entry, far down the list.
    ASSERT_TRUE(saveListFile(standardListPath(GetAppPath()), PictureList{entries, 4000}).saved);
    catalogue.files().mnuFileLoad_Click();
    ASSERT_EQ(w->LstRight->listIndex(), 3999);
    EXPECT_TRUE(rowVisible(3999)) << "list load";

    const struct {
        const char* way;
        int from;  // selected before, and scrolled to
        std::function<void(LayoutTest&)> change;
        int to;
    } ways[] = {
        {"next, wrapping to the first", 4999, [](LayoutTest& t) { t.catalogue.display().NextPicture(); }, 0},
        {"previous, wrapping to the last", 0, [](LayoutTest& t) { t.catalogue.display().PreviousPicture(); }, 4999},
        {"End", 10,
         [](LayoutTest& t) {
             t.w->LstRight->setFocus();
             QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
             QApplication::sendEvent(t.w->LstRight, &end);
         },
         4999},
        {"slide show step", 2000, [](LayoutTest& t) { t.desktop->slideShow().tmrSlideShow_Timer(); }, 2001},
        {"slide show step while the window is hidden in the tray", 3000,
         [](LayoutTest& t) {
             t.w->hide();
             t.desktop->slideShow().tmrSlideShow_Timer();
             t.w->show();
         },
         3001},
    };
    for (const auto& c : ways) {
        w->LstRight->setListIndex(c.from);
        // Scrolled far from the entry the change will select.
        if (c.to < 2500)
            w->LstRight->scrollToBottom();
        else
            w->LstRight->scrollToTop();
        ASSERT_FALSE(rowVisible(c.to)) << c.way;
        c.change(*this);
        EXPECT_EQ(w->LstRight->listIndex(), c.to) << c.way;
        EXPECT_TRUE(rowVisible(c.to)) << c.way;
    }
}

#ifdef VV_LAYOUT_SIZE_TABLE
// Window sizes, screen apart: 4:3 and taller windows keep the design's positions; wide and
// short ones keep the left column above the title band and everything in the client area.
TEST_F(LayoutTest, EverySizeKeepsTheColumnAboveTheTitleBandAndFourThreeKeepsTheDesign)
{
    w->show();
    settle();
    ASSERT_TRUE(w->AlreadyActivated);
    const struct {
        int clientW, clientH;
        bool fourThree;  // the pane follows the width alone, as designed
    } sizes[] = {
        {100, 100, true},      // below the minimum: the minimum size
        {792, 549, true},      // an 800 x 600 screen
        {1016, 717, true},     // 1024 x 768
        {1272, 973, true},     // 1280 x 1024
        {1000, 1400, true},    // a portrait screen
        {1358, 717, false},    // 1366 x 768
        {1912, 1029, false},   // 1920 x 1080
        {1272, 669, false},    // 1280 x 720
        {2552, 1029, false},   // 2560 x 1080
        {1016, 549, false},    // 1024 x 600
        {3832, 1549, false},   // 3840 x 1600
    };
    const int menu = w->menuBar()->height();
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.clientW << " x " << s.clientH);
        w->resize(s.clientW, s.clientH + menu);
        settle();
        EXPECT_EQ(layoutFault(), QString());
        const int px = 15; // twips a pixel
        auto twips = [&](int pixels) { return double(pixels * px); };
        auto pixels = [&](double t) { return int(std::lround(t / px)); };
        // The design's resize rule, computed here from the design's constants.
        const double outerW = twips(w->client->width() + Dekora2::kFrameWidthPx);
        const double outerH = twips(w->client->height() + Dekora2::kFrameHeightPx);
        const int paneW = pixels(outerW - 4200 - 240);
        EXPECT_EQ(w->Picture1->width(), paneW);
        EXPECT_EQ(w->txtPrgTitle->y(), pixels(outerH - 1605));
        const int fourThreeH = pixels(twips(paneW) * 0.75);
        if (s.fourThree) {
            EXPECT_EQ(w->Picture1->height(), fourThreeH);
            const int listH = pixels((twips(fourThreeH) - twips(w->lblSelectionList->height()) - 1170) / 2);
            EXPECT_EQ(w->LstLeft->height(), listH);
            EXPECT_EQ(w->LstRight->height(), listH);
            EXPECT_EQ(w->lblDisplayList->y(), pixels(840 + twips(listH) + 930));
            EXPECT_EQ(w->cmdRightOne->y(), pixels(840 + twips(listH) + 160));
            EXPECT_EQ(w->CurrentPicture->y(), pixels(840 + twips(listH) + 60) + 17 + 19 + 17);
            EXPECT_EQ(w->cmdUp->y(), w->LstRight->geometry().bottom() + 1);
        } else {
            // As high as the column lets it be: the Move buttons end on the title band.
            EXPECT_LT(w->Picture1->height(), fourThreeH);
            EXPECT_NEAR(w->cmdUp->geometry().bottom() + 1, w->txtPrgTitle->y(), 1);
        }
    }
}
#endif
