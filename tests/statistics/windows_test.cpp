// The statistics window and the report window on the offscreen platform, driven as a user would:
// the boxes after a scan, a close or a second start during a scan, two scans in a row, the report
// window's rows and menu commands, a report that cannot be written, and the main window's menu
// item. Each test runs in its own process (CTest runs the cases one by one).
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "platform/Launch.h"
#include "Statistics.h"
#include "StatisticsFixture.h"
#include "Startup.h"
#include "frmReport.h"
#include "frmstats.h"
#include "platform/Dialogs.h"
#include "platform/ModalRunner.h"
#include "preferences/PreferenceValues.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <optional>
#include <cstdlib>

using namespace vv;

namespace {

// Windows closed with deleteLater are destroyed only when their DeferredDelete events run. Sending
// those events here makes the next get() build a fresh window.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct StatisticsWindowTest : vvtest::StatisticsTest {
    QStringList paths;
    vv::CommandTable commands;
    QWidget mainWindow; // stands in for the main window the statistics window stands over
    // The Statistics object is optional so that SetUp can build it after the base fixture has made
    // the state, and so that the exit test can drop it.
    std::optional<Statistics> statistics;
    // This pointer does not own the window; it is reloaded after any unload.
    frmstats* w = nullptr;

    void SetUp() override
    {
        // The base SetUp has to run first, since it provides dir, state and appFolder, which the
        // lines below use.
        StatisticsTest::SetUp();
        setPaths(vvtest::makeKnownFiles(dir.filePath(QStringLiteral("pics"))));
        statistics.emplace(state, commands, mainWindow);
        w = statistics->statsWindow().get();
        // With a slice of 0, each yield hands control to the event loop, so queued clicks and
        // closes run in the middle of the scan.
        w->setYieldSliceMs(0); // every yield point yields, so the tests reach them all
    }
    // The display list the next scan copies.
    void setPaths(const QStringList& entries)
    {
        paths = entries;
        state.displayList.setEntries(paths);
    }
    // These checks ask whether the window exists without loading it; calling get() would build a
    // new one.
    bool statsLoaded() { return statistics->statsWindow().isLoaded(); }
    bool reportLoaded() { return statistics->reportWindow().isLoaded(); }
    frmReport* report() { return statistics->reportWindow().get(); }
    // The handlers and runners are global, and the lambdas set in a test capture its locals, so
    // they are cleared before those locals are gone.
    void TearDown() override
    {
        platform::setOpenHandler(nullptr);
        platform::setMessageHandler(nullptr);
        platform::ModalRunner<frmReport>::runner = nullptr;
        platform::ModalRunner<frmstats>::runner = nullptr;
    }
    // Clicks a button at the next yield of the running scan, once a box shows a text.
    void clickWhen(QLineEdit* box, const QString& text, QPushButton* button)
    {
        // The button is the context, so the connection ends with the button. The queued click runs
        // at the scan's next yield, not inside setText while the box is being updated.
        QObject::connect(box, &QLineEdit::textChanged, button, [=](const QString& now) {
            if (now == text)
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        });
    }
    // Builds the text each box must show after a finished scan. Type boxes show plain numbers,
    // colour and size boxes use blankForm with its leading space, and the total size is grouped.
    std::vector<std::pair<QLineEdit*, QString>> boxesFor(const stats::ScanCounts& c) const
    {
        using stats::blankForm;
        std::vector<std::pair<QLineEdit*, QString>> boxes;
        // Type 0 (no type) has no box, so the boxes run from 1 to kFileTypeCount.
        for (int k = 1; k <= kFileTypeCount; ++k)
            boxes.emplace_back(w->txtFileType[k], QString::number(c.types[std::size_t(k)]));
        QLineEdit* colours[] = {w->txtColors2, w->txtColors16, w->txtColors256, w->txtColors64K, w->txtColors167M,
                                w->txtColorsUnknown};
        for (int i = 0; i < 6; ++i)
            boxes.emplace_back(colours[i], blankForm(c.colours[std::size_t(i)]));
        QLineEdit* sizes[] = {w->txtFileSizeUnavailable, w->txtfilesize100, w->txtfilesize200, w->txtfilesize300,
                              w->txtfilesize400, w->txtfilesize500};
        for (int i = 0; i < 6; ++i)
            boxes.emplace_back(sizes[i], blankForm(c.sizes[std::size_t(i)]));
        boxes.emplace_back(w->txtColorsTotal, blankForm(c.colourTotal()));
        boxes.emplace_back(w->txtfilesizetotal, blankForm(c.sizeTotal()));
        boxes.emplace_back(w->txtFileTypeTotal, blankForm(c.typeTotal()));
        boxes.emplace_back(w->txtTotalSize, stats::groupedText(c.totalSize));
        // After a full scan, the current-file box and the total box both show the list size.
        boxes.emplace_back(w->txtCurrentFile, blankForm(paths.size()));
        boxes.emplace_back(w->txtTotalFiles, blankForm(paths.size()));
        return boxes;
    }
    // Returns 0 when the report window is not loaded, without loading it.
    int gridRows() { return reportLoaded() ? statistics->reportWindow().ifLoaded()->grid()->rows() : 0; }
};

