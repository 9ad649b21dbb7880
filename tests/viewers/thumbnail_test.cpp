/*
 * Tests the thumbnail viewer at three levels: the grid that places cells in a client area, the
 * ThumbnailPage that fills a run of cells from worker threads, and the frmThumbNail window built
 * on both. Each test picture gets its own colour, so the middle pixel of a finished thumbnail
 * shows which entry it came from. Page tests call fill, then waitUntilFilled, then check each
 * cell's state, name and colour. Window tests drive the scroll bar, clicks, double-clicks,
 * resizing and closing, and read the status bar panels. Several tests check that queued or waiting
 * work ends with its page: on a new fill, a cancel, a stop, a close or the program's exit.
 */
#include "ViewersFixture.h"

#include "PanelBar.h"
#include "PictureDisplay.h"
#include "Startup.h"
#include "ThumbnailPage.h"
#include "frmThumbNail.h"

#include <QApplication>
#include <QLocale>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace vv;

namespace {

using State = ThumbnailPage::CellState;

// Hue steps by 37 degrees modulo 360, so index 1 gives hue 37, 2 gives 74 and 10 gives 10. Because
// 37 and 360 share no factor, any 360 consecutive indices get distinct hues.
QColor colourOf(int i)
{
    return QColor::fromHsv(i * 37 % 360, 220, 220);
}

// The middle of a thumbnail: the picture's own colour.
QColor middleOf(const QImage& thumbnail)
{
    // Integer halves of the size, so an 80 x 80 thumbnail is read at (40, 40), well inside any
    // frame drawn at its edges.
    return thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
}

// Each channel may differ by at most 2, so a colour that scaling or decoding shifts slightly still
// matches.
bool sameColour(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

struct ThumbnailTest : vvtest::ViewersTest {
    // Pending deletions run before the base fixture's own teardown, so they happen while the
    // fixture's objects still exist.
    void TearDown() override
    {
        flushDeletes();
        ViewersTest::TearDown();
    }
    // n pictures p1.png .. pn.png, each of its own colour.
    QStringList pictures(int n, int width = 40, int height = 30)
    {
        // Entry i of the returned list is p(i+1).png with colourOf(i + 1), which is why later
        // tests compare cell colours against an entry index plus one.
        QStringList paths;
        for (int i = 1; i <= n; ++i)
            paths << picture(QStringLiteral("p%1.png").arg(i), width, height, colourOf(i));
        return paths;
    }
    // The viewer shown (not modal) over `paths` with entry `listIndex` selected.
    frmThumbNail* shownViewer(const QStringList& paths, int listIndex, QSize size, std::function<void(int)> select = {})
    {
        // The display list is set before the size and before showing, and Form_Activate is then
        // called directly rather than waited for, so the cells exist as soon as this returns.
        frmThumbNail* v = browsing.thumbNail.get();
        v->setDisplayList(paths, listIndex, std::move(select));
        v->resize(size);
        v->show();
        v->Form_Activate();
        return v;
    }
    // By the tests below, panel 1 holds a fixed label, 2 the name, 3 the size, 4 the byte count
    // and 5 the position.
    static QString panel(frmThumbNail* v, int n) { return v->StatusBar1->panelText(n); }
};

} // namespace

// The cell step is 82 across and 80 down. In a 1024 x 700 area this gives 12 columns of 8 rows,
// and cell 13 wraps to (8, 81). Cell 96 is row 7, column 11: 8 + 11 * 82 = 910 and 1 + 7 * 80 =
// 561.
TEST(ThumbnailGrid, CellsAndPlacesFollowTheClientArea)
{
    const auto g = ThumbnailPage::gridFor(QSize(1024, 700), 20, 20);
    EXPECT_EQ(g.columns, 12);
    EXPECT_EQ(g.rows, 8);
    EXPECT_EQ(g.cellsPerPage(), 96);
    const struct {
        int cell;
        QPoint at;
    } places[] = {{1, {8, 1}}, {2, {90, 1}}, {3, {172, 1}}, {12, {910, 1}}, {13, {8, 81}}, {26, {90, 161}}, {96, {910, 561}}};
    for (const auto& p : places)
        EXPECT_EQ(g.cellOrigin(p.cell), p.at) << "cell " << p.cell;

    // One column: the design's row rule puts the first row at 81.
    const auto narrow = ThumbnailPage::gridFor(QSize(120, 300), 20, 20);
    ASSERT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.cellOrigin(1), QPoint(8, 81));
    // Later rows still step by 80 from that first row.
    EXPECT_EQ(narrow.cellOrigin(2), QPoint(8, 161));
    // Too small for one cell.
    EXPECT_EQ(ThumbnailPage::gridFor(QSize(100, 80), 20, 20).cellsPerPage(), 0);
}

