#pragma once
// What the main window's start-up asks of the information windows (splash screen, tips of the
// day, help file). The catalogue does not link them: it calls these, and installInfo() (Info.h)
// fills them. Unset, each does nothing. Header only, so including it links nothing of theirs.
#include "platform/AppPaths.h"

#include <QString>
#include <functional>

namespace vv::info {

// The start-up's splash, shown right after the single-instance check: modeless, its Close button hidden.
inline std::function<void()> showStartupSplash;
// Once the main window is up, the splash takes the focus before the wait for its minimum time.
inline std::function<void()> focusStartupSplash;
// After that wait, the splash hides (it stays loaded until its own timer unloads it) and its
// Close button is made visible for later showings.
inline std::function<void()> endStartupSplash;
// The start-up's last window: tips of the day, modal; nothing shows when the user switched them off.
inline std::function<void()> showStartupTips;

inline void callShowStartupSplash() { if (showStartupSplash) showStartupSplash(); }
inline void callFocusStartupSplash() { if (focusStartupSplash) focusStartupSplash(); }
inline void callEndStartupSplash() { if (endStartupSplash) endStartupSplash(); }
inline void callShowStartupTips() { if (showStartupTips) showStartupTips(); }

// The help file: the first asset folder that holds it, empty when none does. The start-up shows
// the Help item when there is one, and the item opens that very file.
inline QString helpFile()
{
    return platform::findAsset(QStringLiteral("Vistrel-View100.chm"));
}

} // namespace vv::info