TEST_F(StatisticsWindowTest, DesignStateThenTheCountsOfAScanInTheirForms)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - File Stats"));
    // Before a scan the boxes hold "0" without the leading space that blankForm adds.
    EXPECT_EQ(w->txtColors2->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtFileType[13]->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtTotalSize->text(), QString());
    EXPECT_EQ(w->lblFileType[13]->text(), QStringLiteral("JPG"));
    // The four headings: yellow at 12 points (16 pixels) on black; the captions are green.
    for (QLabel* heading : {w->lblFileTypeHeader, w->lblFileSize, w->lblcolors, w->lblCurrentlbl}) {
        EXPECT_EQ(heading->font().pixelSize(), 16) << heading->text().toStdString();
        EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(255, 255, 0)) << heading->text().toStdString();
        EXPECT_EQ(heading->palette().color(QPalette::Window), QColor(Qt::black)) << heading->text().toStdString();
        // The size checks make sure no heading is cut off in its box.
        EXPECT_GE(heading->width(), heading->sizeHint().width()) << heading->text().toStdString() << " is cut";
        EXPECT_GE(heading->height(), heading->sizeHint().height()) << heading->text().toStdString() << " is cut";
    }
    EXPECT_FALSE(w->lblCurrentlbl->geometry().intersects(w->lblCurrentFileName->geometry()));
    EXPECT_FALSE(w->lblCurrentlbl->geometry().intersects(w->txtColors2->geometry()));
    EXPECT_EQ(w->lblCurrentFile->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_FALSE(w->cmdReport->isEnabled());
    // The whole progress bar lies inside the window.
    EXPECT_TRUE(w->rect().contains(w->ProgressBar1->geometry())) << w->height();

    // cmdScan_Click returns only once the scan is over, and it processes events at each yield on
    // the way.
    w->cmdScan_Click();
    const stats::ScanCounts expected = vvtest::expectedCounts(paths, {});
    for (const auto& [box, text] : boxesFor(expected))
        EXPECT_EQ(box->text(), text);
    // The known list has 47 files, and 8 of them have a depth outside the known classes.
    EXPECT_EQ(w->txtTotalFiles->text(), QStringLiteral(" 47"));
    EXPECT_EQ(w->txtColorsUnknown->text(), QStringLiteral(" 8"));
    EXPECT_EQ(w->txtFileType[13]->text(), QStringLiteral("3")); // grey.jpg, b.JPE, c.jpeg
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    EXPECT_TRUE(w->cmdReport->isEnabled());
    // The current file name is cleared when the scan ends.
    EXPECT_EQ(w->lblCurrentFileName->text(), QString());
    EXPECT_FALSE(w->isScanning());
    EXPECT_EQ(gridRows(), paths.size());
}

TEST_F(StatisticsWindowTest, WithEveryCountSwitchedOffTheBoxesShowZerosAndRowsStillCome)
{
    PreferenceValues& prefs = state.preferences;
    // Setting these preference values to 0 turns off all three counts for the next scan.
    prefs.chkCountFileTypes = prefs.chkCountFileSize = prefs.chkCountFileColorDepth = 0;
    w->cmdScan_Click();
    for (const auto& [box, text] : boxesFor(stats::ScanCounts()))
        EXPECT_EQ(box->text(), text);
    // Type boxes keep the plain "0", while colour boxes show blankForm's " 0".
    EXPECT_EQ(w->txtFileType[1]->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtColors2->text(), QStringLiteral(" 0"));
    EXPECT_EQ(w->txtTotalSize->text(), QString());
    ASSERT_EQ(gridRows(), paths.size());
    const stats::ReportGrid::Row& row = report()->grid()->row(0);
    EXPECT_EQ(row[3], QStringLiteral("mono.art"));
    // The name still fills the row; only the depth, dimensions and size columns stay empty.
    EXPECT_TRUE(row[4].isEmpty() && row[5].isEmpty() && row[6].isEmpty());
}

