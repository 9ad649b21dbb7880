#include "SlideShow.h"

#include "AppState.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "frmSlideShowFullScreen.h"
#include "platform/InputBox.h"

#include <QAction>
#include <QTimer>

#include <utility>

namespace vv {

namespace {
const QString kFullScreen = QStringLiteral("mnuSlideShowFullScreen");
const QString kRun = QStringLiteral("mnuSlideShowRunSlideShow");
const QString kViewerOnly = QStringLiteral("mnuSlideShowViewerOnly");
const QString kCentered = QStringLiteral("mnuSlideshowDesktopCentered");
const QString kStretched = QStringLiteral("mnuSlideshowDesktopStretched");
const QString kForward = QStringLiteral("mnuSlideShowForwardOrder");
const QString kReverse = QStringLiteral("mnuSlideShowReverseOrder");
const QString kInterval = QStringLiteral("mnuSlideShowInterval");

constexpr int kWallpaperCentered = 0;
constexpr int kWallpaperStretched = 2;

// A rejected answer comes back as the prompt's default text, as the number it was read as.
QString numberText(double v)
{
    if (std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}
} // namespace

SlideShow::SlideShow(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display,
                     platform::WindowSlot<frmSlideShowFullScreen>& fullScreen)
    : state_(state)
    , commands_(commands)
    , main_(&main)
    , display_(display)
    , fullScreen_(fullScreen)
{
    // Disabled in the design, interval 0: it runs only while a toggle has started it.
    tmrSlideShow = new QTimer(this);
    tmrSlideShow->setObjectName(QStringLiteral("tmrSlideShow"));
    tmrSlideShow->setInterval(0);
    connect(tmrSlideShow, &QTimer::timeout, this, &SlideShow::tmrSlideShow_Timer);

    // The two toggles carry a check mark while their show runs.
    for (const QString& name : {kFullScreen, kRun})
        if (QAction* a = main.menus.action(name))
            a->setCheckable(true);

    // The marks and captions show the state's slide-show settings (the main window is their
    // context: they go with it, or with this show, whichever goes first).
    Dekora2* w = &main;
    marks_ << connect(&state, &AppState::slideShowTargetChanged, w, [w](SlideShowTarget target) {
        w->menus.setChecked(kViewerOnly, target == SlideShowTarget::ViewerOnly);
        w->menus.setChecked(kCentered, target == SlideShowTarget::DesktopCentered);
        w->menus.setChecked(kStretched, target == SlideShowTarget::DesktopStretched);
    });
    marks_ << connect(&state, &AppState::forwardOrderChanged, w, [w](bool forward) {
        w->menus.setChecked(kForward, forward);
        w->menus.setChecked(kReverse, !forward);
    });
    auto mark = [w](const QString& item, bool on, const QString& caption) {
        w->menus.setChecked(item, on);
        if (QAction* a = w->menus.action(item))
            a->setText(caption);
    };
    marks_ << connect(&state, &AppState::plainShowSet, w, [mark](bool on) {
        mark(kRun, on, on ? QStringLiteral("S&top Slide Show") : QStringLiteral("S&tart Slide Show"));
    });
    marks_ << connect(&state, &AppState::fullScreenShowSet, w, [mark](bool on) {
        mark(kFullScreen, on, on ? QStringLiteral("&Stop Full Screen Slide Show") : QStringLiteral("&Start Full Screen Slide Show"));
    });
}

SlideShow::~SlideShow()
{
    for (const QMetaObject::Connection& c : std::as_const(marks_))
        disconnect(c);
}

int SlideShow::startInterval()
{
    if (state_.SlideShowInterval < 1 || state_.SlideShowInterval > 30)
        state_.SlideShowInterval = 15;
    return state_.SlideShowInterval;
}

void SlideShow::startTimer()
{
    tmrSlideShow->setInterval(startInterval() * 1000);
    tmrSlideShow->start();
}

void SlideShow::stopTimer()
{
    tmrSlideShow->stop();
    tmrSlideShow->setInterval(0);
}

void SlideShow::mnuSlideShowViewerOnly_Click()
{
    state_.setSlideShowTarget(SlideShowTarget::ViewerOnly);
}

void SlideShow::mnuSlideshowDesktopCentered_Click()
{
    state_.setSlideShowTarget(SlideShowTarget::DesktopCentered);
}

void SlideShow::mnuSlideshowDesktopStretched_Click()
{
    state_.setSlideShowTarget(SlideShowTarget::DesktopStretched);
}

void SlideShow::mnuSlideShowForwardOrder_Click()
{
    AppState& state = state_;
    state.setForwardOrder(!state.forwardOrder());
}

void SlideShow::mnuSlideShowReverseOrder_Click()
{
    mnuSlideShowForwardOrder_Click();
}

void SlideShow::ChangeSlides(bool& firsttime)
{
    const AppState& state = state_;
    if (!firsttime) {
        if (state.forwardOrder())
            display_.NextPicture();
        else
            display_.PreviousPicture();
    } else {
        firsttime = false;
    }
    // The selection above has shown the new picture in the main view, decoded on this thread:
    // the targets below take that picture, never the previous one.
    if (state.slideShowTarget() == SlideShowTarget::DesktopCentered)
        commands_.run(command::SetSlideShowWallpaper, kWallpaperCentered);
    if (state.slideShowTarget() == SlideShowTarget::DesktopStretched)
        commands_.run(command::SetSlideShowWallpaper, kWallpaperStretched);
    if (state.fullScreenShowOn())
        DrawFullScreenSlide();
}

void SlideShow::tmrSlideShow_Timer()
{
    bool firsttime = false;
    ChangeSlides(firsttime);
}

void SlideShow::mnuSlideShowRunSlideShow_Click()
{
    AppState& state = state_;
    bool running = state.plainShowOn();
    if (state.StopSlideShowRequest) {
        running = true;
        state.StopSlideShowRequest = false;
    }
    state.setPlainShowOn(!running); // the mark and the caption follow
    const bool fullScreen = state.fullScreenShowOn();
    if (state.plainShowOn()) {
        startTimer();
        if (fullScreen)
            fullScreen_->showOnMainScreen();
        else if (frmSlideShowFullScreen* f = fullScreen_.ifLoaded())
            f->hide();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        stopTimer();
        // With the full-screen item still marked its window stays, with its last frame.
        if (fullScreen)
            fullScreen_->showOnMainScreen();
        else if (frmSlideShowFullScreen* f = fullScreen_.ifLoaded())
            f->hide();
    }
}

void SlideShow::mnuSlideShowFullScreen_Click()
{
    AppState& state = state_;
    state.setFullScreenShowOn(!state.fullScreenShowOn()); // the mark and the caption follow
    if (state.fullScreenShowOn()) {
        fullScreen_->showOnMainScreen();
        startTimer();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        stopTimer();
        if (frmSlideShowFullScreen* f = fullScreen_.ifLoaded())
            f->hide();
    }
}

void SlideShow::mnuSlideShowInterval_Click()
{
    // A value outside 1..30 can only come from a hand-edited settings file; taking 15 for it
    // keeps Cancel from bringing the prompt back for ever.
    const int previous = startInterval();
    QString defaultText = QString::number(previous);
    double value = previous;
    do {
        const QString answer = platform::inputBox(main_.data(), QStringLiteral("Please enter slide interval in seconds (1 - 30):"),
                                                  QStringLiteral("Slide Interval"), defaultText);
        value = platform::roundHalfToEven(platform::leadingNumber(answer));
        if (value == 0)
            value = previous; // nothing typed, Cancel, or no number: the interval stays
        defaultText = numberText(value);
    } while (value < 1 || value > 30);
    state_.SlideShowInterval = int(value);

    if (tmrSlideShow->isActive()) {
        // The next step comes one full new interval from now.
        tmrSlideShow->setInterval(state_.SlideShowInterval * 1000);
        tmrSlideShow->stop();
        tmrSlideShow->start();
    }
}

QStringList SlideShow::addMenuCommands()
{
    QStringList added;
    auto on = [this, &added](const QString& name, void (SlideShow::*handler)()) {
        QAction* a = main_->menus.action(name);
        if (!a)
            return;
        commands_.add(name, [a, handler, this] {
            // The menu flips a checkable item before its handler runs; the handlers set every
            // mark themselves, from the state before the click.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
        added << name;
    };
    on(kFullScreen, &SlideShow::mnuSlideShowFullScreen_Click);
    on(kRun, &SlideShow::mnuSlideShowRunSlideShow_Click);
    on(kViewerOnly, &SlideShow::mnuSlideShowViewerOnly_Click);
    on(kCentered, &SlideShow::mnuSlideshowDesktopCentered_Click);
    on(kStretched, &SlideShow::mnuSlideshowDesktopStretched_Click);
    on(kForward, &SlideShow::mnuSlideShowForwardOrder_Click);
    on(kReverse, &SlideShow::mnuSlideShowReverseOrder_Click);
    on(kInterval, &SlideShow::mnuSlideShowInterval_Click);
    return added;
}

// ---------------------------------------------------------------- the full-screen frame

QImage SlideShow::fullScreenPicture(QSize fitted)
{
    ImageEngine* engine = display_.viewEngine();
    const QImage& held = engine->heldPicture();
    if (held.isNull())
        return {};
    if (engine->isReduced() && !fitted.isEmpty() && (held.width() < fitted.width() || held.height() < fitted.height())) {
        // The view holds a pane-size decode; the screen wants more of the file (with its edits).
        const QImage edited = engine->editedPicture(fitted);
        if (!edited.isNull())
            return edited;
    }
    return held;
}

void SlideShow::DrawFullScreenSlide()
{
    frmSlideShowFullScreen* f = fullScreen_.get();
    const QString path = main_ ? main_->LstRight->selectedText() : QString();
    const int bw = f->picImage->width();
    const int bh = f->picImage->height();
    f->picImage->setImgVisible(false);
    state_.CurrentFile = path;
    const PictureInfo info = GetImageInfo(display_.viewEngine());
    const int w = info.width, h = info.height;
    state_.ColorDepth = info.colorDepth;
    const QSize fitted = (w > 0 && h > 0) ? fitSize(w, h, bw, bh) : QSize();
    f->picImage->storedSize = fitted.isEmpty() ? QSize() : QSize(w, h);
    f->picImage->setImgPicture(fitted.isEmpty() ? QImage() : fullScreenPicture(fitted));
    f->picImage->setImgRect(fitted.isEmpty() ? QRectF() : centredIn(fitted, bw, bh));
    f->lblFileName->setText(state_.CurrentFile);
    f->picImage->setImgVisible(true);
}

} // namespace vv
