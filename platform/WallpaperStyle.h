#pragma once
// How a wallpaper covers the desktop. Apart from Wallpaper.h so that those who only name a style
// do not take in the desktop backends.

namespace vv::platform {

enum class WallpaperStyle { Centered, Stretched, Tiled };

} // namespace vv::platform
