// The main window driven as a user would: lists, menus, toolbar, control states, backgrounds,
// clipboard. Each test runs in its own process (CTest runs the cases one by one).
#include "Backgrounds.h"
#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "ListFile.h"
#include "Startup.h"
#include "Clipboard.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "DisplayList.h"
#include "ListBox.h"
#include "MenuTable.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "AppState.h"
#include "CommandTable.h"
#include "StatusBar.h"
#include "Toolbar.h"
#include "platform/Dialogs.h"
#include "preferences/PreferenceValues.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vv;

namespace {

// The members are declared in this order on purpose: C++ builds fields in declaration order, so
// state and commands already exist when catalogue is built from references to them, and w can then
// point at the catalogue's main window. Moving catalogue above either of them would hand it
// references to objects not yet built.
struct MainWindowTest : ::testing::Test {
    QTemporaryDir dir;
    // The catalogue over a state and a command table of the test's own.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    Dekora2* w = &catalogue.mainWindow();

    // Writes a real PNG of the given size into the temporary directory and returns its path. The
    // hue is qHash(name) % 360, so differently named pictures get different fills. A failed save
    // is a non-fatal failure, and the path is still returned. The same name always gives the same
    // path, so a second call overwrites the file and yields a path equal to the first.
    QString picture(const QString& name, int width = 64, int height = 48)
    {
        const QString path = dir.filePath(name);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 200));
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Reads the display list (LstRight) row by row through text(i), so comparisons see each path
    // exactly as the list widget holds it.
    QStringList displayEntries() const
    {
        QStringList out;
        for (int i = 0; i < w->LstRight->count(); ++i)
            out << w->LstRight->text(i);
        return out;
    }
    // Same as displayEntries, but over the selection list (LstLeft).
    QStringList selectionEntries() const
    {
        QStringList out;
        for (int i = 0; i < w->LstLeft->count(); ++i)
            out << w->LstLeft->text(i);
        return out;
    }
    // Sends a press and then a release at the centre of the row's visual rect. The events go to
    // the viewport, where item views take their mouse input. The press carries LeftButton as held
    // and the release NoButton, matching the button state after each event. The list must be laid
    // out, that is shown, for visualRect to give a usable point.
    void click(QListView* list, int row)
    {
        QWidget* viewport = list->viewport();
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        }
    }
    // Sends only a KeyPress, synchronously through sendEvent, so its effect can be checked on the
    // very next line.
    void key(QWidget* target, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    void fillDisplay(const QStringList& paths) { fillDisplayList(catalogue, paths); }
};

} // namespace

// Entries go in unsorted. The expected order ignores case, and the two paths that differ only in
// case keep the order in which they were added.
TEST_F(MainWindowTest, SelectionListIsSortedWithoutRegardToCase)
{
    for (const char* p : {"/b/Z.jpg", "/a/y.GIF", "/A/x.bmp", "/a/x.bmp"})
        catalogue.lists().AddToSelectionList(QString::fromLatin1(p));
    EXPECT_EQ(selectionEntries(), (QStringList{"/A/x.bmp", "/a/x.bmp", "/a/y.GIF", "/b/Z.jpg"}));
}

// One picture is already shown, then c, a and b are added. The expectation after the first row is
// a, b, c, so Add All appends in the selection list's sorted order. The count is 1 + 3 = 4, the
// selection list is emptied, row 0 becomes current, and panel 2 shows "first.png" title-cased as
// "First.Png".
TEST_F(MainWindowTest, AddAllAppendsInSelectionOrderAndShowsTheFirstEntry)
{
    const QString a = picture("a.png"), b = picture("B.png"), c = picture("c.png");
    fillDisplay({picture("first.png")});
    for (const QString& p : {c, a, b})
        catalogue.lists().AddToSelectionList(p);
    // Controls are refreshed after the selection list is filled, so Add All runs with the states
    // the filled list gives.
    catalogue.controlStates().UpdateControlStates();
    catalogue.lists().AddAllToDisplayList();
    EXPECT_EQ(displayEntries().mid(1), (QStringList{a, b, c}));
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("4"));
    EXPECT_EQ(w->LstLeft->count(), 0);
    EXPECT_EQ(w->LstRight->listIndex(), 0);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("First.Png"));
}

