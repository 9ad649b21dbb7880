#pragma once
// The one way a subsystem holds a window of its own: made on first use by the owner's factory,
// deleted by the owner (unload, or the slot going with its owner). A window deleted some other way
// (Qt::WA_DeleteOnClose) empties the slot on its own.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <type_traits>

namespace vv::platform {

template <class Window>
class WindowSlot {
public:
    using Factory = std::function<Window*()>;

    WindowSlot() = default;
    explicit WindowSlot(Factory factory) : factory_(std::move(factory)) {}
    // The owner goes after the event loop: the window is deleted at once.
    ~WindowSlot() { delete window_.data(); }
    WindowSlot(const WindowSlot&) = delete;
    WindowSlot& operator=(const WindowSlot&) = delete;

    void setFactory(Factory factory) { factory_ = std::move(factory); }

    // The window, made now if it is not loaded (a window whose constructor takes what it acts on
    // is made only by the factory).
    Window* get()
    {
        if (!window_) {
            // A window that needs what its owner acts on has no default: its factory makes it.
            if constexpr (std::is_default_constructible_v<Window>)
                window_ = factory_ ? factory_() : new Window();
            else
                window_ = factory_();
        }
        return window_;
    }
    Window* operator->() { return get(); }
    // The window while it is loaded, or nullptr; never makes one.
    Window* ifLoaded() const { return window_.data(); }
    bool isLoaded() const { return !window_.isNull(); }
    // Unloads the window: hidden at once, deleted when control is back in the event loop (an
    // unload may come from one of the window's own handlers); the next get() makes a new one.
    void unload()
    {
        if (Window* w = window_.data()) {
            window_.clear();
            w->hide();
            w->deleteLater();
        }
    }

private:
    Factory factory_;
    QPointer<Window> window_;
};

} // namespace vv::platform
