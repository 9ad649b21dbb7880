#pragma once
// The desktop subsystem: slide shows, the full-screen show, the tray icon and the wallpaper. The
// program's owner builds it after the catalogue and hands it what it acts on; it registers its
// commands under the names the menus, the toolbar and the other windows run, and owns its windows.
#include "CommandTable.h"
#include "DesktopWallpaper.h"
#include "SlideShow.h"
#include "frmSlideShowFullScreen.h"
#include "frmSystemTray.h"
#include "platform/WindowSlot.h"

#include <QPointer>
#include <QStringList>

#include <functional>

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class PictureDisplay;

class Desktop {
public:
    // The tray window is made here, hidden: the start-up shows it (ShowTrayWindow).
    Desktop(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display);
    // The slide-show timer and the full-screen show stop before the windows go; the commands go
    // with the desktop.
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    SlideShow& slideShow() { return slideShow_; }
    DesktopWallpaper& wallpaper() { return wallpaper_; }
    platform::WindowSlot<frmSystemTray>& systemTray() { return systemTray_; }
    platform::WindowSlot<frmSlideShowFullScreen>& fullScreen() { return fullScreen_; }

    // The commands other windows run by name.
    void StopSlideShow();
    void ShowTrayWindow();
    void HideTrayWindow();
    void RemoveTrayIcon();
    void SetSlideShowWallpaper(int style);

private:
    AppState& state_;
    QPointer<Dekora2> main_; // the exit deletes the main window before the desktop goes
    CommandRegistrations registered_;
    DesktopWallpaper wallpaper_;
    SlideShow slideShow_;
    // Declared after the show: the windows go first.
    platform::WindowSlot<frmSlideShowFullScreen> fullScreen_;
    platform::WindowSlot<frmSystemTray> systemTray_;
};

} // namespace vv