// picture("1.png") returns the same path the list already holds, and it is appended again as a
// sixth row. Afterwards row 0 is selected while state.CurrentIndex is 1: CurrentIndex counts from
// one, listIndex from zero.
TEST_F(MainWindowTest, AddOneAppendsShowsThenReturnsToTheFirstEntry)
{
    fillDisplay({picture("1.png"), picture("2.png"), picture("3.png"), picture("4.png"), picture("5.png")});
    w->LstRight->setCurrentRow(2);
    const QString chosen = picture("1.png"); // a path the list already holds is added again
    catalogue.lists().AddToSelectionList(chosen);
    w->LstLeft->setCurrentRow(0);
    catalogue.lists().AddOneToDisplayList();
    EXPECT_EQ(w->LstRight->count(), 6);
    EXPECT_EQ(w->LstRight->text(5), chosen);
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("6"));
    EXPECT_EQ(w->LstRight->listIndex(), 0);
    EXPECT_EQ(w->LstLeft->count(), 0);
    EXPECT_EQ(state.CurrentIndex, 1);
}

// The user's own ways of selecting: a mouse click moves the current row before it selects, and
// the entry must still be shown with its position.
TEST_F(MainWindowTest, ClickAndArrowKeysShowTheChosenEntry)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << picture(QStringLiteral("k%1.png").arg(i));
    fillDisplay(paths);
    // Showing the window and processing events lays the rows out; without that, visualRect in
    // click gives no usable point and the click misses.
    w->show();
    QApplication::processEvents();
    // Clicking row 4 gives listIndex 4 but CurrentIndex 5 and CurrentPicture "5", the one-based
    // position, and panel 2 previews "K4.Png".
    click(w->LstRight, 4);
    EXPECT_EQ(w->LstRight->listIndex(), 4);
    EXPECT_EQ(state.CurrentIndex, 5);
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("5"));
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("K4.Png"));

    // The focus is set first so the list handles the key as it would for a user. Key_Up from row 4
    // lands on row 3, which gives CurrentIndex 4 and "K3.Png".
    w->LstRight->setFocus();
    key(w->LstRight, Qt::Key_Up);
    EXPECT_EQ(state.CurrentIndex, 4);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("K3.Png"));
}

// The selection list previews what the user selects, and nothing else: taking the focus (which
// gives the list a current row without a selection) previews nothing.
TEST_F(MainWindowTest, SelectionListPreviewsOnlyTheUsersChoice)
{
    w->show();
    const QStringList found{picture("s0.png"), picture("s1.png"), picture("s2.png")};
    for (const QString& p : found)
        catalogue.lists().AddToSelectionList(p);
    // The status bar is seeded with "before" so the test can tell whether taking the focus
    // previews anything. Panel 2 shows it title-cased as "Before".
    catalogue.statusBar().UpdateStatusBar(QStringLiteral("before"), 0);
    w->LstLeft->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Before"));

    click(w->LstLeft, 1);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("S1.Png"));
    // 64 and 48 are the default width and height that picture() wrote.
    EXPECT_EQ(w->StatusBar1->panelText(3), QStringLiteral("64 X 48 X 24"));
    // Panel 2 is reset so that the repeated click on the already selected row only passes if it
    // redraws the preview.
    catalogue.statusBar().UpdateStatusBar(QStringLiteral("between"), 0);
    click(w->LstLeft, 1); // the entry already selected: previewed again
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("S1.Png"));
    key(w->LstLeft, Qt::Key_Down);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("S2.Png"));
    EXPECT_EQ(w->LstLeft->count(), 3); // a preview adds nothing
    EXPECT_EQ(w->LstRight->count(), 0);
}

