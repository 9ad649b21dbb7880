#pragma once
// Shows a dialog modally; tests install a runner that drives the dialog instead of a user.
#include <functional>

namespace vv {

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

} // namespace vv