TEST_F(ThumbnailTest, PageRunsFromItsStartToTheLastEntry)
{
    const QStringList paths = pictures(5);
    ThumbnailPage page;
    page.setEntries(paths);
    QImage placeholder(8, 8, QImage::Format_RGB32);
    placeholder.fill(Qt::magenta);
    page.setPlaceholder(placeholder);
    QSignalSpy ready(&page, &ThumbnailPage::cellReady);
    // Five entries, starting at entry 2: the page holds cells 1 to 3, for entries 2 to 4 (p3 to
    // p5), even though 96 cells were allowed.
    page.fill(2, 96);
    ASSERT_EQ(page.cellCount(), 3);
    EXPECT_TRUE(page.isFilling());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(page.entryOf(i), i + 1);
        EXPECT_EQ(page.cell(i).path, paths[i + 1]);
        EXPECT_EQ(page.cell(i).name, QStringLiteral("P%1.Png").arg(i + 2));
        // Until its thumbnail is made, a cell shows the placeholder.
        EXPECT_EQ(page.cell(i).state, State::Waiting);
        EXPECT_EQ(page.cell(i).picture, placeholder);
    }
    // The wait gives up after 10 seconds. After it, cellReady has fired exactly once for each of
    // the three cells.
    ASSERT_TRUE(page.waitUntilFilled(10000));
    EXPECT_EQ(ready.size(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(page.cell(i).state, State::Ready);
        EXPECT_EQ(page.cell(i).picture.size(), QSize(80, 80));
        EXPECT_TRUE(sameColour(middleOf(page.cell(i).picture), colourOf(i + 2))) << i;
    }
    // A page that starts past the list is empty; one of a single cell ends at once.
    page.fill(5, 96);
    // A start equal to the entry count gives no cells, so no fill is under way.
    EXPECT_EQ(page.cellCount(), 0);
    EXPECT_FALSE(page.isFilling());
    page.fill(0, 1);
    EXPECT_EQ(page.cellCount(), 1);
}

// The workers draw on a decoding budget: with one smaller than any picture each runs alone and
// the page still fills; with the whole budget held elsewhere, the waiting workers end with the
// page (a new page, a cancel, a stop), and none is left waiting.
TEST_F(ThumbnailTest, WorkersShareTheDecodingBudgetAndEndWithThePage)
{
    const QStringList paths = pictures(6, 200, 150);
    // The page is built with four workers, all drawing on this budget.
    DecodeBudget budget(1, 8);
    ThumbnailPage page(4, nullptr, &budget);
    page.setEntries(paths);
    page.fill(0, 6);
    ASSERT_TRUE(page.waitUntilFilled(20000));
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(sameColour(middleOf(page.cell(i).picture), colourOf(i))) << i;
    // Every share a worker took has been released once the page is filled.
    EXPECT_EQ(budget.bytesInUse(), 0);

    // This holds the whole budget, so each worker of the next fill blocks. The loop goes on until
    // all four are waiting.
    DecodeBudget::Share elsewhere = budget.acquire(1);
    page.fill(0, 6);
    while (budget.waiting() < 4)
        QTest::qWait(1);
    page.fill(2, 4); // the old page's workers leave the queue; the new page's take their place
    page.cancel();
    // Cancelling must release every waiting worker. The loop has no timeout, so a worker left
    // waiting would hang the test here.
    while (budget.waiting() > 0)
        QTest::qWait(1);
    page.fill(0, 6);
    while (budget.waiting() < 4)
        QTest::qWait(1);
    page.stop();
    // stop returns with no waiter and no running worker, checked at once without waiting.
    EXPECT_EQ(budget.waiting(), 0);
    EXPECT_FALSE(page.isWorking());
    elsewhere.release();
    // With the budget free again the page fills. Cell 2 is entry 1, p2.png, hence colourOf(2).
    page.fill(0, 2);
    ASSERT_TRUE(page.waitUntilFilled(20000));
    EXPECT_TRUE(sameColour(middleOf(page.cell(2).picture), colourOf(2)));
}

