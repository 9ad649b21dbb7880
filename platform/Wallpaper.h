#pragma once
// Desktop wallpaper on Linux desktops: the bitmap file in the program folder, and the call that
// hands it to the running desktop in place of the system's set-wallpaper parameter call.
//
// The desktop is chosen from XDG_CURRENT_DESKTOP: GNOME, Unity and Budgie, Cinnamon and MATE
// through gsettings, KDE Plasma through its D-Bus scripting call, XFCE through xfconf-query, and
// any other X11 session through a root-window pixmap drawn by us. External programs are looked
// up on PATH and started with an argument list, never through a shell.
#include "WallpaperStyle.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vv::platform {

enum class WallpaperBackend { Gnome, Cinnamon, Mate, Kde, Xfce, X11 };

struct WallpaperResult {
    bool ok = false;
    WallpaperBackend backend = WallpaperBackend::X11;
    // The file the desktop was pointed at: the bitmap itself, or its alternating copy for the
    // desktops that cache by path; empty for a removal.
    QString appliedPath;
    // Why it failed, in words fit for the status bar.
    QString error;
};

// "Vistrel-Viewer.bmp"
QString wallpaperBitmapName();

// Writes the picture as "Vistrel-Viewer.bmp" in programFolder (with or without a trailing "/")
// through AtomicFile, replacing the previous file only when the new one is complete. False with
// the reason alone (the system's words when the disk refused it; *writtenPath names the file)
// when the picture is empty or the file cannot be written.
bool writeWallpaperBitmap(const QImage& image, const QString& programFolder, QString* writtenPath,
                          QString* error);

// The style the two registry values select: "TileWallpaper" "1" tiles; otherwise
// "WallpaperStyle" "2" stretches; anything else is centred.
WallpaperStyle wallpaperStyleFromValues(const QString& tileWallpaper, const QString& wallpaperStyle);

// Applies bitmapPath to the running desktop in the given style; an empty path removes the
// wallpaper (the desktop shows its plain colour).
WallpaperResult applyWallpaper(const QString& bitmapPath, WallpaperStyle style);

// The system parameter call for the one action the program makes. Action 20 sets the wallpaper to
// path (empty removes it) in the style that "TileWallpaper" and "WallpaperStyle" under
// HKEY_CURRENT_USER\Control Panel\Desktop hold at the time of the call; flag 1 also records the
// path as that key's "Wallpaper" value. Flag 2 (broadcast) needs no work: the desktops tell their
// own windows. False with the reason when the action is unknown or the desktop refused.
inline constexpr unsigned SPI_SETDESKWALLPAPER = 20;
inline constexpr unsigned SPIF_UPDATEINIFILE = 1;
inline constexpr unsigned SPIF_SENDWININICHANGE = 2;
bool SystemParametersInfoA(unsigned action, unsigned param, const QString& path, unsigned flags,
                           QString* error = nullptr);

// Colour of the desktop without a wallpaper, and around a centred picture, on the root-window
// backend.
QRgb plainDesktopColour();

// The backend in use: the test override, else VISTREL_VIEW_WALLPAPER_BACKEND
// (gnome|cinnamon|mate|kde|xfce|x11), else the first desktop in XDG_CURRENT_DESKTOP we know, else
// X11. Empty when none can work (a Wayland session of a desktop we do not know).
std::optional<WallpaperBackend> wallpaperBackend();
std::optional<WallpaperBackend> wallpaperBackendFromName(const QString& name);
QString wallpaperBackendName(WallpaperBackend backend);
// Forces a backend (tests); std::nullopt returns to the normal choice.
void setWallpaperBackendOverride(std::optional<WallpaperBackend> backend);

// XDG_CURRENT_DESKTOP split at colons, lower-cased.
QStringList currentDesktopNames();

// KDE Plasma: the D-Bus call org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript.
// Tests replace it to see the script; nullptr restores the session-bus call.
using PlasmaScriptCall = std::function<bool(const QString& script, QString* error)>;
void setPlasmaScriptCall(PlasmaScriptCall call);

// A double-quoted JavaScript string literal holding text, pure ASCII (everything else escaped).
QString javaScriptStringLiteral(const QString& text);

} // namespace vv::platform
