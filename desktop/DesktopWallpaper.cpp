/*
 * Writes the picture the main view shows to a bitmap and makes it the desktop wallpaper, or clears
 * it. Each public setter calls setWallpaper with its tile and stretch flags. setWallpaper takes
 * the shown picture, writes the bitmap under the application path and passes the written path to
 * SetDesktopWallpaper. SetDesktopWallpaper writes the two desktop values and then asks the system
 * to apply the file. Failures before the system call go through report. A system refusal goes only
 * to the status bar, once for each new reason.
 */
#include "DesktopWallpaper.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "StatusBar.h"
#include "Startup.h"
#include "platform/Dialogs.h"
#include "platform/DisplaySettings.h"
#include "platform/RegistryStore.h"
#include "platform/Wallpaper.h"

namespace vv {

DesktopWallpaper::DesktopWallpaper(Dekora2& main, PictureDisplay& display)
    : main_(&main)
    , display_(display)
{
}

void DesktopWallpaper::report(WallpaperReport how, const QString& text)
{
    // The status-bar path needs the main window and is skipped once that window is gone.
    if (how == WallpaperReport::MessageBox)
        platform::messageBox(main_.data(), {text, QMessageBox::Warning, QMessageBox::Ok});
    else if (main_)
        main_->StatusBar1->setPanelText(2, text);
}

// The picture the main view holds, at full size with its edits.
QImage DesktopWallpaper::shownPicture()
{
    const QImage full = display_.viewEngine()->editedFullPicture();
    // When the engine has no edited full picture, the main picture box's image is used, but only
    // while the main window still exists.
    return full.isNull() && main_ ? main_->Picture1->image1Picture() : full;
}

bool DesktopWallpaper::setWallpaper(bool notTiled, bool stretch, WallpaperReport how)
{
    const QImage picture = shownPicture();
    QString path, error;
    // A bitmap that cannot be written is not applied: the old one would become the wallpaper.
    if (picture.isNull()) {
        report(how, QStringLiteral("There is no picture to set as the wallpaper."));
        return false;
    }
    // On success, path holds the written file's location; on failure, error holds the reason.
    if (!platform::writeWallpaperBitmap(picture, GetAppPath(), &path, &error)) {
        report(how, QStringLiteral("The wallpaper bitmap %1 could not be written: %2").arg(GetAppPath() + QStringLiteral("Vistrel-Viewer.bmp"), error));
        return false;
    }
    return SetDesktopWallpaper(path, notTiled, stretch);
}

bool DesktopWallpaper::SetDesktopWallpaper(const QString& fileName, bool notTiled, bool stretch, QString* error)
{
    platform::RegistryKey key;
    // If the key cannot be opened, the values are not written, but the wallpaper is still applied.
    if (key.open(platform::RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), platform::KeySetValue)) {
        // For example, SetWallpaperStretched passes notTiled true and stretch true, which gives
        // TileWallpaper 0 and WallpaperStyle 2.
        key.setString(QStringLiteral("TileWallpaper"), notTiled ? QStringLiteral("0") : QStringLiteral("1"));
        key.setString(QStringLiteral("WallpaperStyle"), stretch ? QStringLiteral("2") : QStringLiteral("0"));
        key.close();
    }
    QString why;
    const bool ok = platform::SystemParametersInfoA(platform::SPI_SETDESKWALLPAPER, 0, fileName,
                                                    platform::SPIF_UPDATEINIFILE | platform::SPIF_SENDWININICHANGE, &why);
    if (error)
        *error = why;
    // A slide show that fails the same way at every step reports it once. A success empties
    // lastRefusal_, so the next refusal is shown again.
    if (!ok && why != lastRefusal_ && main_) {
        // The desktop refused: said once in the status bar, no message box.
        main_->StatusBar1->setPanelText(2, QStringLiteral("The desktop did not take the wallpaper: %1").arg(why));
    }
    lastRefusal_ = ok ? QString() : why;
    return ok;
}

bool DesktopWallpaper::SetWallpaperCentered(WallpaperReport how)
{
    return setWallpaper(true, false, how);
}

bool DesktopWallpaper::SetWallpaperStretched(WallpaperReport how)
{
    return setWallpaper(true, true, how);
}

bool DesktopWallpaper::SetWallpaperTiled(WallpaperReport how)
{
    return setWallpaper(false, false, how);
}

bool DesktopWallpaper::ClearWallpaper(WallpaperReport)
{
    // Passes an empty file name with tiling and stretching off. No picture is written, so only a
    // system refusal can be reported, and it goes to the status bar.
    return SetDesktopWallpaper(QString(), false, false);
}

void DesktopWallpaper::ShowDisplayOptions()
{
    QString which;
    // A message appears only when no display settings program could be started.
    if (!platform::startDisplaySettings(&which))
        platform::messageBox(main_.data(), {QStringLiteral("No display settings program was found on this desktop."),
                                                  QMessageBox::Information, QMessageBox::Ok});
}

} // namespace vv
