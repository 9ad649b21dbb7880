#include "Desktop.h"

#include "AppState.h"
#include "CommandTable.h"
#include "Dekora2.h"

#include <utility>

namespace vv {

Desktop::Desktop(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display)
    : state_(state)
    , commands_(commands)
    , main_(&main)
    , wallpaper_(main, display)
    , slideShow_(state, commands, main, display, fullScreen_)
    , fullScreen_([this, &state, &main] { return new frmSlideShowFullScreen(state, main, slideShow_); })
    , systemTray_([this, &state, &commands, &main, &display] {
        return new frmSystemTray(state, commands, main, display, slideShow_);
    })
{
    registered_ << slideShow_.addMenuCommands();
    systemTray_.get(); // made now, shown by the start-up

    add(command::StopSlideShow, [this] { StopSlideShow(); });
    add(command::ShowTrayWindow, [this] { ShowTrayWindow(); });
    add(command::HideTrayWindow, [this] { HideTrayWindow(); });
    add(command::RemoveTrayIcon, [this] { RemoveTrayIcon(); });

    // The Picture menu's wallpaper items, Tools > Windows Display Options, and the toolbar keys.
    add(QStringLiteral("mnuPictureWallPaperCentered"), [this] { wallpaper_.SetWallpaperCentered(); });
    add(QStringLiteral("mnuPictureWallPaperStretched"), [this] { wallpaper_.SetWallpaperStretched(); });
    add(QStringLiteral("mnuPictureWallPaperTiled"), [this] { wallpaper_.SetWallpaperTiled(); });
    add(QStringLiteral("mnuPictureWallPaperClear"), [this] { wallpaper_.ClearWallpaper(); });
    add(QStringLiteral("mnuOptionsDisplayOptions"), [this] { wallpaper_.ShowDisplayOptions(); });
    add(command::SetSlideShowWallpaper, [this](int style) { SetSlideShowWallpaper(style); });
    add(QStringLiteral("dekorac"), [this] { wallpaper_.SetWallpaperCentered(); });
    add(QStringLiteral("dekoras"), [this] { wallpaper_.SetWallpaperStretched(); });
    add(QStringLiteral("dekorat"), [this] { wallpaper_.SetWallpaperTiled(); });
    add(QStringLiteral("dekorar"), [this] { wallpaper_.ClearWallpaper(); });
}

Desktop::~Desktop()
{
    // No step may come while the windows go.
    slideShow_.stopTimer();
    if (frmSlideShowFullScreen* f = fullScreen_.ifLoaded())
        f->hide();
    for (const QString& name : std::as_const(registered_))
        commands_.remove(name);
}

void Desktop::add(const QString& name, std::function<void()> handler)
{
    commands_.add(name, std::move(handler));
    registered_ << name;
}

void Desktop::add(const QString& name, std::function<void(int)> handler)
{
    commands_.add(name, CommandTable::Handler(std::move(handler)));
    registered_ << name;
}

void Desktop::StopSlideShow()
{
    if (!main_)
        return;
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
    style == 2 ? wallpaper_.SetWallpaperStretched(WallpaperReport::StatusBar)
               : wallpaper_.SetWallpaperCentered(WallpaperReport::StatusBar);
}

} // namespace vv
