// The splash screen's timings on a test clock: its self-close 10 seconds after its load, its later
// showing from the Help menu, and the start-up's wait for the minimum time.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "Info.h"
#include "frmSplash.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace vv;
using info::frmSplash;

namespace {

struct SplashTest : ::testing::Test {
    qint64 now = 1'000'000; // the test clock, in milliseconds
    CommandTable commands;
    std::optional<Info> info{std::in_place, commands};
    void SetUp() override { platform::setClockForTests([this] { return now; }); }
    void TearDown() override { platform::setClockForTests(nullptr); }
    frmSplash* splashWindow() { return info->splashWindow().get(); }
    bool splashLoaded() { return info->splashWindow().isLoaded(); }
};

} // namespace

TEST_F(SplashTest, UnloadsItself10SecondsAfterItsLoad)
{
    frmSplash* splash = splashWindow();
    EXPECT_EQ(splash->StartTime, now);
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 1000);
    EXPECT_TRUE(splash->cmdClose->isVisibleTo(splash)); // visible in the design

    now += 9999;
    splash->Timer1_Timer();
    EXPECT_TRUE(splashLoaded());
    now += 1;
    splash->Timer1_Timer();
    EXPECT_FALSE(splashLoaded());
}

TEST_F(SplashTest, RedisplayedLaterItStaysUntilClose)
{
    splashWindow();
    now += 10'000;
    splashWindow()->Timer1_Timer();
    ASSERT_FALSE(splashLoaded());

    now += 5 * 60'000; // several minutes after start-up
    info->mnuHelpDisplaySplashScreen_Click();
    ASSERT_TRUE(splashLoaded());
    frmSplash* splash = splashWindow();
    EXPECT_EQ(splash->StartTime, now); // loaded anew
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->cmdClose->isVisible());
    EXPECT_FALSE(splash->Timer1->isActive());

    now += 60'000;
    QCoreApplication::processEvents();
    EXPECT_TRUE(splashLoaded());
    splash->cmdClose->click();
    EXPECT_FALSE(splashLoaded());
}

TEST_F(SplashTest, RedisplayedWithinItsFirst10SecondsTheSameWindowStays)
{
    // The program's own main window over the test's state and command table; the information
    // windows are built again after it, in the program's order.
    AppState state;
    Catalogue catalogue(state, commands);
    Dekora2* main = &catalogue.mainWindow();
    info.reset();
    info.emplace(commands);
    catalogue.commands().run(command::ShowStartupSplash);
    frmSplash* splash = splashWindow();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->cmdClose->isVisible()); // hidden while start-up runs
    now += 5000;
    catalogue.commands().run(command::EndStartupSplash);
    EXPECT_TRUE(splashLoaded()); // hidden, not unloaded
    EXPECT_FALSE(splash->isVisible());

    now += 2000;
    main->menus.action(QStringLiteral("mnuHelpDisplaySplashScreen"))->trigger();
    EXPECT_EQ(splashWindow(), splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->cmdClose->isVisible()); // made visible again at the end of start-up
    EXPECT_FALSE(splash->Timer1->isActive());
    now += 60'000;
    EXPECT_TRUE(splashLoaded());
}

TEST_F(SplashTest, ThePassOfTheWallClockDoesNotMatter)
{
    // Only the monotonic clock counts: a start just before midnight closes 10 seconds later too.
    now = 86'400'000 - 3000;
    frmSplash* splash = splashWindow();
    now += 9000;
    splash->Timer1_Timer();
    EXPECT_TRUE(splashLoaded());
    now += 1000;
    splash->Timer1_Timer();
    EXPECT_FALSE(splashLoaded());
}

TEST_F(SplashTest, TheStartupWaitLetsEventsRunAndEndsAtTheMinimum)
{
    // Start-up that took longer than the minimum: no wait, no event runs.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(platform::waitWithEventsUntil(now - 1));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    ASSERT_TRUE(ran);

    // A test clock that follows real time from 1,000,000: the wait ends at its deadline, and the
    // events queued meanwhile run (the first activation, the splash's timer, the user's input).
    QElapsedTimer real;
    real.start();
    platform::setClockForTests([&real] { return 1'000'000 + real.elapsed(); });
    ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(platform::waitWithEventsUntil(1'000'000 + 60));
    EXPECT_TRUE(ran);
    EXPECT_GE(real.elapsed(), 60);
}
