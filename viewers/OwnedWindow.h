#pragma once
// A window that unloads itself (its close box, its Close or Exit command) says so with its
// unloaded() signal; the slot its owner holds it in then forgets it and deletes it later.
#include "platform/WindowSlot.h"

#include <QObject>

namespace vv {

template <class Window>
void unloadsThroughSlot(Window* window, platform::WindowSlot<Window>& slot)
{
    QObject::connect(window, &Window::unloaded, window, [&slot, window] {
        if (slot.ifLoaded() == window)
            slot.unload();
    });
}

} // namespace vv