TEST_F(StatisticsWindowTest, AScanOfAnEmptyListShowsZerosAndEnablesTheReport)
{
    w->cmdScan_Click(); // a first scan leaves counts in the boxes
    // setPaths replaces the display list, and the next scan copies it.
    setPaths({});       // the list was cleared meanwhile (the tray menu can do it)
    w->cmdScan_Click();
    EXPECT_EQ(w->txtColorsTotal->text(), QStringLiteral(" 0"));
    EXPECT_EQ(w->txtTotalFiles->text(), QStringLiteral(" 0"));
    EXPECT_EQ(w->txtFileType[2]->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->cmdReport->isEnabled());
    // An empty list still writes the whole HTML frame: 20 head lines plus 3 tail lines make 23.
    EXPECT_EQ(appFile(QStringLiteral("Report.Html")).count("\r\n"), 23);
}

TEST_F(StatisticsWindowTest, CloseWhileTheTenthOfTwentyIsInHandCompletesItAndUnloadsBothWindows)
{
    setPaths(paths.mid(0, 20));
    // The close is queued when the box reads " 10", so it takes effect at the yield after the
    // tenth entry.
    clickWhen(w->txtCurrentFile, QStringLiteral(" 10"), w->cmdClose);
    w->cmdScan_Click();

    // The tenth entry is finished before the scan stops: 10 text lines, 10 HTML blocks, and the
    // tail that closes the table.
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), 10);
    const QByteArray html = appFile(QStringLiteral("Report.Html"));
    EXPECT_EQ(html.count("\r\n"), 20 + 10 * 8 + 3);
    EXPECT_TRUE(html.endsWith("</TABLE>\r\n</DIV>\r\n</HTML>\r\n"));
    EXPECT_FALSE(statsLoaded());
    EXPECT_FALSE(reportLoaded());

    // The next opening starts from the design state and an empty grid.
    processDeferredDeletes();
    frmstats* again = statistics->statsWindow().get();
    EXPECT_NE(again->txtTotalFiles, nullptr);
    EXPECT_EQ(again->txtTotalFiles->text(), QStringLiteral("0"));
    EXPECT_FALSE(again->cmdReport->isEnabled());
    // Calling report() loads a fresh report window, whose grid starts empty.
    EXPECT_EQ(report()->grid()->rows(), 0);
}

TEST_F(StatisticsWindowTest, TheCloseBoxAlsoStopsTheScan)
{
    setPaths(paths.mid(0, 20));
    // The window's own close(), as from its close box, is queued when the box reads " 3" and stops
    // the scan in the same way as the Close button.
    QObject::connect(w->txtCurrentFile, &QLineEdit::textChanged, w, [this](const QString& now) {
        if (now == QStringLiteral(" 3"))
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    });
    w->cmdScan_Click();
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), 3);
    EXPECT_FALSE(statsLoaded());
}

TEST_F(StatisticsWindowTest, ASecondStartDuringAScanIsIgnored)
{
    // The second click on Scan comes in the middle of the scan and must be ignored, so nothing is
    // counted or written twice.
    clickWhen(w->txtCurrentFile, QStringLiteral(" 5"), w->cmdScan);
    w->cmdScan_Click();
    const stats::ScanCounts expected = vvtest::expectedCounts(paths, {});
    for (const auto& [box, text] : boxesFor(expected))
        EXPECT_EQ(box->text(), text);
    EXPECT_EQ(gridRows(), paths.size());
    // There is one text line per entry, which shows that no second scan appended its own lines.
    EXPECT_EQ(appFile(QStringLiteral("Report.Txt")).count("\r\n"), paths.size());
}

