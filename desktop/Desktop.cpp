#include "Desktop.h"
#include "Transitional.h"

#include "Dekora2.h"
#include "SlideShow.h"
#include "frmSystemTray.h"

namespace vv {

void installDesktop(Dekora2* main)
{
    // Once per main window: a second call would connect every menu item twice.
    if (main->property("vvDesktopInstalled").toBool())
        return;
    main->setProperty("vvDesktopInstalled", true);
    connectSlideShowMenu(main);
    frmSystemTray::instance();

    CommandTable& commands = transitional::commands();
    commands.add(command::StopSlideShow, [] {
        if (!Dekora2::isLoaded())
            return;
        transitional::state().StopSlideShowRequest = true;
        SlideShow::instance()->mnuSlideShowRunSlideShow_Click();
    });
    commands.add(command::ShowTrayWindow, [] { frmSystemTray::instance()->show(); });
    commands.add(command::HideTrayWindow, [] {
        if (frmSystemTray::isLoaded())
            frmSystemTray::instance()->hide();
    });
    commands.add(command::RemoveTrayIcon, [] { frmSystemTray::unload(); });
}

} // namespace vv
