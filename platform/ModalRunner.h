#pragma once
// Shows a window modally; a test installs a runner that drives the window in place of the modal
// loop (nullptr restores the loop).
#include <functional>

namespace vv::platform {

template <class Window>
struct ModalRunner {
    static inline std::function<void(Window&)> runner;
    static void show(Window& window)
    {
        if (runner)
            runner(window);
        else
            window.exec();
    }
};

} // namespace vv::platform