TEST_F(MainWindowTest, RemoveOneSelectsTheEntryBefore)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << picture(QStringLiteral("r%1.png").arg(i));
    fillDisplay(paths);
    // With six rows, removing row 4 selects row 3, so CurrentPicture becomes "4" and the count
    // becomes 5. Removing row 0 then has no row before it, so row 0 stays selected and now holds
    // paths[1].
    w->LstRight->setCurrentRow(4);
    catalogue.lists().RemoveOneFromDisplayList();
    EXPECT_EQ(w->LstRight->listIndex(), 3);
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("4"));
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("5"));
    w->LstRight->setCurrentRow(0);
    catalogue.lists().RemoveOneFromDisplayList();
    EXPECT_EQ(w->LstRight->listIndex(), 0);
    EXPECT_EQ(w->LstRight->text(0), paths[1]);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("R1.Png"));
}

TEST_F(MainWindowTest, RemovingTheLastEntryClearsEverything)
{
    fillDisplay({picture("only.png")});
    const QString selection = QStringLiteral("/x/keep.jpg");
    catalogue.lists().AddToSelectionList(selection);
    // No row is set here, so the removal acts on the row fillDisplay left selected. The Move
    // test's first step, which moves the first entry without setting a row, relies on the same
    // thing.
    catalogue.lists().RemoveOneFromDisplayList();
    EXPECT_EQ(w->LstRight->count(), 0);
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("0"));
    EXPECT_EQ(w->CurrentPicture->text(), QString());
    EXPECT_TRUE(w->Picture1->image1Picture().isNull());
    EXPECT_TRUE(w->StatusBar1->panelPicture(2).isNull());
    EXPECT_EQ(selectionEntries(), QStringList{selection}); // the selection list stays
    EXPECT_FALSE(w->menus.effectivelyEnabled(QStringLiteral("mnuEdit")));
    EXPECT_FALSE(w->menus.effectivelyEnabled(QStringLiteral("mnuPicture")));
    EXPECT_FALSE(w->menus.effectivelyEnabled(QStringLiteral("mnuSlideShow")));
    // Counts the disabled toolbar buttons over all kToolbarButtons. With an empty display list and
    // one selection entry, 14 are expected to be greyed.
    int greyed = 0;
    for (int n = 1; n <= kToolbarButtons; ++n)
        greyed += !w->Toolbar1->button(n)->isEnabled();
    EXPECT_EQ(greyed, 14);
}

TEST_F(MainWindowTest, RemoveOneWithoutSelectionAndEnterWithoutSelectionDoNothing)
{
    fillDisplay({picture("a.png"), picture("b.png")});
    // With no selected row, Remove One and OpenDisplayListEntry must both leave the two rows and
    // the count label as they were.
    w->LstRight->clearSelection();
    catalogue.lists().RemoveOneFromDisplayList();
    EXPECT_EQ(w->LstRight->count(), 2);
    catalogue.lists().OpenDisplayListEntry();
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("2"));
}

TEST_F(MainWindowTest, MovesSwapNeighboursAndKeepTheMovedEntrySelected)
{
    const QStringList paths{picture("m0.png"), picture("m1.png"), picture("m2.png"), picture("m3.png")};
    fillDisplay(paths);
    // Moving the first row up and the last row down change nothing. Moving row 3 up swaps it with
    // row 2, keeps it selected at index 2 and previews it as picture "3". Moving it down again
    // restores the original order.
    catalogue.lists().MoveDisplayEntryUp(); // first entry: nothing
    EXPECT_EQ(displayEntries(), paths);
    w->LstRight->setCurrentRow(3);
    catalogue.lists().MoveDisplayEntryDown(); // last entry: nothing
    EXPECT_EQ(displayEntries(), paths);
    catalogue.lists().MoveDisplayEntryUp();
    EXPECT_EQ(displayEntries(), (QStringList{paths[0], paths[1], paths[3], paths[2]}));
    EXPECT_EQ(w->LstRight->listIndex(), 2);
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("M3.Png"));
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("3"));
    catalogue.lists().MoveDisplayEntryDown();
    EXPECT_EQ(displayEntries(), paths);
    EXPECT_EQ(w->lblCount->text(), QStringLiteral("4"));
}

