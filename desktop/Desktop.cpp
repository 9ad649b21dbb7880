#include "Desktop.h"
#include "Transitional.h"

#include "Dekora2.h"
#include "DesktopHooks.h"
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

    desktop::stopSlideShow = [] {
        if (!Dekora2::isLoaded())
            return;
        transitional::state().StopSlideShowRequest = true;
        SlideShow::instance()->mnuSlideShowRunSlideShow_Click();
    };
    desktop::showTrayWindow = [] { frmSystemTray::instance()->show(); };
    desktop::hideTrayWindow = [] {
        if (frmSystemTray::isLoaded())
            frmSystemTray::instance()->hide();
    };
    desktop::removeTrayIcon = [] { frmSystemTray::unload(); };
    desktop::trayIconShown = [] { return frmSystemTray::iconShown(); };
}

} // namespace vv
