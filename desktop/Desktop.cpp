/*
 * Builds the desktop subsystem from the program's state, command table, main window and picture
 * display, and registers its commands by name. The wallpaper and the slide show are built at once
 * as members. The full-screen and tray windows sit in slots that are given a factory lambda, so
 * each window is made only when its slot first asks for it. The destructor stops the timer, hides
 * the full-screen window and removes every registration before the members themselves go.
 */
#include "Desktop.h"

#include "AppState.h"
#include "CommandTable.h"
#include "Dekora2.h"

#include <utility>

namespace vv {

Desktop::Desktop(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display)
    : state_(state)
    , main_(&main)
    , registered_(commands)
    , wallpaper_(main, display)
    , slideShow_(state, commands, main, display, fullScreen_)
    , fullScreen_([this, &state, &main] { return new frmSlideShowFullScreen(state, main, slideShow_); })
    , systemTray_([this, &state, &commands, &main, &display] {
        return new frmSystemTray(state, commands, main, display, slideShow_);
    })
{
    // The names that addMenuCommands registered are taken into registered_ together with those
    // added below, so removeAll drops them all.
    registered_.adopt(slideShow_.addMenuCommands());
    // get() runs the factory, so the tray window exists but stays hidden.
    systemTray_.get(); // made now, shown by the start-up

    registered_.add(command::StopSlideShow, [this] { StopSlideShow(); });
    registered_.add(command::ShowTrayWindow, [this] { ShowTrayWindow(); });
    registered_.add(command::HideTrayWindow, [this] { HideTrayWindow(); });
    registered_.add(command::RemoveTrayIcon, [this] { RemoveTrayIcon(); });

    // The Picture menu's wallpaper items, Tools > Windows Display Options, and the toolbar keys.
    registered_.add(QStringLiteral("mnuPictureWallPaperCentered"), [this] { wallpaper_.SetWallpaperCentered(); });
    registered_.add(QStringLiteral("mnuPictureWallPaperStretched"), [this] { wallpaper_.SetWallpaperStretched(); });
    registered_.add(QStringLiteral("mnuPictureWallPaperTiled"), [this] { wallpaper_.SetWallpaperTiled(); });
    registered_.add(QStringLiteral("mnuPictureWallPaperClear"), [this] { wallpaper_.ClearWallpaper(); });
    registered_.add(QStringLiteral("mnuOptionsDisplayOptions"), [this] { wallpaper_.ShowDisplayOptions(); });
    // The style is the argument the slide show passes through the command table: 0 or 2.
    registered_.add(command::SetSlideShowWallpaper, [this](int style) { SetSlideShowWallpaper(style); });
    // These toolbar keys run the same four wallpaper actions as the Picture menu items above.
    registered_.add(QStringLiteral("dekorac"), [this] { wallpaper_.SetWallpaperCentered(); });
    registered_.add(QStringLiteral("dekoras"), [this] { wallpaper_.SetWallpaperStretched(); });
    registered_.add(QStringLiteral("dekorat"), [this] { wallpaper_.SetWallpaperTiled(); });
    registered_.add(QStringLiteral("dekorar"), [this] { wallpaper_.ClearWallpaper(); });
}

Desktop::~Desktop()
{
    // No step may come while the windows go.
    slideShow_.stopTimer();
    // ifLoaded never makes the window, so a show that was never opened costs nothing here.
    if (frmSlideShowFullScreen* f = fullScreen_.ifLoaded())
        f->hide();
    // After this, no command name can still call into a desktop that is being destroyed.
    registered_.removeAll();
}

void Desktop::StopSlideShow()
{
    // main_ is a QPointer, so once the main window has been deleted the stop does nothing.
    if (!main_)
        return;
    // The request makes the toggle treat the show as running. For example, with plainShowOn false
    // and the request set, running becomes true and the show is set off rather than started.
    state_.StopSlideShowRequest = true;
    slideShow_.mnuSlideShowRunSlideShow_Click();
}

void Desktop::ShowTrayWindow()
{
    systemTray_->show();
}

void Desktop::HideTrayWindow()
{
    if (frmSystemTray* tray = systemTray_.ifLoaded())
        tray->hide();
}

void Desktop::RemoveTrayIcon()
{
    // The icon goes at once; the window and its menus later, since a menu of ours may be the
    // caller (Exit).
    if (frmSystemTray* tray = systemTray_.ifLoaded())
        tray->removeIcon();
    systemTray_.unload();
}

void Desktop::SetSlideShowWallpaper(int style)
{
    // Any style other than 2 gives a centred wallpaper. Failures go to the status bar, not a
    // message box.
    style == 2 ? wallpaper_.SetWallpaperStretched(WallpaperReport::StatusBar)
               : wallpaper_.SetWallpaperCentered(WallpaperReport::StatusBar);
}

} // namespace vv