TEST_F(MainWindowTest, ClearingLeavesSelectionListAndCurrentFile)
{
    fillDisplay({picture("c1.png"), picture("c2.png")});
    catalogue.lists().AddToSelectionList(QStringLiteral("/s/one.png"));
    const QString current = state.CurrentFile;
    // Clearing the display list keeps state.CurrentFile and the selection entry, resets
    // CurrentIndex to 0, and the test expects these exact background colours on the two lists.
    catalogue.lists().ClearDisplayList();
    EXPECT_EQ(state.CurrentFile, current);
    EXPECT_EQ(w->LstLeft->count(), 1);
    EXPECT_EQ(state.CurrentIndex, 0);
    EXPECT_EQ(w->LstRight->backColor(), qRgb(0x80, 0x80, 0x80));
    EXPECT_EQ(w->LstLeft->backColor(), qRgb(0xC0, 0xC0, 0xFF));
    // An empty display list with a filled selection list: Add buttons usable, Picture menu greyed.
    EXPECT_TRUE(w->cmdRightOne->isEnabled());
    EXPECT_TRUE(w->cmdRightAll->isEnabled());
    // effectivelyEnabled counts a greyed parent menu against its item. menus.enabled reports only
    // the item's own design state, as the Greyed Menus test shows. So the Add button can be
    // enabled while the matching menu item is unreachable.
    EXPECT_FALSE(w->menus.effectivelyEnabled(QStringLiteral("mnuPictureAddOne")));
    EXPECT_FALSE(w->cmdLeftOne->isEnabled());
}

TEST_F(MainWindowTest, PreviewOfADeletedSelectionEntryReportsNotAvailable)
{
    // The path names a file never written into the directory. The preview then reports the
    // title-cased name plus " - Not Available" and adds nothing to the display list.
    catalogue.lists().AddToSelectionList(dir.filePath(QStringLiteral("beach.jpg")));
    w->LstLeft->setCurrentRow(0);
    catalogue.lists().PreviewSelectionEntry();
    EXPECT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Beach.Jpg - Not Available"));
    EXPECT_EQ(w->LstRight->count(), 0);
}

TEST_F(MainWindowTest, ExtentFollowsTheSelectedText)
{
    w->show();
    const QString longPath = QStringLiteral("/very/long/") + QString(120, QLatin1Char('x')) + QStringLiteral(".png");
    fillDisplay({longPath, QStringLiteral("/s.png")});
    w->LstRight->setCurrentRow(0);
    // The horizontal extent follows the current row's text. With the long path it exceeds that
    // path's advance in the window font; for "/s.png" it shrinks, but stays at least 72 here.
    const int wide = w->LstRight->horizontalExtent();
    EXPECT_GT(wide, QFontMetrics(w->font()).horizontalAdvance(longPath));
    w->LstRight->setCurrentRow(1);
    EXPECT_LT(w->LstRight->horizontalExtent(), wide);
    EXPECT_GE(w->LstRight->horizontalExtent(), 72);
}

