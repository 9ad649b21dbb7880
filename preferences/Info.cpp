#include "Info.h"
#include "Transitional.h"

#include "Dekora2.h"
#include "HelpFile.h"
#include "frmAbout.h"
#include "frmBrowser.h"
#include "frmSplash.h"
#include "frmTip.h"
#include "platform/Launch.h"

#include <QPushButton>
#include <QUrl>

namespace vv {

bool mnuHelpHelp_Click()
{
    const QString file = info::helpFile();
    if (file.isEmpty())
        return false;
    // The CHM viewer the set-up installs asks the desktop's MIME registry what a ".htm" page is;
    // without a web browser declaring text/html there it answers XHTML and shows the page source.
    // This switch (inherited through the opener) makes it take its own table: ".htm" is HTML.
    qputenv("wx_filesys_no_mimetypesmanager", "1");
    return platform::openUrl(QUrl::fromLocalFile(file));
}

void installInfo(Dekora2* main)
{
    // Once per main window: a second call would connect every menu item twice.
    if (main->property("vvInfoInstalled").toBool())
        return;
    main->setProperty("vvInfoInstalled", true);

    auto on = [main](const char* name, std::function<void()> handler) { transitional::commands().add(QString::fromLatin1(name), std::move(handler)); };
    on("mnuHelpHelp", [] { mnuHelpHelp_Click(); });
    on("mnuHelpDisplaySplashScreen", [] { info::mnuHelpDisplaySplashScreen_Click(); });
    on("mnuHelpTipOfTheDay", [] { info::mnuHelpTipOfTheDay_Click(); });
    on("mnuHelpAbout", [] { info::ShowAboutBox(); });
    on("mnuHelpHomePage", [] { info::showBrowserTab(0); });
    on("mnuHelpDownloadLatestVersion", [] { info::showBrowserTab(1); });
    on("mnuHelpPictureLibrary", [] { info::showBrowserTab(2); });
    transitional::commands().add(QStringLiteral("About"), [] { info::ShowAboutBox(); });

    CommandTable& commands = transitional::commands();
    commands.add(command::ShowStartupSplash, [] {
        info::frmSplash* splash = info::frmSplash::instance();
        splash->cmdClose->setVisible(false);
        splash->show();
    });
    commands.add(command::FocusStartupSplash, [] {
        if (!info::frmSplash::isLoaded())
            return;
        info::frmSplash* splash = info::frmSplash::instance();
        splash->raise();
        splash->activateWindow();
    });
    commands.add(command::EndStartupSplash, [] {
        // Hidden, not unloaded: its own timer unloads it 10 seconds after its load.
        if (!info::frmSplash::isLoaded())
            return;
        info::frmSplash* splash = info::frmSplash::instance();
        splash->hide();
        splash->cmdClose->setVisible(true);
    });
    commands.add(command::ShowStartupTips, [] { info::ShowTipsAtStartup(); });
}

} // namespace vv
