#pragma once
// The root-window backend of Wallpaper.cpp (any X11 session without a desktop service we know).
#include "WallpaperStyle.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace vv::platform::detail {

// The screen-sized picture: centred over the plain colour, stretched, or tiled from the top left.
QImage composeWallpaper(const QImage& picture, QSize screen, WallpaperStyle style, QRgb background);

// Sets the composed picture as the root window's background pixmap (picture null: the plain
// colour), publishes it in _XROOTPMAP_ID and ESETROOT_PMAP_ID and frees the previous one.
bool applyRootWindowWallpaper(const QImage* picture, WallpaperStyle style, QString* error);

} // namespace vv::platform::detail
