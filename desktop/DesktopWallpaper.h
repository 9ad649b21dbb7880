#pragma once
// Setting the shown picture as the desktop wallpaper, and removing it.
#include <QString>

namespace vv {

// How a failure reaches the user: a message for a command, the status bar during a slide show.
enum class WallpaperReport { MessageBox, StatusBar };

bool SetWallpaperCentered(WallpaperReport report = WallpaperReport::MessageBox);
bool SetWallpaperStretched(WallpaperReport report = WallpaperReport::MessageBox);
bool SetWallpaperTiled(WallpaperReport report = WallpaperReport::MessageBox);
bool ClearWallpaper(WallpaperReport report = WallpaperReport::MessageBox);
// Writes the two values under Control Panel\Desktop, then applies the wallpaper.
bool SetDesktopWallpaper(const QString& fileName, bool notTiled, bool stretch, QString* error = nullptr);
// Starts the desktop's own display settings, or says there are none.
void ShowDisplayOptions();
// Wires the Picture menu's wallpaper items and Tools > Windows Display Options.
void installWallpaperCommands();

} // namespace vv
