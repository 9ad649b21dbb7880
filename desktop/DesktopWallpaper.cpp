#include "DesktopWallpaper.h"
#include "Transitional.h"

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

namespace {

QString lastRefusal; // the desktop's last refusal, shown once in the status bar

void report(WallpaperReport how, const QString& text)
{
    if (how == WallpaperReport::MessageBox)
        platform::messageBox(Dekora2::instance(), {text, QMessageBox::Warning, QMessageBox::Ok});
    else
        Dekora2::instance()->StatusBar1->setPanelText(2, text);
}

// The picture the main view holds, at full size with its edits.
QImage shownPicture()
{
    const QImage full = viewEngine()->editedFullPicture();
    return full.isNull() ? Dekora2::instance()->Picture1->image1Picture() : full;
}

bool setWallpaper(bool notTiled, bool stretch, WallpaperReport how)
{
    const QImage picture = shownPicture();
    QString path, error;
    // A bitmap that cannot be written is not applied: the old one would become the wallpaper.
    if (picture.isNull()) {
        report(how, QStringLiteral("There is no picture to set as the wallpaper."));
        return false;
    }
    if (!platform::writeWallpaperBitmap(picture, GetAppPath(), &path, &error)) {
        report(how, QStringLiteral("The wallpaper bitmap %1 could not be written: %2").arg(GetAppPath() + QStringLiteral("Vistrel-Viewer.bmp"), error));
        return false;
    }
    return SetDesktopWallpaper(path, notTiled, stretch);
}

} // namespace

bool SetDesktopWallpaper(const QString& fileName, bool notTiled, bool stretch, QString* error)
{
    platform::RegistryKey key;
    if (key.open(platform::RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), platform::KeySetValue)) {
        key.setString(QStringLiteral("TileWallpaper"), notTiled ? QStringLiteral("0") : QStringLiteral("1"));
        key.setString(QStringLiteral("WallpaperStyle"), stretch ? QStringLiteral("2") : QStringLiteral("0"));
        key.close();
    }
    QString why;
    const bool ok = platform::SystemParametersInfoA(platform::SPI_SETDESKWALLPAPER, 0, fileName,
                                                    platform::SPIF_UPDATEINIFILE | platform::SPIF_SENDWININICHANGE, &why);
    if (error)
        *error = why;
    if (!ok && why != lastRefusal && Dekora2::isLoaded()) {
        // The desktop refused: said once in the status bar, no message box.
        Dekora2::instance()->StatusBar1->setPanelText(2, QStringLiteral("The desktop did not take the wallpaper: %1").arg(why));
    }
    lastRefusal = ok ? QString() : why;
    return ok;
}

bool SetWallpaperCentered(WallpaperReport how)
{
    return setWallpaper(true, false, how);
}

bool SetWallpaperStretched(WallpaperReport how)
{
    return setWallpaper(true, true, how);
}

bool SetWallpaperTiled(WallpaperReport how)
{
    return setWallpaper(false, false, how);
}

bool ClearWallpaper(WallpaperReport)
{
    return SetDesktopWallpaper(QString(), false, false);
}

void ShowDisplayOptions()
{
    QString which;
    if (!platform::startDisplaySettings(&which))
        platform::messageBox(Dekora2::instance(), {QStringLiteral("No display settings program was found on this desktop."),
                                                  QMessageBox::Information, QMessageBox::Ok});
}

void installWallpaperCommands()
{
    CommandTable& m = transitional::commands();
    m.add(QStringLiteral("mnuPictureWallPaperCentered"), [] { SetWallpaperCentered(); });
    m.add(QStringLiteral("mnuPictureWallPaperStretched"), [] { SetWallpaperStretched(); });
    m.add(QStringLiteral("mnuPictureWallPaperTiled"), [] { SetWallpaperTiled(); });
    m.add(QStringLiteral("mnuPictureWallPaperClear"), [] { ClearWallpaper(); });
    m.add(QStringLiteral("mnuOptionsDisplayOptions"), [] { ShowDisplayOptions(); });
    m.add(command::SetSlideShowWallpaper, [](int style) {
        style == 2 ? SetWallpaperStretched(WallpaperReport::StatusBar) : SetWallpaperCentered(WallpaperReport::StatusBar);
    });
    CommandTable& keys = transitional::commands(); // the toolbar keys
    keys.add(QStringLiteral("dekorac"), [] { SetWallpaperCentered(); });
    keys.add(QStringLiteral("dekoras"), [] { SetWallpaperStretched(); });
    keys.add(QStringLiteral("dekorat"), [] { SetWallpaperTiled(); });
    keys.add(QStringLiteral("dekorar"), [] { ClearWallpaper(); });
}

} // namespace vv