TEST_F(MainWindowTest, EveryMenuItemMatchesTheTable)
{
    // Captions, shortcuts and design states, straight from the menu bar.
    for (const MenuRow& row : menuRows()) {
        // Every table row must name an existing action. A caption of "-" marks a separator, and
        // such rows skip the remaining checks.
        const QString name = QString::fromLatin1(row.name);
        QAction* a = w->menus.action(name);
        ASSERT_NE(a, nullptr) << row.name;
        if (QString::fromLatin1(row.caption) == QLatin1String("-")) {
            EXPECT_TRUE(a->isSeparator()) << row.name;
            continue;
        }
        EXPECT_EQ(a->text(), QString::fromLatin1(row.caption)) << row.name;
        // A shortcutKey of zero means no shortcut; any other value means Ctrl plus that key.
        const QKeySequence expected = row.shortcutKey ? QKeySequence(Qt::CTRL | Qt::Key(row.shortcutKey)) : QKeySequence();
        EXPECT_EQ(a->shortcut(), expected) << row.name;
        EXPECT_EQ(a->isVisible(), row.visible) << row.name;
        // Compared through menus.enabled rather than QAction::isEnabled, because a greyed parent
        // menu disables the action itself (see the next test).
        EXPECT_EQ(w->menus.enabled(name), row.enabled) << row.name;
        EXPECT_EQ(a->isChecked(), row.checked) << row.name;
    }
    // These two captions are checked literally, including the trailing space after "List".
    EXPECT_EQ(w->menus.action(QStringLiteral("mnuFileLoadAs"))->text(), QStringLiteral("L&oad User Image List "));
    EXPECT_EQ(w->menus.action(QStringLiteral("mnuEditZoomLevel(6)"))->text(), QStringLiteral("150%"));
}

TEST_F(MainWindowTest, GreyedMenusSilenceTheirItemsShortcuts)
{
    // Rotate 90 keeps its own enabled flag, but its QAction is disabled along with its greyed
    // menu, so its shortcut cannot fire. File menu items stay enabled.
    catalogue.controlStates().UpdateControlStates(); // empty lists: Edit, Picture and Slide Show greyed
    QAction* rotate90 = w->menus.action(QStringLiteral("mnuEditRotate90"));
    QAction* centred = w->menus.action(QStringLiteral("mnuPictureWallPaperCentered"));
    EXPECT_TRUE(w->menus.enabled(QStringLiteral("mnuEditRotate90")));
    EXPECT_FALSE(rotate90->isEnabled());
    EXPECT_FALSE(centred->isEnabled()); // Ctrl+G cannot fire
    EXPECT_TRUE(w->menus.action(QStringLiteral("mnuFileExit"))->isEnabled());
    EXPECT_TRUE(w->menus.action(QStringLiteral("mnuFileLoad"))->isEnabled());

    // Filling the display list alone, with no explicit UpdateControlStates, is enough to enable
    // the actions again.
    fillDisplay({picture("x.png")});
    EXPECT_TRUE(rotate90->isEnabled());
    EXPECT_TRUE(centred->isEnabled());
}

TEST_F(MainWindowTest, ToolbarButtonsInTheSharedOrder)
{
    // Buttons are numbered from one, while toolbarButtonKey counts from zero, hence n - 1. Each
    // button must also have the tooltip from its table row and a non-null icon.
    for (int n = 1; n <= kToolbarButtons; ++n) {
        const ToolbarButtonRow& row = toolbarButtonRow(n);
        EXPECT_EQ(w->Toolbar1->button(n)->objectName(), PreferenceValues::toolbarButtonKey(n - 1)) << n;
        EXPECT_EQ(w->Toolbar1->button(n)->toolTip(), QString::fromLatin1(row.toolTip)) << n;
        EXPECT_FALSE(w->Toolbar1->button(n)->icon().isNull()) << n;
    }
    EXPECT_EQ(w->Toolbar1->button(17)->toolTip(), QStringLiteral("Display Program Properties "));
    catalogue.controlStates().UpdateControlStates();
    // Even with both lists empty after the refresh, these five buttons stay enabled.
    for (int n : {1, 2, 4, 17, 19})
        EXPECT_TRUE(w->Toolbar1->button(n)->isEnabled()) << n;
}

