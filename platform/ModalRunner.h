#pragma once
// Shows a window modally; tests install a runner that drives the window instead of a user
// (nullptr restores the modal loop).
#include <functional>

namespace vv::platform {

template <class Dialog>
struct ModalRunner {
    static inline std::function<void(Dialog&)> runner;
    static void show(Dialog& dialog)
    {
        if (runner)
            runner(dialog);
        else
            dialog.exec();
    }
};

} // namespace vv::platform
