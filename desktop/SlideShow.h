#pragma once
// The Slide Show menu of the main window: the plain and the full-screen toggles, which share one
// timer, the target and order items, the interval prompt and the step itself.
//
// These are the main window's slide-show members; they live here because the main window's own
// code does not link the desktop layer. The shows' settings are in the program's state; the menu
// items' check marks and captions show them.

#include <QObject>
#include <QString>

class QTimer;

namespace vv {

class Dekora2;

class SlideShow : public QObject {
    Q_OBJECT
public:
    // The one instance, a child of the main window (created with it on first use).
    static SlideShow* instance();
    static bool isLoaded();

    // The full-screen toggle: shows or hides the full-screen window.
    void mnuSlideShowFullScreen_Click();
    // The interval prompt.
    void mnuSlideShowInterval_Click();
    // The plain toggle, honouring StopSlideShowRequest.
    void mnuSlideShowRunSlideShow_Click();
    // One step: firsttime true takes no step (the targets take the current picture) and is set
    // to false.
    void ChangeSlides(bool& firsttime);

    // Target group: exactly one of the three is marked.
    void mnuSlideShowViewerOnly_Click();
    void mnuSlideshowDesktopCentered_Click();
    void mnuSlideshowDesktopStretched_Click();
    // Either order item swaps the order.
    void mnuSlideShowForwardOrder_Click();
    void mnuSlideShowReverseOrder_Click();

    void tmrSlideShow_Timer();

    QTimer* tmrSlideShow = nullptr;

    // The interval actually used by a start: SlideShowInterval, 15 when it is 0 or outside 1..30
    // (a hand-edited settings file); the variable takes that value.
    static int startInterval();

private:
    explicit SlideShow(Dekora2* main);
    ~SlideShow() override;
    void startTimer();
    void stopTimer();
    Dekora2* main_;
};

// Connects the Slide Show menu items to their handlers.
void connectSlideShowMenu(Dekora2* main);

} // namespace vv