TEST_F(MainWindowTest, ZoomStepsMoveOneCaptionAndStopAtTheEnds)
{
    fillDisplay({picture("z.png", 200, 100)});
    // Scans zoom items 1 to 11 and returns the single checked index, 0 when none is checked and -1
    // when several are. A 200 x 100 picture starts at level 4.
    auto checkedIndex = [&] {
        int found = 0;
        for (int i = 1; i <= 11; ++i)
            if (w->menus.checked(QStringLiteral("mnuEditZoomLevel(%1)").arg(i)))
                found = found ? -1 : i;
        return found; // -1 when more than one is checked
    };
    EXPECT_EQ(checkedIndex(), 4);
    // One zoominc step moves the check from 4 to 5 and shows 125%. From level 8 it reaches 9 and
    // shows 300%.
    w->Toolbar1_ButtonClick(QStringLiteral("zoominc"));
    EXPECT_EQ(checkedIndex(), 5);
    EXPECT_EQ(w->StatusBar1->panelText(4), QStringLiteral("125%"));
    w->mnuEditZoomLevel_Click(8);
    w->Toolbar1_ButtonClick(QStringLiteral("zoominc"));
    EXPECT_EQ(checkedIndex(), 9);
    EXPECT_EQ(w->StatusBar1->panelText(4), QStringLiteral("300%"));
    w->mnuEditZoomLevel_Click(11);
    // At level 11 a further zoominc leaves 11 checked.
    w->Toolbar1_ButtonClick(QStringLiteral("zoominc"));
    EXPECT_EQ(checkedIndex(), 11);
    w->mnuEditZoomLevel_Click(1);
    // The marker shows whether zoomdec at level 1 redraws panel 4. It must stay, so the step at
    // the end does nothing.
    w->StatusBar1->setPanelText(4, QStringLiteral("marker"));
    w->Toolbar1_ButtonClick(QStringLiteral("zoomdec"));
    EXPECT_EQ(checkedIndex(), 1);
    EXPECT_EQ(w->StatusBar1->panelText(4), QStringLiteral("marker")); // not redrawn
}

// The view fits every zoomed picture back into the pane, so it takes every step, also where the
// engine could not hold the zoomed picture (a side past 32767 pixels).
TEST_F(MainWindowTest, EveryZoomStepIsTakenWhateverThePicturesSize)
{
    w->show();
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(QColor(90, 140, 60));
    ASSERT_TRUE(big.save(photo, "JPEG"));
    // A 7000-pixel-wide strip alongside a 4000 x 3000 photo; each must pass all eleven steps.
    const QString strip = picture(QStringLiteral("strip.png"), 7000, 100); // 35000 wide at 500 %
    for (const QString& path : {photo, strip}) {
        // The list is cleared directly through list(), so each pass's picture is the only entry.
        w->LstRight->list()->clear();
        fillDisplay({path});
        for (int index = 1; index <= 11; ++index) {
            // Labels any failure with the path and the step index, so a failure in the loop can be
            // told apart.
            SCOPED_TRACE(testing::Message() << path.toStdString() << " step " << index);
            w->mnuEditZoomLevel_Click(index);
            EXPECT_TRUE(w->menus.checked(QStringLiteral("mnuEditZoomLevel(%1)").arg(index)));
            // Each step must check its item, set the view's zoom factor to zoomFactorOf(index),
            // show that factor times 100 as a percentage, and draw a non-empty rect lying inside
            // Picture1's bounds.
            EXPECT_FLOAT_EQ(catalogue.display().GetZoomFactor(), AppState::zoomFactorOf(index));
            EXPECT_EQ(w->StatusBar1->panelText(4), QString::number(AppState::zoomFactorOf(index) * 100) + QLatin1Char('%'));
            const QRectF shown = w->Picture1->image1Rect();
            EXPECT_TRUE(QRectF(0, 0, w->Picture1->width(), w->Picture1->height()).contains(shown));
            EXPECT_GT(shown.width(), 0);
        }
    }
}

TEST_F(MainWindowTest, TogglesHideTheBarsAndKeepTheirBands)
{
    w->show();
    // Hiding the toolbar or the status bar must leave the picture pane's geometry exactly as it
    // was when shown.
    const QRect pane = w->Picture1->geometry();
    w->mnuEditToolBar_Click();
    EXPECT_FALSE(w->Toolbar1->isVisible());
    EXPECT_FALSE(w->menus.checked(QStringLiteral("mnuEditToolBar")));
    EXPECT_EQ(w->Picture1->geometry(), pane);
    w->mnuEditToolBar_Click();
    EXPECT_TRUE(w->Toolbar1->isVisible());
    EXPECT_TRUE(w->menus.checked(QStringLiteral("mnuEditToolBar")));
    w->mnuEditStatusBar_Click();
    EXPECT_FALSE(w->StatusBar1->isVisible());
    EXPECT_EQ(w->Picture1->geometry(), pane);
}

