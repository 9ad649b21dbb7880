#pragma once
// What the main window and the desktop layer (slide shows, full-screen show, tray icon) reach of
// each other. The catalogue does not link the desktop layer: it calls these, and
// installDesktop() (Desktop.h) fills the first group; the second group is filled by whoever
// provides those commands. Header only, so including it links nothing.
#include <functional>

namespace vv {

namespace desktop {

// ---- called by the catalogue; set by installDesktop()
// ClearDisplayList: stops the plain slide show.
inline std::function<void()> stopSlideShow;
// Start-up: shows the tray window (which adds the tray icon), and hides it after the splash
// (the icon stays).
inline std::function<void()> showTrayWindow;
inline std::function<void()> hideTrayWindow;
// Every path that ends the process, first of all: removes the tray icon.
inline std::function<void()> removeTrayIcon;
// True while a tray icon is shown, so that minimising may hide the main window.
inline std::function<bool()> trayIconShown;

// ---- called by the desktop layer; set by the providers of these commands
// The wallpaper of the slide-show targets: style 0 centred, 2 stretched (the values of the
// desktop's "WallpaperStyle"). Returns false when it was not applied (the procedure itself
// reports why). Unset: the wallpaper targets change nothing.
inline std::function<bool(int style)> setWallpaperHook;
// The tray menu's Load List, Save List and About. Unset: the main window's File > Load Standard
// Image List, File > Save Standard Image List and Help > About items run (even while greyed).
inline std::function<void()> loadStandardListHook;
inline std::function<void()> saveSettingsAndListHook;
inline std::function<void()> showAboutBoxHook;

inline void callStopSlideShow() { if (stopSlideShow) stopSlideShow(); }
inline void callShowTrayWindow() { if (showTrayWindow) showTrayWindow(); }
inline void callHideTrayWindow() { if (hideTrayWindow) hideTrayWindow(); }
inline void callRemoveTrayIcon() { if (removeTrayIcon) removeTrayIcon(); }
inline bool callTrayIconShown() { return trayIconShown && trayIconShown(); }

} // namespace desktop
} // namespace vv
