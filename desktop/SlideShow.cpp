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

MenuTree& menus()
{
    return Dekora2::instance()->menus;
}

void setCaption(const QString& item, const QString& caption)
{
    if (QAction* a = menus().action(item))
        a->setText(caption);
}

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
    menus().setChecked(kViewerOnly, true);
    menus().setChecked(kCentered, false);
    menus().setChecked(kStretched, false);
}

void SlideShow::mnuSlideshowDesktopCentered_Click()
{
    menus().setChecked(kViewerOnly, false);
    menus().setChecked(kCentered, true);
    menus().setChecked(kStretched, false);
}

void SlideShow::mnuSlideshowDesktopStretched_Click()
{
    menus().setChecked(kViewerOnly, false);
    menus().setChecked(kCentered, false);
    menus().setChecked(kStretched, true);
}

void SlideShow::mnuSlideShowForwardOrder_Click()
{
    menus().setChecked(kForward, !menus().checked(kForward));
    menus().setChecked(kReverse, !menus().checked(kReverse));
}

void SlideShow::mnuSlideShowReverseOrder_Click()
{
    mnuSlideShowForwardOrder_Click();
}

void SlideShow::ChangeSlides(bool& firsttime)
{
    if (!firsttime) {
        if (menus().checked(kForward))
            NextPicture();
        else
            PreviousPicture();
    } else {
        firsttime = false;
    }
    // The selection above has shown the new picture in the main view, decoded on this thread:
    // the targets below take that picture, never the previous one.
    if (menus().checked(kCentered) && desktop::setWallpaperHook)
        desktop::setWallpaperHook(kWallpaperCentered);
    if (menus().checked(kStretched) && desktop::setWallpaperHook)
        desktop::setWallpaperHook(kWallpaperStretched);
    if (menus().checked(kFullScreen))
        DrawFullScreenSlide();
}

void SlideShow::tmrSlideShow_Timer()
{
    bool firsttime = false;
    ChangeSlides(firsttime);
}

void SlideShow::mnuSlideShowRunSlideShow_Click()
{
    if (transitional::state().StopSlideShowRequest) {
        menus().setChecked(kRun, true);
        transitional::state().StopSlideShowRequest = false;
    }
    menus().setChecked(kRun, !menus().checked(kRun));
    const bool fullScreen = menus().checked(kFullScreen);
    if (menus().checked(kRun)) {
        setCaption(kRun, QStringLiteral("S&top Slide Show"));
        startTimer();
        if (fullScreen)
            frmSlideShowFullScreen::instance()->showOnMainScreen();
        else if (frmSlideShowFullScreen::isLoaded())
            frmSlideShowFullScreen::instance()->hide();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        setCaption(kRun, QStringLiteral("S&tart Slide Show"));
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
    menus().setChecked(kFullScreen, !menus().checked(kFullScreen));
    if (menus().checked(kFullScreen)) {
        frmSlideShowFullScreen::instance()->showOnMainScreen();
        setCaption(kFullScreen, QStringLiteral("&Stop Full Screen Slide Show"));
        startTimer();
        bool firsttime = true;
        ChangeSlides(firsttime);
    } else {
        setCaption(kFullScreen, QStringLiteral("&Start Full Screen Slide Show"));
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

    auto on = [main](const QString& name, void (SlideShow::*handler)(), SlideShow* target) {
        QAction* a = main->menus.action(name);
        if (!a)
            return;
        main->menus.onClick(name, [a, handler, target] {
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