TEST_F(MainWindowTest, GradientBandsHaveTheirColours)
{
    // The client is made taller than 512 pixels so the gradient's end and the window colour below
    // it, sampled at y 600, both fall inside the grab.
    w->resize(900, 700);
    catalogue.backgrounds().ApplyMenuColor(4);
    EXPECT_EQ(state.ColorMNU, 4);
    const QImage shot = w->client->grab().toImage();
    EXPECT_EQ(shot.pixel(5, 1), qRgb(0, 0, 128));     // &H00800000 at the top
    EXPECT_EQ(shot.pixel(5, 509), qRgb(0, 0, 255));   // &H00FF0000 at 512 pixels
    EXPECT_EQ(shot.pixel(5, 257), qRgb(0, 0, 192));   // band 64: c = 192
    EXPECT_EQ(shot.pixel(5, 600), w->client->palette().window().color().rgb());
    for (int i = 1; i <= 7; ++i) {
        // Each list is indexed directly by i, so entry 0 is never compared. Colours 1 to 7 are
        // checked at both c = 128 and c = 255.
        EXPECT_EQ(gradientBandColour(i, 128) & 0xFFFFFF, (QList<QRgb>{0, 0x808080, 0x008000, 0x808000, 0x000080, 0x008080, 0x800000, 0x800080}[i]))
            << i;
        EXPECT_EQ(gradientBandColour(i, 255) & 0xFFFFFF, (QList<QRgb>{0, 0xFFFFFF, 0x00FF00, 0xFFFF00, 0x0000FF, 0x00FFFF, 0xFF0000, 0xFF00FF}[i]))
            << i;
    }
    // Colour 0 paints no gradient, so the top pixel is the plain window colour.
    catalogue.backgrounds().ApplyMenuColor(0);
    EXPECT_EQ(w->client->grab().toImage().pixel(5, 1), w->client->palette().window().color().rgb());

    // With the alternate background preference set, ApplyMenuColor(2) leaves ColorMNU at 0.
    state.preferences.chkMenuAltBackground = 1;
    catalogue.backgrounds().ApplyMenuColor(2);
    EXPECT_EQ(state.ColorMNU, 0); // the alternate picture wins: nothing painted, nothing stored
}