TEST_F(ThumbnailTest, MissingAndBrokenFilesGiveCellsWithOnlyTheirNames)
{
    const QStringList paths = {picture(QStringLiteral("good.png"), 40, 30, Qt::red), dir.filePath(QStringLiteral("gone.png")),
                               file(QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a picture")),
                               file(QStringLiteral("empty.png"), QByteArray()),
                               picture(QStringLiteral("after.png"), 40, 30, Qt::blue)};
    ThumbnailPage page;
    page.setEntries(paths);
    page.fill(0, 10);
    ASSERT_EQ(page.cellCount(), 5);
    // Cell 2 is entry 1, the absent file. It is marked Missing before any worker runs, with no
    // picture.
    EXPECT_EQ(page.cell(2).state, State::Missing); // known at once
    EXPECT_TRUE(page.cell(2).picture.isNull());
    ASSERT_TRUE(page.waitUntilFilled(10000));
    const State expected[] = {State::Ready, State::Missing, State::Broken, State::Broken, State::Ready};
    // Names get a capital letter at the start and after the dot, whatever the file's own case.
    const char* names[] = {"Good.Png", "Gone.Png", "Broken.Jpg", "Empty.Png", "After.Png"};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.cell(i).state, expected[i - 1]);
        EXPECT_EQ(page.cell(i).name, QString::fromLatin1(names[i - 1]));
        // A broken file never shows the thumbnail made before it.
        EXPECT_EQ(page.cell(i).picture.isNull(), expected[i - 1] != State::Ready);
    }
    EXPECT_TRUE(sameColour(middleOf(page.cell(5).picture), Qt::blue));
}

TEST_F(ThumbnailTest, ANewPageDropsWhatIsLeftOfTheOld)
{
    const QStringList paths = pictures(60, 300, 200);
    // With 60 large pictures and one worker, most of the first fill is still queued when the
    // second fill replaces it.
    ThumbnailPage page(1); // one worker: most of the first page is still queued
    page.setEntries(paths);
    QList<int> delivered;
    QObject::connect(&page, &ThumbnailPage::cellReady, [&](int i) { delivered << i; });
    page.fill(0, 60);
    page.fill(30, 4);
    ASSERT_TRUE(page.waitUntilFilled(20000));
    // Only the new page's four cells report, and each shows entries 30 to 33, which are p31 to
    // p34.
    EXPECT_EQ(delivered, QList<int>({1, 2, 3, 4}));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(sameColour(middleOf(page.cell(i).picture), colourOf(30 + i))) << i;
    // Cancelled work never reports later either.
    page.fill(0, 60);
    page.cancel();
    EXPECT_FALSE(page.isFilling());
    // The pause gives any stray report from cancelled work time to arrive before the count is
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(delivered.size(), 4);
}

TEST_F(ThumbnailTest, FactsComeFromTheFileItself)
{
    const QString path = picture(QStringLiteral("photo one.png"), 64, 48, Qt::red);
    const auto info = ThumbnailPage::infoOf(path, 1234, 2000);
    // Numbers are written with the locale's group separator, so position 1234 of 2000 reads "1,234
    // of 2,000" where the separator is a comma.
    const QString sep = QLocale().groupSeparator();
    EXPECT_EQ(info.name, QStringLiteral("Photo One.Png"));
    EXPECT_EQ(info.size, QStringLiteral("64 X 48 X 24"));
    EXPECT_EQ(info.bytes, QLocale().toString(QFileInfo(path).size()));
    EXPECT_EQ(info.position, QStringLiteral("1") + sep + QStringLiteral("234 of 2") + sep + QStringLiteral("000"));
    const auto gone = ThumbnailPage::infoOf(dir.filePath(QStringLiteral("gone.png")), 3, 5);
    EXPECT_EQ(gone.name, QStringLiteral("Gone.Png"));
    // A file that is not there gives zeros for its size, no byte count, and still its position and
    // name.
    EXPECT_EQ(gone.size, QStringLiteral("0 X 0 X 0"));
    EXPECT_EQ(gone.bytes, QString());
    EXPECT_EQ(gone.position, QStringLiteral("3 of 5"));
}