TEST_F(StatisticsWindowTest, TwoScansStartTheirCountsAfreshAddRowsAndWidenEachColumnBy90Twips)
{
    setPaths(paths.mid(0, 3));
    w->cmdScan_Click();
    stats::ReportGrid* grid = report()->grid();
    std::array<int, stats::kGridColumns> first{};
    for (int c = 0; c < stats::kGridColumns; ++c)
        first[std::size_t(c)] = grid->colWidth(c);
    w->cmdScan_Click();

    // Each scan starts its counts again, so the box shows 3 and not 6.
    EXPECT_EQ(w->txtColorsTotal->text(), QStringLiteral(" 3"));
    // The rows build up over the scans: 3 from each scan.
    ASSERT_EQ(grid->rows(), 6);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid->row(i + 3), grid->row(i));
    // Column 0 keeps its 250 while every other column grows by 90 each scan.
    EXPECT_EQ(grid->colWidth(0), 250);
    for (int c = 1; c < stats::kGridColumns; ++c)
        EXPECT_EQ(grid->colWidth(c), first[std::size_t(c)] + 90) << c;
    // The view follows the grid's widths, in pixels.
    EXPECT_EQ(report()->Grid1->columnWidth(2), (first[2] + 90 + 7) / 15);
}

TEST_F(StatisticsWindowTest, ALongFolderWidensItsColumnToTheTextInTheStatisticsFont)
{
    const QString deep = dir.filePath(QStringLiteral("a folder with a rather long name to widen the column"));
    setPaths(vvtest::makeKnownFiles(deep).mid(0, 1));
    w->cmdScan_Click();
    const QFontMetrics metrics(w->font());
    // The width is the pixel advance of the folder and its slash in the window's font, times 15,
    // plus 90; for example, 300 pixels gives 4590.
    EXPECT_EQ(report()->grid()->colWidth(2), metrics.horizontalAdvance(deep + QLatin1Char('/')) * 15 + 90);
}

