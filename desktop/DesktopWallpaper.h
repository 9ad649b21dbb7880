#pragma once
// Setting the shown picture as the desktop wallpaper, and removing it.
#include <QPointer>
#include <QString>

class QImage;

namespace vv {

class Dekora2;
class PictureDisplay;

// How a failure reaches the user: a message for a command, the status bar during a slide show.
enum class WallpaperReport { MessageBox, StatusBar };

// The Picture menu's wallpaper items, Tools > Windows Display Options and the slide show's
// wallpaper targets: the picture the main view shows goes to the desktop.
class DesktopWallpaper {
public:
    DesktopWallpaper(Dekora2& main, PictureDisplay& display);

    bool SetWallpaperCentered(WallpaperReport report = WallpaperReport::MessageBox);
    bool SetWallpaperStretched(WallpaperReport report = WallpaperReport::MessageBox);
    bool SetWallpaperTiled(WallpaperReport report = WallpaperReport::MessageBox);
    bool ClearWallpaper(WallpaperReport report = WallpaperReport::MessageBox);
    // Writes the two values under Control Panel\Desktop, then applies the wallpaper.
    bool SetDesktopWallpaper(const QString& fileName, bool notTiled, bool stretch, QString* error = nullptr);
    // Starts the desktop's own display settings, or says there are none.
    void ShowDisplayOptions();

private:
    void report(WallpaperReport how, const QString& text);
    QImage shownPicture();
    bool setWallpaper(bool notTiled, bool stretch, WallpaperReport how);

    QPointer<Dekora2> main_; // the exit deletes the main window before the desktop goes
    PictureDisplay& display_;
    QString lastRefusal_; // the desktop's last refusal, shown once in the status bar
};

} // namespace vv