TEST_F(ThumbnailTest, OpensAtTheSelectedEntryAndADoubleClickShowsAnother)
{
    const QStringList paths = pictures(5);
    // Entry 2 is selected, so the viewer starts there: three cells for entries 2 to 4, and a
    // scroll range of 0 to 4 for the five entries.
    show(paths, 2);
    ASSERT_EQ(state().CurrentFile, paths[2]);
    whileModal([&] { w->menus.action(QStringLiteral("mnuPictureThumbNailViewer"))->trigger(); },
               [&] {
                   ASSERT_TRUE(browsing.thumbNail.isLoaded());
                   frmThumbNail* v = browsing.thumbNail.get();
                   // Form_Activate is called here only while IsSetUp is false, so set-up runs once
                   // whether or not activation already ran it.
                   if (!v->IsSetUp)
                       v->Form_Activate();
                   EXPECT_TRUE(v->isModal());
                   EXPECT_EQ(v->windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - ThumbNail Viewer"));
                   EXPECT_EQ(v->StartIndex, 2);
                   ASSERT_EQ(v->cellCount(), 3);
                   EXPECT_EQ(v->lblThumbNail(1)->text(), QStringLiteral("P3.Png"));
                   EXPECT_EQ(v->lblThumbNail(3)->text(), QStringLiteral("P5.Png"));
                   EXPECT_EQ(v->VScroll1->minimum(), 0);
                   EXPECT_EQ(v->VScroll1->maximum(), 4);
                   EXPECT_EQ(v->VScroll1->value(), 2);
                   EXPECT_TRUE(v->VScroll1->isEnabled());
                   EXPECT_TRUE(v->StatusBar1->isVisible());
                   EXPECT_EQ(panel(v, 2), QStringLiteral("P3.Png"));
                   EXPECT_EQ(panel(v, 5), QStringLiteral("3 of 5"));
                   ASSERT_TRUE(v->page.waitUntilFilled(10000));
                   // Cell 2 is entry 3, p4.png, hence colourOf(4).
                   EXPECT_TRUE(sameColour(middleOf(v->imgThumbNail(2)->picture()), colourOf(4)));
                   // Double-clicking cell 2 (StartIndex 2): list index 3 in the main window.
                   QTest::mouseDClick(v->imgThumbNail(2), Qt::LeftButton);
               },
               [&] {
                   // The third callback closes the viewer through its menu if it is still loaded.
                   if (browsing.thumbNail.isLoaded())
                       browsing.thumbNail.get()->mnuCloseViewer->trigger();
               });
    EXPECT_FALSE(browsing.thumbNail.isLoaded());
    // The double-click unloaded the viewer and selected entry 3 in the main window's list.
    EXPECT_EQ(w->LstRight->listIndex(), 3);
    EXPECT_EQ(state().CurrentFile, paths[3]);
}

TEST_F(ThumbnailTest, EmptyDisplayListOpensNothing)
{
    // With no display list the command loads no viewer.
    browsing.mnuPictureThumbNailViewer_Click();
    EXPECT_FALSE(browsing.thumbNail.isLoaded());
}

TEST_F(ThumbnailTest, ScrollBarPagesByOneEntryAndByAPage)
{
    const QStringList paths = pictures(30);
    // A list index of -1 opens at entry 0.
    frmThumbNail* v = shownViewer(paths, -1, QSize(400, 300)); // none selected: from the first
    ASSERT_EQ(v->StartIndex, 0);
    const int perPage = v->CellsPerPage;
    ASSERT_EQ(perPage, v->grid.cellsPerPage());
    ASSERT_GT(perPage, 1);
    ASSERT_LT(perPage, 15);
    EXPECT_EQ(v->VScroll1->pageStep(), perPage);
    EXPECT_EQ(v->cellCount(), perPage);
    EXPECT_EQ(v->imgThumbNail(2)->pos(), v->grid.cellOrigin(2));
    // Each name label sits 4 right and 61 down from its cell's origin, and is 73 x 15.
    EXPECT_EQ(v->lblThumbNail(2)->geometry(), QRect(v->grid.cellOrigin(2) + QPoint(4, 61), QSize(73, 15)));

    v->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v->StartIndex, 1);
    EXPECT_EQ(v->lblThumbNail(1)->text(), QStringLiteral("P2.Png"));
    v->VScroll1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step moves by exactly the cells per page, so the first label shows P(2 + perPage).
    EXPECT_EQ(v->StartIndex, 1 + perPage);
    EXPECT_EQ(v->lblThumbNail(1)->text(), QStringLiteral("P%1.Png").arg(2 + perPage));
    // The last entry alone.
    v->VScroll1->setValue(29);
    // Scrolling to the last entry leaves a page of one cell.
    ASSERT_EQ(v->cellCount(), 1);
    EXPECT_EQ(v->lblThumbNail(1)->text(), QStringLiteral("P30.Png"));
    ASSERT_TRUE(v->page.waitUntilFilled(10000));
    EXPECT_TRUE(sameColour(middleOf(v->imgThumbNail(1)->picture()), colourOf(30)));
}

