// The start-up with the information windows wired in: the splash is up during the start-up and
// hidden at its end with its Close button back, the tips show modally after it, and the help item
// follows the help file. One start per test process.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "Info.h"
#include "platform/ModalRunner.h"
#include "frmSplash.h"
#include "frmTip.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vv;

TEST(StartupInfo, SplashDuringStartupThenTheTipsModally)
{
    const QString help = platform::programFolder() + QStringLiteral("Vistrel-View100.chm");
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The program's own state, commands and main window, as the program builds them.
    AppState state;
    CommandTable commands;
    Catalogue catalogue(state, commands);
    Dekora2* main = &catalogue.mainWindow();
    Info info(commands);
    auto splashLoaded = [&info] { return info.splashWindow().isLoaded(); };
    auto splash = [&info] { return info.splashWindow().get(); };
    bool splashUpDuringStartup = false;
    bool closeHiddenDuringStartup = false;
    // Runs in the start-up's wait (the test main shortens it to nothing; events still run once).
    QTimer::singleShot(0, [&] {
        splashUpDuringStartup = splashLoaded() && splash()->isVisible();
        closeHiddenDuringStartup = splashUpDuringStartup && !splash()->cmdClose->isVisible();
    });
    int tips = 0;
    platform::ModalRunner<info::frmTip>::runner = [&](info::frmTip& tip) {
        ++tips;
        EXPECT_TRUE(tip.isModal());
        ASSERT_TRUE(splashLoaded());
        EXPECT_FALSE(splash()->isVisible()); // the splash went first
        tip.accept();
    };
    ASSERT_TRUE(main->Form_Load(QString()));
    EXPECT_TRUE(splashUpDuringStartup);
    EXPECT_TRUE(closeHiddenDuringStartup);
    EXPECT_EQ(tips, 1);
    ASSERT_TRUE(splashLoaded()); // its own timer unloads it later
    EXPECT_FALSE(splash()->isVisible());
    EXPECT_TRUE(splash()->cmdClose->isVisibleTo(splash()));
    EXPECT_TRUE(main->menus.visible(QStringLiteral("mnuHelpHelp")));
    platform::ModalRunner<info::frmTip>::runner = nullptr;
    QFile::remove(help);
}
