#include "SlideShow.h"
#include "Transitional.h"

#include "Dekora2.h"
#include "PictureDisplay.h"
#include "frmSlideShowFullScreen.h"
#include "platform/InputBox.h"

#include <QAction>
#include <QTimer>

namespace vv {

namespace {
SlideShow* g_show = nullptr;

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

SlideShow* SlideShow::instance()
{
    if (!g_show)
        g_show = new SlideShow(Dekora2::instance());
    return g_show;
}

bool SlideShow::isLoaded()
{
    return g_show != nullptr;
}

SlideShow::SlideShow(Dekora2* main)
    : QObject(main)
    , main_(main)
{
    // Disabled in the design, interval 0: it runs only while a toggle has started it.
    tmrSlideShow = new QTimer(main);
    tmrSlideShow->setObjectName(QStringLiteral("tmrSlideShow"));
    tmrSlideShow->setInterval(0);
    connect(tmrSlideShow, &QTimer::timeout, this, &SlideShow::tmrSlideShow_Timer);
}

SlideShow::~SlideShow()
{
    if (g_show == this)
        g_show = nullptr;
}

int SlideShow::startInterval()
{
    if (transitional::state().SlideShowInterval < 1 || transitional::state().SlideShowInterval > 30)
        transitional::state().SlideShowInterval = 15;
    return transitional::state().SlideShowInterval;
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
    transitional::state().setSlideShowTarget(SlideShowTarget::ViewerOnly);
}

void SlideShow::mnuSlideshowDesktopCentered_Click()
{
    transitional::state().setSlideShowTarget(SlideShowTarget::DesktopCentered);
}

void SlideShow::mnuSlideshowDesktopStretched_Click()
{
    transitional::state().setSlideShowTarget(SlideShowTarget::DesktopStretched);
}

void SlideShow::mnuSlideShowForwardOrder_Click()
{
    AppState& state = transitional::state();
    state.setForwardOrder(!state.forwardOrder());
}

void SlideShow::mnuSlideShowReverseOrder_Click()
{
    mnuSlideShowForwardOrder_Click();
}

void SlideShow::ChangeSlides(bool& firsttime)
{
    const AppState& state = transitional::state();
    if (!firsttime) {
        if (state.forwardOrder())
            NextPicture();
        else
            PreviousPicture();
    } else {
        firsttime = false;
    }
    // The selection above has shown the new picture in the main view, decoded on this thread:
    // the targets below take that picture, never the previous one.
    if (state.slideShowTarget() == SlideShowTarget::DesktopCentered)
        transitional::commands().run(command::SetSlideShowWallpaper, kWallpaperCentered);
    if (state.slideShowTarget() == SlideShowTarget::DesktopStretched)
        transitional::commands().run(command::SetSlideShowWallpaper, kWallpaperStretched);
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
    AppState& state = transitional::state();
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
            frmSlideShowFullScreen::instance()->showOnMainScreen();
        else if (frmSlideShowFullScreen::isLoaded())
            frmSlideShowFullScreen::instance()->hide();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        stopTimer();
        // With the full-screen item still marked its window stays, with its last frame.
        if (fullScreen)
            frmSlideShowFullScreen::instance()->showOnMainScreen();
        else if (frmSlideShowFullScreen::isLoaded())
            frmSlideShowFullScreen::instance()->hide();
    }
}

void SlideShow::mnuSlideShowFullScreen_Click()
{
    AppState& state = transitional::state();
    state.setFullScreenShowOn(!state.fullScreenShowOn()); // the mark and the caption follow
    if (state.fullScreenShowOn()) {
        frmSlideShowFullScreen::instance()->showOnMainScreen();
        startTimer();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        stopTimer();
        if (frmSlideShowFullScreen::isLoaded())
            frmSlideShowFullScreen::instance()->hide();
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
        const QString answer = platform::inputBox(main_, QStringLiteral("Please enter slide interval in seconds (1 - 30):"),
                                                  QStringLiteral("Slide Interval"), defaultText);
        value = platform::roundHalfToEven(platform::leadingNumber(answer));
        if (value == 0)
            value = previous; // nothing typed, Cancel, or no number: the interval stays
        defaultText = numberText(value);
    } while (value < 1 || value > 30);
    transitional::state().SlideShowInterval = int(value);

    if (tmrSlideShow->isActive()) {
        // The next step comes one full new interval from now.
        tmrSlideShow->setInterval(transitional::state().SlideShowInterval * 1000);
        tmrSlideShow->stop();
        tmrSlideShow->start();
    }
}

void connectSlideShowMenu(Dekora2* main)
{
    SlideShow* show = SlideShow::instance();
    // The two toggles carry a check mark while their show runs.
    for (const QString& name : {kFullScreen, kRun})
        if (QAction* a = main->menus.action(name))
            a->setCheckable(true);

    // The marks and captions show the state's slide-show settings.
    AppState& state = transitional::state();
    QObject::connect(&state, &AppState::slideShowTargetChanged, main, [main](SlideShowTarget target) {
        main->menus.setChecked(kViewerOnly, target == SlideShowTarget::ViewerOnly);
        main->menus.setChecked(kCentered, target == SlideShowTarget::DesktopCentered);
        main->menus.setChecked(kStretched, target == SlideShowTarget::DesktopStretched);
    });
    QObject::connect(&state, &AppState::forwardOrderChanged, main, [main](bool forward) {
        main->menus.setChecked(kForward, forward);
        main->menus.setChecked(kReverse, !forward);
    });
    auto mark = [main](const QString& item, bool on, const QString& caption) {
        main->menus.setChecked(item, on);
        if (QAction* a = main->menus.action(item))
            a->setText(caption);
    };
    QObject::connect(&state, &AppState::plainShowSet, main, [mark](bool on) {
        mark(kRun, on, on ? QStringLiteral("S&top Slide Show") : QStringLiteral("S&tart Slide Show"));
    });
    QObject::connect(&state, &AppState::fullScreenShowSet, main, [mark](bool on) {
        mark(kFullScreen, on, on ? QStringLiteral("&Stop Full Screen Slide Show") : QStringLiteral("&Start Full Screen Slide Show"));
    });

    auto on = [main](const QString& name, void (SlideShow::*handler)(), SlideShow* target) {
        QAction* a = main->menus.action(name);
        if (!a)
            return;
        transitional::commands().add(name, [a, handler, target] {
            // The menu flips a checkable item before its handler runs; the handlers set every
            // mark themselves, from the state before the click.
            if (a->isCheckable())
                a->setChecked(!a->isChecked());
            (target->*handler)();
        });
    };
    on(kFullScreen, &SlideShow::mnuSlideShowFullScreen_Click, show);
    on(kRun, &SlideShow::mnuSlideShowRunSlideShow_Click, show);
    on(kViewerOnly, &SlideShow::mnuSlideShowViewerOnly_Click, show);
    on(kCentered, &SlideShow::mnuSlideshowDesktopCentered_Click, show);
    on(kStretched, &SlideShow::mnuSlideshowDesktopStretched_Click, show);
    on(kForward, &SlideShow::mnuSlideShowForwardOrder_Click, show);
    on(kReverse, &SlideShow::mnuSlideShowReverseOrder_Click, show);
    on(kInterval, &SlideShow::mnuSlideShowInterval_Click, show);
}

} // namespace vv