TEST_F(StatisticsWindowTest, TheReportWindowKeepsItsRowsOpensTheReportsAndUnloadsByItsCloseBox)
{
    setPaths(paths.mid(0, 3));
    w->cmdScan_Click();

    QList<QUrl> opened;
    // Opened links are recorded instead of being passed to the system.
    platform::setOpenHandler([&](const QUrl& url) { opened << url; return true; });
    int shown = 0;
    // The runner takes the place of the modal loop, so the test reads the dialog and fires its
    // menu items while it is shown.
    platform::ModalRunner<frmReport>::runner = [&](frmReport& r) {
        ++shown;
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - Image File Information Report "));
        EXPECT_EQ(r.grid()->rows(), 3);
        EXPECT_EQ(r.grid()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("File Path"));
        EXPECT_EQ(r.grid()->data(r.grid()->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("bits4.bmp"));
        const QList<QAction*> menu = r.menuBar->actions();
        ASSERT_EQ(menu.size(), 3);
        EXPECT_EQ(menu[0]->text(), QStringLiteral("E&xit Report Screen"));
        EXPECT_EQ(menu[1]->text(), QStringLiteral("Generate &HTML Report"));
        EXPECT_EQ(menu[2]->text(), QStringLiteral("Generate &Text File"));
        // The HTML and text items each open their file, and the exit item then ends the dialog.
        menu[1]->trigger();
        menu[2]->trigger();
        menu[0]->trigger();
    };
    w->cmdReport_Click();
    // Leaving by the exit item keeps the report window and its grid, so the second showing has the
    // same 3 rows.
    w->cmdReport_Click(); // the same rows again
    EXPECT_EQ(shown, 2);
    // Each of the two showings opened two files.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(appFolder + QStringLiteral("Report.Html")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(appFolder + QStringLiteral("Report.Txt")));
    EXPECT_TRUE(QFileInfo(opened[1].toLocalFile()).isFile());

    // The close box unloads the report window: the next scan starts a grid of its own rows.
    platform::ModalRunner<frmReport>::runner = [](frmReport& r) { r.close(); };
    w->cmdReport_Click();
    EXPECT_FALSE(reportLoaded());
    processDeferredDeletes();
    w->cmdScan_Click();
    EXPECT_EQ(report()->grid()->rows(), 3);
}

TEST_F(StatisticsWindowTest, AReportThatCannotBeWrittenIsNamedOnceAfterTheScan)
{
    // An ordinary file used as the application folder makes every report path under it impossible
    // to write.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    state.AppPath = blocker.fileName() + QLatin1Char('/');
    QStringList messages;
    platform::setMessageHandler([&](const platform::MessageRequest& r) {
        messages << r.text;
        return QMessageBox::Ok;
    });
    w->cmdScan_Click();
    // Each report that fails is named once, after the scan, rather than once per entry.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(state.AppPath + QStringLiteral("Report.Txt")));
    EXPECT_TRUE(messages[1].contains(state.AppPath + QStringLiteral("Report.Html")));
    EXPECT_EQ(w->txtTotalFiles->text(), QStringLiteral(" 47")); // the counts go on
}

TEST_F(StatisticsWindowTest, TheToolsMenuItemOpensTheWindowOverTheDisplayList)
{
    // The program's own state, commands and main window, built as the program builds them.
    AppState programState;
    CommandTable programCommands;
    Catalogue catalogue(programState, programCommands);
    Dekora2* main = &catalogue.mainWindow();
    Statistics programStatistics(programState, programCommands, *main);
    catalogue.state().AppPath = appFolder;
    // The entries go into the main window's right-hand list and count label, which stand for the
    // program's display list here. The control states are updated afterwards so the menu item
    // reflects the list.
    for (const QString& p : paths.mid(0, 4))
        main->LstRight->list()->append(p);
    main->lblCount->setText(QStringLiteral("4"));
    catalogue.controlStates().UpdateControlStates();

    // The menu item is found by its action name, as the program registers it.
    QAction* item = main->menus.action(QStringLiteral("mnuPictureImageSummary"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Graphic Image Information S&ummary"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_TRUE(item->isEnabled());

    int opened = 0;
    // The runner stands in for the modal loop of the statistics window. It scans, checks that the
    // window saw the main window's four entries and shares its icon, and then closes the window.
    platform::ModalRunner<frmstats>::runner = [&](frmstats& s) {
        ++opened;
        s.cmdScan_Click();
        EXPECT_EQ(s.txtTotalFiles->text(), QStringLiteral(" 4"));
        EXPECT_EQ(s.windowIcon().cacheKey(), main->windowIcon().cacheKey());
        s.cmdClose_Click();
    };
    item->trigger();
    EXPECT_EQ(opened, 1);
    // Closing by cmdClose_Click unloads the window.
    EXPECT_FALSE(programStatistics.statsWindow().isLoaded());
}

} // namespace

// The program ending while a scan runs (the tray's Exit reaches it at one of the scan's yields)
// stops the scan after the entry in hand: it neither reads on through the list nor lets the
// main window, which owns the statistics window, be deleted under it. The ending is for good, so
// it happens in a child process of its own.
TEST_F(StatisticsWindowTest, TheProgramEndingDuringAScanStopsItAfterTheEntryInHand)
{
    // The threadsafe style starts the test binary again for this test alone, so the child builds
    // its own application state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fixture's windows are dropped first so that only the program's own windows remain. The
    // scan start is queued so that it runs inside ShowStatisticsWindow's modal loop. _Exit reports
    // the result without running destructors after ExitProgram.
    EXPECT_EXIT(
        {
            // As the program has it: the statistics window belongs to the main window.
            statistics.reset();
            processDeferredDeletes();
            AppState programState;
            CommandTable programCommands;
            Catalogue catalogue(programState, programCommands);
            Statistics programStatistics(programState, programCommands, catalogue.mainWindow());
            catalogue.state().AppPath = appFolder;
            catalogue.state().displayList.setEntries(paths);
            frmstats* stats = programStatistics.statsWindow().get();
            stats->setYieldSliceMs(0);
            QObject::connect(stats->txtCurrentFile, &QLineEdit::textChanged, [&catalogue](const QString& now) {
                // ExitProgram is queued, so it runs at the scan's next yield after the tenth entry
                // is shown.
                if (now == QStringLiteral(" 10"))
                    QMetaObject::invokeMethod(qApp, [&catalogue] { catalogue.ExitProgram(); }, Qt::QueuedConnection);
            });
            const QPointer<frmstats> alive(stats);
            int done = -1;
            QMetaObject::invokeMethod(stats, [&] {
                // cmdScan_Click returns once the scan has stopped.
                stats->cmdScan_Click();
                // The value is -2 if the window or its job is gone; it stays -1 if this lambda
                // never ran. A position of 10 or 11 means the scan stopped after the entry in
                // hand, and that is the only case that exits with code 0.
                done = alive && alive->job() ? alive->job()->scan().position() : -2;
            }, Qt::QueuedConnection);
            programStatistics.ShowStatisticsWindow();
            std::fprintf(stderr, "scanned %d of %d\n", done, int(paths.size()));
            const int code = done >= 10 && done <= 11 ? 0 : 1;
            dir.remove(); // _Exit runs no destructors
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
