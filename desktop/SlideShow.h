#pragma once
// The Slide Show menu of the main window: the plain and the full-screen toggles, which share one
// timer, the target and order items, the interval prompt and the step itself.
//
// These are the main window's slide-show members; they live here because the main window's own
// code does not link the desktop layer. The shows' settings are in the program's state; the menu
// items' check marks and captions show them.

#include "platform/WindowSlot.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QImage;
class QTimer;

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class PictureDisplay;
class frmSlideShowFullScreen;

class SlideShow : public QObject {
    Q_OBJECT
public:
    // fullScreen: the full-screen window's slot, owned with this show by the desktop.
    SlideShow(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display,
              platform::WindowSlot<frmSlideShowFullScreen>& fullScreen);
    ~SlideShow() override;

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

    // Draws the picture the main view's engine holds in the full-screen window, fitted (the main
    // view's fit rule, without zoom) and centred on black; CurrentFile becomes the display list's
    // selected entry.
    void DrawFullScreenSlide();
    // The picture to draw for a box: the held picture, or, when that is a reduced decode smaller
    // than the fitted size, the file decoded again to cover the fitted size (edited pictures are
    // always held at full size, so their edits stay).
    QImage fullScreenPicture(QSize fitted);

    // Binds the Slide Show menu's items to their handlers in the command table; returns the
    // names it registered.
    QStringList addMenuCommands();

    // Stops the timer: no step comes after this (the desktop's end).
    void stopTimer();

    QTimer* tmrSlideShow = nullptr;

    // The interval actually used by a start: SlideShowInterval, 15 when it is 0 or outside 1..30
    // (a hand-edited settings file); the variable takes that value.
    int startInterval();

private:
    void startTimer();
    AppState& state_;
    CommandTable& commands_;
    QPointer<Dekora2> main_; // the exit deletes the main window before the desktop goes
    PictureDisplay& display_;
    platform::WindowSlot<frmSlideShowFullScreen>& fullScreen_;
    QList<QMetaObject::Connection> marks_; // the menu marks that follow the state
};

} // namespace vv
