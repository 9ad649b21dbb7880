// The start-up with the information windows wired in: the splash is up during the start-up and
// hidden at its end with its Close button back, the tips show modally after it, and the help item
// follows the help file. One start per test process.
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

    Dekora2* main = Dekora2::instance();
    installInfo(main);
    bool splashUpDuringStartup = false;
    bool closeHiddenDuringStartup = false;
    // Runs in the start-up's wait (the test main shortens it to nothing; events still run once).
    QTimer::singleShot(0, [&] {
        splashUpDuringStartup = info::frmSplash::isLoaded() && info::frmSplash::instance()->isVisible();
        closeHiddenDuringStartup = splashUpDuringStartup && !info::frmSplash::instance()->cmdClose->isVisible();
    });
    int tips = 0;
    platform::ModalRunner<info::frmTip>::runner = [&](info::frmTip& tip) {
        ++tips;
        EXPECT_TRUE(tip.isModal());
        ASSERT_TRUE(info::frmSplash::isLoaded());
        EXPECT_FALSE(info::frmSplash::instance()->isVisible()); // the splash went first
        tip.accept();
    };
    ASSERT_TRUE(main->Form_Load(QString()));
    EXPECT_TRUE(splashUpDuringStartup);
    EXPECT_TRUE(closeHiddenDuringStartup);
    EXPECT_EQ(tips, 1);
    ASSERT_TRUE(info::frmSplash::isLoaded()); // its own timer unloads it later
    EXPECT_FALSE(info::frmSplash::instance()->isVisible());
    EXPECT_TRUE(info::frmSplash::instance()->cmdClose->isVisibleTo(info::frmSplash::instance()));
    EXPECT_TRUE(main->menus.visible(QStringLiteral("mnuHelpHelp")));
    platform::ModalRunner<info::frmTip>::runner = nullptr;
    QFile::remove(help);
}
