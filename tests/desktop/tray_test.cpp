// The tray window's menus, their states and their commands, on a platform without a tray.
#include "DesktopFixture.h"
#include "ScopedCommand.h"
#include "PictureDisplay.h"
#include "frmSlideShowFullScreen.h"
#include "frmSystemTray.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

using namespace vv;
using vvtest::DesktopTest;

namespace {

struct TrayTest : DesktopTest {
    frmSystemTray* tray() const { return desktop->systemTray().get(); }
    static QStringList captions(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

} // namespace

TEST_F(TrayTest, MenusHoldTheirItemsInOrder)
{
    EXPECT_EQ(captions(tray()->mnuLPopup), (QStringList{"&Load List", "&Save List", "-", "&Run Full Screen Slide Show",
                                                        "Slide Show &Time Interval", "-", "&Previous Image", "&Next Image"}));
    EXPECT_EQ(captions(tray()->mnuPopUpSys),
              (QStringList{"&Restore", "Ma&ximize", "Mi&nimize", "&Exit", "-", "&About"}));
}

TEST_F(TrayTest, LeftMenuGreysThePictureItemsWhileTheListIsEmpty)
{
    tray()->updateLeftMenu();
    EXPECT_TRUE(tray()->mnuLoadList->isEnabled());
    EXPECT_TRUE(tray()->mnuSaveList->isEnabled());
    for (QAction* a : {tray()->mnuFullScreenSlideShow, tray()->mnuSlideShowInterval, tray()->mnuPreviousImage, tray()->mnuNextImage})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    fillDisplay(1);
    tray()->Form_MouseMove(0x201); // left button down: states, then the menu
    for (QAction* a : {tray()->mnuFullScreenSlideShow, tray()->mnuSlideShowInterval, tray()->mnuPreviousImage, tray()->mnuNextImage})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(tray()->mnuLPopup->isVisible());
    tray()->mnuLPopup->close();

    // With no entry left, the steps grey.
    w->LstRight->list()->clear();
    tray()->updateLeftMenu();
    EXPECT_FALSE(tray()->mnuNextImage->isEnabled());
}

TEST_F(TrayTest, RightMenuGreysTheMainWindowsPresentState)
{
    const struct {
        Qt::WindowState state;
        bool restore, maximize, minimize;
    } cases[] = {
        {Qt::WindowNoState, false, true, true},
        {Qt::WindowMaximized, true, false, true},
        {Qt::WindowMinimized, true, true, false},
    };
    for (const auto& c : cases) {
        w->setWindowState(c.state);
        tray()->updateRightMenu();
        EXPECT_EQ(tray()->mnuRestore->isEnabled(), c.restore) << int(c.state);
        EXPECT_EQ(tray()->mnuMaximize->isEnabled(), c.maximize) << int(c.state);
        EXPECT_EQ(tray()->mnuMinimize->isEnabled(), c.minimize) << int(c.state);
        EXPECT_TRUE(tray()->mnuExit->isEnabled());
        EXPECT_TRUE(tray()->mnuAbout->isEnabled());
    }
    // Hidden in the tray, the window counts as minimised whatever state it was hidden in.
    w->showMaximized();
    w->hide();
    tray()->updateRightMenu();
    EXPECT_TRUE(tray()->mnuRestore->isEnabled());
    EXPECT_TRUE(tray()->mnuMaximize->isEnabled());
    EXPECT_FALSE(tray()->mnuMinimize->isEnabled());
}

TEST_F(TrayTest, RightMenuCommandsSetTheMainWindowsState)
{
    tray()->mnuMaximize->trigger();
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(w->isVisible());
    tray()->mnuRestore->trigger();
    EXPECT_FALSE(w->isMaximized());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    tray()->mnuMinimize->trigger();
    EXPECT_TRUE(w->isMinimized());
    // No tray here: the window is not hidden, or nothing could bring it back.
    EXPECT_FALSE(tray()->iconShown());
    EXPECT_FALSE(state().trayIconShown && QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_FALSE(w->hideWhenMinimised());
    EXPECT_TRUE(w->isVisible());
    tray()->mnuRestore->trigger();
    EXPECT_FALSE(w->isMinimized());
}

TEST_F(TrayTest, DoubleClickBringsAHiddenMainWindowBackMaximised)
{
    w->setWindowState(Qt::WindowMinimized);
    w->hide();
    tray()->Form_MouseMove(0x203);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_FALSE(w->isMinimized());
}

// Minimised to the tray, the window that had the focus is hidden at once, but the desktop reports
// the lost focus only a moment later, and the toolkit then closes every open pop-up menu. A right
// click in between gets its menu all the same, and keeps it.
TEST_F(TrayTest, RightClickJustAfterMinimisingGetsItsMenu)
{
    w->showNormal();
    w->activateWindow();
    QDeadlineTimer deadline(5000);
    while (QGuiApplication::focusWindow() != w->windowHandle() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(QGuiApplication::focusWindow(), w->windowHandle());

    w->setWindowState(Qt::WindowMinimized);
    w->hide(); // as minimising does where a tray icon can bring the window back
    tray()->Form_MouseMove(0x204);
    // The late report (the offscreen platform never sends it: a hidden window keeps the focus).
    QEvent focusLost(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &focusLost);

    deadline.setRemainingTime(5000);
    while (!tray()->mnuPopUpSys->isVisible() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(tray()->mnuPopUpSys->isVisible()) << "the right click lost its menu";
    EXPECT_FALSE(tray()->mnuMinimize->isEnabled());
    tray()->mnuPopUpSys->close();
}

TEST_F(TrayTest, OtherMessagesDoNothing)
{
    w->showNormal();
    for (int message : {0x200, 0x202, 0x205, 0x206, 0})
        tray()->Form_MouseMove(message);
    EXPECT_FALSE(tray()->mnuLPopup->isVisible());
    EXPECT_FALSE(tray()->mnuPopUpSys->isVisible());
    EXPECT_FALSE(w->isMaximized());
}

TEST_F(TrayTest, LeftMenuCommandsDriveTheListAndTheShow)
{
    fillDisplay(3);
    tray()->mnuNextImage->trigger();
    EXPECT_EQ(currentRow(), 1);
    tray()->mnuPreviousImage->trigger();
    tray()->mnuPreviousImage->trigger();
    EXPECT_EQ(currentRow(), 2); // wraps to the last entry

    tray()->mnuFullScreenSlideShow->trigger();
    EXPECT_TRUE(checked("mnuSlideShowFullScreen"));
    EXPECT_TRUE(desktop->fullScreen().get()->isVisible());
    tray()->mnuFullScreenSlideShow->trigger(); // the same toggle stops it
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));

    int prompts = 0;
    platform::setInputHandler([&](const platform::InputRequest&) {
        ++prompts;
        return QStringLiteral("6");
    });
    tray()->mnuSlideShowInterval->trigger();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(state().SlideShowInterval, 6);
}

TEST_F(TrayTest, ListAndAboutItemsRunTheirCommandsEvenWhileTheMainMenuGreysThem)
{
    // The main menu's commands, as the catalogue and the information windows register them.
    QStringList ran;
    CommandTable& commands = DesktopTest::commands();
    test::ScopedCommand load(commands, QStringLiteral("mnuFileLoad"), [&] { ran << "load"; });
    test::ScopedCommand save(commands, QStringLiteral("mnuFileSave"), [&] { ran << "save"; });
    test::ScopedCommand about(commands, QStringLiteral("mnuHelpAbout"), [&] { ran << "about"; });
    ASSERT_FALSE(item("mnuFileSave")->isEnabled()); // greyed with an empty list
    tray()->updateLeftMenu();
    tray()->mnuLoadList->trigger();
    tray()->mnuSaveList->trigger();
    tray()->mnuAbout->trigger();
    EXPECT_EQ(ran, (QStringList{"load", "save", "about"}));

    // The main menu's own item runs the very same command.
    item("mnuFileLoad")->trigger();
    EXPECT_EQ(ran.size(), 4);
    EXPECT_EQ(ran.last(), QStringLiteral("load"));
}

TEST_F(TrayTest, TheIconCarriesTheTipAndTheProgramsIcon)
{
    commands().run(command::ShowTrayWindow);
    ASSERT_TRUE(tray()->trayIcon);
    EXPECT_EQ(tray()->trayIcon->toolTip(), QStringLiteral("Morvane-Software Vistrel-View 2001"));
    EXPECT_FALSE(tray()->trayIcon->icon().isNull());
    commands().run(command::HideTrayWindow);
    EXPECT_FALSE(tray()->isVisible());
    EXPECT_TRUE(desktop->systemTray().isLoaded()); // the icon stays after the window hides

    commands().run(command::RemoveTrayIcon);
    EXPECT_FALSE(desktop->systemTray().isLoaded());
    commands().run(command::RemoveTrayIcon); // a second removal does nothing
}