TEST_F(ThumbnailTest, ClickingACellOrItsNameShowsItsFacts)
{
    const QStringList paths = pictures(30);
    frmThumbNail* v = shownViewer(paths, 10, QSize(600, 400));
    ASSERT_EQ(v->StartIndex, 10);
    ASSERT_GE(v->cellCount(), 4);
    // Cell 4 with StartIndex 10 is entry 13, shown as "14 of 30" with the facts of paths[13].
    QTest::mouseClick(v->imgThumbNail(4), Qt::LeftButton);
    EXPECT_EQ(panel(v, 2), QStringLiteral("P14.Png"));
    EXPECT_EQ(panel(v, 3), QStringLiteral("40 X 30 X 24"));
    EXPECT_EQ(panel(v, 4), QLocale().toString(QFileInfo(paths[13]).size()));
    EXPECT_EQ(panel(v, 5), QStringLiteral("14 of 30"));
    QTest::mouseClick(v->lblThumbNail(2), Qt::LeftButton);
    // Clicking a name label reports its cell's entry in the same way: label 2 is entry 11.
    EXPECT_EQ(panel(v, 5), QStringLiteral("12 of 30"));
    EXPECT_EQ(panel(v, 1), QStringLiteral("Current Image:"));
}

TEST_F(ThumbnailTest, DuringAFillTheDoubleClickAndCloseWait)
{
    const QStringList paths = pictures(12, 600, 400);
    show(paths);
    int selected = -1;
    frmThumbNail* v = shownViewer(paths, 0, QSize(600, 400), [&](int row) { selected = row; });
    // Twelve 600 x 400 pictures keep the fill running long enough for the checks made during it.
    ASSERT_TRUE(v->IsFilling());
    EXPECT_FALSE(v->mnuCloseViewer->isEnabled());
    v->imgThumbNail_DblClick(2);
    EXPECT_TRUE(browsing.thumbNail.isLoaded());
    // During the fill the double-click is ignored: no row reaches the callback and the viewer
    // stays loaded.
    EXPECT_EQ(selected, -1);
    ASSERT_TRUE(v->page.waitUntilFilled(20000));
    EXPECT_TRUE(v->mnuCloseViewer->isEnabled());
    v->imgThumbNail_DblClick(2);
    // After the fill, cell 2 from StartIndex 0 passes row 1 to the callback and unloads the
    // viewer.
    EXPECT_EQ(selected, 1);
    EXPECT_FALSE(browsing.thumbNail.isLoaded());
}