// The left column's labels are opaque: on a gradient (and over the alternate picture) each keeps
// the window colour behind its black text, so no band colour shows inside a label.
TEST_F(MainWindowTest, LabelsKeepTheWindowColourOnTheGradients)
{
    // Low enough that the title band under the lists lies on the gradient's 512 pixels too.
    w->resize(900, 480);
    w->show();
    QCoreApplication::processEvents();
    // Texts are set so the number and title labels have real content on top of the gradient.
    w->lblCount->setText(QStringLiteral("12"));
    w->CurrentPicture->setText(QStringLiteral("3"));
    w->txtPrgTitle->setText(QStringLiteral("Vistrel-View\nPictures"));
    const QColor window = w->client->palette().window().color();
    const QList<QLabel*> labels = {w->lblSelectionList, w->lblCountLabel, w->lblCount, w->lblItemUseLabel,
                                   w->CurrentPicture, w->lblDisplayList, w->txtPrgTitle};
    // Labels are checked on gradients 4 and 6 in turn. A label must lie above y 512, and only its
    // rows down to 511 are scanned.
    for (int colour : {4, 6}) {
        catalogue.backgrounds().ApplyMenuColor(colour);
        const QImage shot = w->client->grab().toImage();
        for (QLabel* label : labels) {
            const QRect r = label->geometry();
            ASSERT_LT(r.top(), 512) << label->objectName().toStdString() << " lies below the gradient";
            int bands = 0, background = 0;
            for (int y = r.top(); y <= std::min(r.bottom(), 511); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb px = shot.pixel(x, y);
                    // Compares each pixel with the band colour of its own row, 128 + y / 4. At y
                    // 100 that is band 153. Not one label pixel may match the band.
                    bands += (px & 0xFFFFFF) == (gradientBandColour(colour, 128 + y / 4) & 0xFFFFFF);
                    background += px == window.rgb();
                }
            EXPECT_EQ(bands, 0) << label->objectName().toStdString() << " on gradient " << colour;
            // More than half of the label's scanned area, clipped at row 512, must be the window
            // colour.
            EXPECT_GT(background, r.width() * std::min(r.height(), 512 - r.top()) / 2) << label->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, ClipboardTakesThePathAsTheListHoldsItAndThePicture)
{
    // A name with a space and mixed case: the copied text must equal the path character for
    // character, and the copied image must keep the 30 x 20 size.
    const QString path = picture("Mixed CASE.png", 30, 20);
    fillDisplay({path});
    catalogue.clipboard().CopyPictureLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    catalogue.clipboard().CopyPictureToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(30, 20));

    // With no row selected, Copy Link puts empty text on the clipboard.
    w->LstRight->clearSelection();
    catalogue.clipboard().CopyPictureLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

// A list longer than a display list can hold: the load says once how many entries it left out,
// instead of the next save shortening the file without a word.
TEST_F(MainWindowTest, LoadingAnOverlongListSaysOnceHowManyWereLeftOut)
{
    QStringList entries;
    for (int i = 0; i < kMaxListEntries + 233; ++i)
        entries << QStringLiteral("/pictures/%1.jpg").arg(i);
    // Writes the first kMaxListEntries paths with writeList. Then 233 more entries are spliced in
    // before the end marker in the same quoted "N =| path" form, and the header's picture count is
    // rewritten to match a longer list.
    QByteArray bytes = writeList(PictureList{entries.mid(0, kMaxListEntries), 1}).bytes;
    QByteArray rest;
    for (int i = kMaxListEntries; i < entries.size(); ++i)
        rest += "\"" + QByteArray::number(i) + " =| " + entries[i].toUtf8() + "\"\r\n";
    bytes.replace("*** End of List ***", rest + "*** End of List ***");
    bytes.replace("No. Of Pictures=32767", "No. Of Pictures=33000");
    const QString user = dir.filePath(QStringLiteral("long.LST"));
    // The standard list lives under the application path, not in the temporary directory, so it is
    // removed by hand at the end.
    const QString standard = standardListPath(GetAppPath());
    for (const QString& path : {user, standard}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QStringList told;
    // Captures every message text and answers Ok, so no dialog blocks the test.
    platform::setMessageHandler([&](const platform::MessageRequest& r) {
        told << r.text;
        return QMessageBox::Ok;
    });
    // Pairs each load route with its label and path, so the user list and the standard list go
    // through identical checks.
    const struct {
        const char* how;
        QString path;
        std::function<void()> load;
    } loads[] = {
        {"user list", user, [&] { catalogue.files().LoadUserList(user); }},
        {"standard list", standard, [&] { catalogue.files().mnuFileLoad_Click(); }},
    };
    for (const auto& l : loads) {
        told.clear();
        l.load();
        // Exactly one message per load, naming the path and the 233 entries left out, and the list
        // is capped at kMaxListEntries.
        EXPECT_EQ(told, QStringList{entriesNotLoadedMessage(l.path, 233)}) << l.how;
        EXPECT_EQ(w->LstRight->count(), kMaxListEntries) << l.how;
        EXPECT_EQ(w->lblCount->text(), QString::number(kMaxListEntries)) << l.how;
    }
    // The handler is reset because it captures told by reference, which goes out of scope when the
    // test ends.
    platform::setMessageHandler(nullptr);
    QFile::remove(standard);
}
