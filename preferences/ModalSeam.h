#pragma once
// Where an information window is shown modally, a test may drive it instead of a user: it installs
// a runner that gets the window in place of the modal loop (nullptr restores the loop).
#include <functional>

namespace vv::info {

template <class Window>
struct ModalSeam {
    static inline std::function<void(Window&)> runner;
    static void run(Window& window)
    {
        if (runner)
            runner(window);
        else
            window.exec();
    }
};

} // namespace vv::info