TEST_F(ThumbnailTest, MissingAndBrokenCellsInTheWindow)
{
    const QStringList paths = {picture(QStringLiteral("good.png"), 40, 30, Qt::red), dir.filePath(QStringLiteral("gone.png")),
                               file(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n broken", 16))};
    frmThumbNail* v = shownViewer(paths, 0, QSize(600, 400));
    ASSERT_TRUE(v->page.waitUntilFilled(10000));
    // Unreadable entries keep their cells and names, with no picture.
    ASSERT_EQ(v->cellCount(), 3);
    EXPECT_FALSE(v->imgThumbNail(1)->picture().isNull());
    for (int i : {2, 3}) {
        EXPECT_TRUE(v->imgThumbNail(i)->picture().isNull()) << i;
        EXPECT_FALSE(v->lblThumbNail(i)->text().isEmpty()) << i;
    }
    // Their facts can still be asked for.
    QTest::mouseClick(v->imgThumbNail(2), Qt::LeftButton);
    EXPECT_EQ(panel(v, 2), QStringLiteral("Gone.Png"));
    EXPECT_EQ(panel(v, 3), QStringLiteral("0 X 0 X 0"));
    // A missing entry's facts are still reported, with a zero size and its position.
    EXPECT_EQ(panel(v, 5), QStringLiteral("2 of 3"));
}

TEST_F(ThumbnailTest, ResizingKeepsTheGrid)
{
    frmThumbNail* v = shownViewer(pictures(40), 0, QSize(600, 400));
    const int perPage = v->CellsPerPage;
    const QPoint last = v->imgThumbNail(v->cellCount())->pos();
    v->resize(900, 700);
    QApplication::processEvents();
    // A resize keeps the grid it opened with: the same cells per page and the last cell in the
    // same place.
    EXPECT_EQ(v->CellsPerPage, perPage);
    EXPECT_EQ(v->cellCount(), perPage);
    EXPECT_EQ(v->imgThumbNail(v->cellCount())->pos(), last);
    // The status bar keeps to the bottom edge.
    EXPECT_EQ(v->StatusBar1->geometry().bottom(), v->client->height() - 1);
}

TEST_F(ThumbnailTest, TitleBarCloseStopsARunningFill)
{
    frmThumbNail* v = shownViewer(pictures(40, 800, 600), 0, QSize(900, 700));
    // Forty 800 x 600 pictures make sure the close comes while the fill is still running.
    ASSERT_TRUE(v->IsFilling());
    v->close();
    // Closing from the title bar unloads the viewer at once, fill or not.
    EXPECT_FALSE(browsing.thumbNail.isLoaded());
    flushDeletes(); // the page waits for its running jobs; nothing reports to a closed viewer
    // The short wait lets any report from a running job arrive after the close.
    QTest::qWait(50);
}

// The program ending while a page fills (the tray's Exit, a session end) leaves no worker
// behind: one would go on decoding while the process tears down what it uses. The run goes as
// the program's own: the viewer opened from the application's event loop, the ending at its
// first yield with the fill under way, then the process's exit. The ending is for good, so it
// happens in a child process of its own.
TEST_F(ThumbnailTest, TheProgramEndingDuringAFillLeavesNoWorkerBehind)
{
    // The "threadsafe" style runs the child by re-executing the test binary, rather than only
    // forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Large pictures keep the fill under way when the watch timer first finds it.
    const QStringList paths = pictures(8, 2000, 1500);
    // The child exits with 1 if the page still had a worker after the event loop ended. The
    // expectation needs 0 and sets no demand on the output; the stderr line is only for reading.
    EXPECT_EXIT(
        {
            show(paths);
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [this] {
                // A zero-interval timer fires on every pass of the event loop, so the exit comes
                // at the first pass where the viewer is loaded and filling.
                if (browsing.thumbNail.isLoaded() && browsing.thumbNail.get()->IsFilling())
                    catalogue.ExitProgram();
            });
            watch.start(0);
            QTimer::singleShot(0, w, [this] { browsing.mnuPictureThumbNailViewer_Click(); });
            QCoreApplication::exec();
            const bool working = browsing.thumbNail.isLoaded() && browsing.thumbNail.get()->page.isWorking();
            std::fprintf(stderr, "loaded %d, working %d\n", int(browsing.thumbNail.isLoaded()), int(working));
            std::exit(working ? 1 : 0); // the process's own teardown, as after main()
        },
        ::testing::ExitedWithCode(0), "");
}
