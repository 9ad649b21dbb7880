// The Slide Show menu: toggles, targets, order, the interval prompt and the step.
#include "DesktopFixture.h"
#include "PictureDisplay.h"
#include "frmSlideShowFullScreen.h"

#include <QEventLoop>

using namespace vv;
using vvtest::DesktopTest;

namespace {

using SlideShowTest = DesktopTest;

// Answers the interval prompt from a script and keeps what each prompt showed.
struct PromptScript {
    // Answers are taken from the front, one per prompt. Once the list is empty, every further
    // prompt gets the empty string, the same answer Cancel gives.
    QStringList answers;
    // Each prompt appends its default text here, in order. The list's size also counts the prompts
    // so far, so from the twenty-first prompt on the handler answers empty whatever is left in
    // answers.
    QStringList defaults;
    QStringList titles;
    QStringList prompts;
    // This replaces the process-wide input handler with a lambda that captures this, so the script
    // must stay alive for as long as a prompt can be shown.
    void install()
    {
        platform::setInputHandler([this](const platform::InputRequest& r) {
            defaults << r.defaultText;
            titles << r.title;
            prompts << r.prompt;
            // A prompt past the script's end would loop for ever: end it with Cancel's answer.
            return answers.isEmpty() || defaults.size() > 20 ? QString() : answers.takeFirst();
        });
    }
};

} // namespace

// The design's starting state: the viewer-only target and forward order are marked, both shows are
// off, and the timer is stopped with an interval of 0.
TEST_F(SlideShowTest, MenuStartsFromItsDesign)
{
    EXPECT_EQ(caption("mnuSlideShowFullScreen"), QStringLiteral("&Start Full Screen Slide Show"));
    EXPECT_EQ(caption("mnuSlideShowRunSlideShow"), QStringLiteral("S&tart/Stop Slide Show"));
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
    EXPECT_FALSE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_TRUE(checked("mnuSlideShowViewerOnly"));
    EXPECT_FALSE(checked("mnuSlideshowDesktopCentered"));
    EXPECT_FALSE(checked("mnuSlideshowDesktopStretched"));
    EXPECT_TRUE(checked("mnuSlideShowForwardOrder"));
    EXPECT_FALSE(checked("mnuSlideShowReverseOrder"));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 0);
    // The toggles carry a check mark while their show runs.
    EXPECT_TRUE(item("mnuSlideShowFullScreen")->isCheckable());
    EXPECT_TRUE(item("mnuSlideShowRunSlideShow")->isCheckable());
}

// Each step clicks one item and then checks all three marks. This covers every move between
// targets and a repeat click on each, and the table shows the three behave as a radio group in
// which a marked item cannot be unmarked by clicking it.
TEST_F(SlideShowTest, TargetsAreMutuallyExclusiveWhateverIsClicked)
{
    const struct {
        const char* click;
        bool viewer, centred, stretched;
    } steps[] = {
        {"mnuSlideshowDesktopCentered", false, true, false},
        {"mnuSlideshowDesktopCentered", false, true, false},   // a second click keeps it marked
        {"mnuSlideshowDesktopStretched", false, false, true},
        {"mnuSlideshowDesktopStretched", false, false, true},
        {"mnuSlideShowViewerOnly", true, false, false},
        {"mnuSlideShowViewerOnly", true, false, false},
        {"mnuSlideshowDesktopStretched", false, false, true},
        {"mnuSlideshowDesktopCentered", false, true, false},
    };
    for (const auto& s : steps) {
        click(s.click);
        EXPECT_EQ(checked("mnuSlideShowViewerOnly"), s.viewer) << s.click;
        EXPECT_EQ(checked("mnuSlideshowDesktopCentered"), s.centred) << s.click;
        EXPECT_EQ(checked("mnuSlideshowDesktopStretched"), s.stretched) << s.click;
    }
}

// A click on either order item swaps the order whichever one is marked. So the third click, on the
// unmarked reverse item, still turns reverse on.
TEST_F(SlideShowTest, EitherOrderItemSwapsTheOrder)
{
    click("mnuSlideShowForwardOrder"); // marked: switches to reverse
    EXPECT_FALSE(checked("mnuSlideShowForwardOrder"));
    EXPECT_TRUE(checked("mnuSlideShowReverseOrder"));
    click("mnuSlideShowReverseOrder"); // marked: switches to forward
    EXPECT_TRUE(checked("mnuSlideShowForwardOrder"));
    EXPECT_FALSE(checked("mnuSlideShowReverseOrder"));
    click("mnuSlideShowReverseOrder"); // not marked: swaps all the same
    EXPECT_TRUE(checked("mnuSlideShowReverseOrder"));
    click("mnuSlideShowForwardOrder");
    EXPECT_TRUE(checked("mnuSlideShowForwardOrder"));
    EXPECT_FALSE(checked("mnuSlideShowReverseOrder"));
}

// The running caption reads "S&top Slide Show" and the stopped one "S&tart Slide Show". Both
// differ from the design caption checked at load. The interval is stored in seconds and set on the
// timer in milliseconds, so 15 becomes 15000.
TEST_F(SlideShowTest, StartKeepsThePictureAndTheTimerStepsForwardWithWrapAround)
{
    fillDisplay(3);
    w->LstRight->setCurrentRow(1);
    click("mnuSlideShowRunSlideShow");
    EXPECT_TRUE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_EQ(caption("mnuSlideShowRunSlideShow"), QStringLiteral("S&top Slide Show"));
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(state().SlideShowInterval, 15); // no value yet: 15 seconds
    EXPECT_EQ(timer()->interval(), 15000);
    EXPECT_EQ(currentRow(), 1);       // starting does not move on

    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(state().CurrentFile, w->LstRight->text(2));
    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 0);       // from the last entry to the first
    // The picture counter is one-based, so row 0 shows "1".
    EXPECT_EQ(w->CurrentPicture->text(), QStringLiteral("1"));

    click("mnuSlideShowRunSlideShow");
    EXPECT_FALSE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_EQ(caption("mnuSlideShowRunSlideShow"), QStringLiteral("S&tart Slide Show"));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 0);
}

// In reverse order a step from row 0 wraps back to the last row, 2, and the next step goes down to
// 1.
TEST_F(SlideShowTest, ReverseOrderStepsBackFromTheFirstToTheLast)
{
    fillDisplay(3);
    click("mnuSlideShowReverseOrder");
    click("mnuSlideShowRunSlideShow");
    EXPECT_EQ(currentRow(), 0);
    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 2);
    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 1);
}

// The loop quits on the first row change or after a 5000 ms fallback. A timer that never fires
// therefore ends in a failed row check rather than a hung test.
TEST_F(SlideShowTest, TheRealTimerStepsAfterOneInterval)
{
    fillDisplay(2);
    state().SlideShowInterval = 1;
    click("mnuSlideShowRunSlideShow");
    EXPECT_EQ(timer()->interval(), 1000);
    EXPECT_EQ(currentRow(), 0);
    QEventLoop loop;
    QObject::connect(w->LstRight->list(), &PictureListModel::currentRowChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(currentRow(), 1);
}

TEST_F(SlideShowTest, WallpaperTargetsTakeThePictureAtStartAndAtEveryStep)
{
    fillDisplay(2);
    // Each wallpaper call records the style passed and the file current at that moment. This shows
    // which picture the desktop was given.
    QList<std::pair<int, QString>> calls;
    test::ScopedCommand wallpaper(commands(), command::SetSlideShowWallpaper, [&](int style) {
        calls.append({style, state().CurrentFile});
    });
    click("mnuSlideShowRunSlideShow");
    EXPECT_TRUE(calls.isEmpty()); // main viewer only
    click("mnuSlideShowRunSlideShow");

    click("mnuSlideshowDesktopCentered");
    click("mnuSlideShowRunSlideShow");
    ASSERT_EQ(calls.size(), 1);   // at once, with the picture shown now
    EXPECT_EQ(calls[0], std::make_pair(0, w->LstRight->text(0)));
    // The target is switched while the show runs. The next step uses style 2, which shows the
    // target is read at every step rather than fixed at start.
    click("mnuSlideshowDesktopStretched");
    show()->tmrSlideShow_Timer();
    ASSERT_EQ(calls.size(), 2);   // the picture the step has just shown
    EXPECT_EQ(calls[1], std::make_pair(2, w->LstRight->text(1)));
}

// With one entry, a step stays on row 0 but still sets the wallpaper again. The start and the two
// steps make 1 + 2 = 3 calls.
TEST_F(SlideShowTest, ASingleEntryListKeepsItsPictureButTheTargetsTakeItAgain)
{
    fillDisplay(1);
    int wallpapers = 0;
    test::ScopedCommand wallpaper(commands(), command::SetSlideShowWallpaper, [&] { ++wallpapers; });
    click("mnuSlideshowDesktopCentered");
    click("mnuSlideShowRunSlideShow");
    show()->tmrSlideShow_Timer();
    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(wallpapers, 3);
}

// Answers are read with leadingNumber and rounded half to even, so "2.5" gives 2, "3.5" gives 4
// and "30.5" gives 30. Values from 1 to 30 are kept. A result of 0 ends the prompt with the old
// value, and a stored 0 counts as 15. Other values bring the prompt back showing the rounded
// number, so "30.6" returns as "31" and "&HFFFF" as "-1".
TEST_F(SlideShowTest, IntervalPromptAnswers)
{
    const struct {
        int before;
        QStringList answers;
        int after;
        QStringList defaults;   // what each prompt offered
    } cases[] = {
        {0, {"5"}, 5, {"15"}},
        {0, {"7"}, 7, {"15"}},
        {0, {" 1 0 "}, 10, {"15"}},
        {0, {"&HA"}, 10, {"15"}},
        {0, {"2.5"}, 2, {"15"}},
        {0, {"3.5"}, 4, {"15"}},
        {0, {"12 and more"}, 12, {"15"}},
        {0, {"30"}, 30, {"15"}},
        {0, {"1"}, 1, {"15"}},
        {0, {"0"}, 15, {"15"}},            // 0 keeps the previous value and closes the prompt
        {0, {""}, 15, {"15"}},             // so does an empty answer, and Cancel
        {0, {"abc"}, 15, {"15"}},
        {0, {"0.4"}, 15, {"15"}},          // rounds to 0
        {9, {""}, 9, {"9"}},
        {0, {"31", "7"}, 7, {"15", "31"}}, // rejected: the prompt comes back with it
        {0, {"-1", "3"}, 3, {"15", "-1"}},
        {0, {"-4", ""}, 15, {"15", "-4"}},
        {0, {"123456", "0"}, 15, {"15", "123456"}},
        {0, {"&HFFFF", "8"}, 8, {"15", "-1"}},
        {0, {"30.5"}, 30, {"15"}},          // the even neighbour, 30, is accepted
        {0, {"30.6", "2"}, 2, {"15", "31"}},
    };
    for (const auto& c : cases) {
        state().SlideShowInterval = c.before;
        // A fresh script for each case keeps one case's logs and leftover answers out of the next.
        PromptScript script{c.answers, {}, {}, {}};
        script.install();
        show()->mnuSlideShowInterval_Click();
        EXPECT_EQ(state().SlideShowInterval, c.after) << c.answers.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(script.defaults, c.defaults) << c.answers.join(QLatin1Char('|')).toStdString();
        // Only the first prompt's title and text are checked. The repeated prompts are checked
        // only through their defaults.
        EXPECT_EQ(script.titles.first(), QStringLiteral("Slide Interval"));
        EXPECT_EQ(script.prompts.first(), QStringLiteral("Please enter slide interval in seconds (1 - 30):"));
    }
}

// A stored 99 is out of range. It is replaced by 15 both as the default offered and as the value
// kept on an empty answer, so no out-of-range value survives the prompt.
TEST_F(SlideShowTest, AnIntervalFromAHandEditedFileCannotTrapThePrompt)
{
    state().SlideShowInterval = 99;
    PromptScript script{{""}, {}, {}, {}};
    script.install();
    show()->mnuSlideShowInterval_Click();
    EXPECT_EQ(state().SlideShowInterval, 15);
    EXPECT_EQ(script.defaults, QStringList{"15"});
}

// Triggering the menu action runs the same prompt as the click handler. With no show running, the
// new value is only stored, and the timer stays stopped at interval 0.
TEST_F(SlideShowTest, ChangingTheIntervalRestartsARunningShowAndOnlyStoresOtherwise)
{
    fillDisplay(2);
    PromptScript script{{"4"}, {}, {}, {}};
    script.install();
    item("mnuSlideShowInterval")->trigger();
    EXPECT_EQ(state().SlideShowInterval, 4);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 0);

    click("mnuSlideShowRunSlideShow");
    EXPECT_EQ(timer()->interval(), 4000);
    script.answers = {"9"};
    show()->mnuSlideShowInterval_Click();
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 9000);
    // remainingTime above 8000 of 9000 ms shows the timer was restarted, not just given a new
    // interval partway through a countdown.
    EXPECT_GT(timer()->remainingTime(), 8000); // the countdown starts again
}

// StopSlideShow unchecks the toggle, restores its caption, stops the timer and clears
// StopSlideShowRequest. Running it again on a stopped show changes nothing, and the next click
// then starts the show in one step.
TEST_F(SlideShowTest, ClearingTheListStopsARunningShowAndLeavesAStoppedOneStopped)
{
    fillDisplay(2);
    click("mnuSlideShowRunSlideShow");
    ASSERT_TRUE(timer()->isActive());
    // ClearDisplayList's request.
    commands().run(command::StopSlideShow);
    EXPECT_FALSE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_EQ(caption("mnuSlideShowRunSlideShow"), QStringLiteral("S&tart Slide Show"));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(state().StopSlideShowRequest);

    commands().run(command::StopSlideShow);
    EXPECT_FALSE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_FALSE(timer()->isActive());
    click("mnuSlideShowRunSlideShow"); // the next click starts it again
    EXPECT_TRUE(checked("mnuSlideShowRunSlideShow"));
}

// The current picture is drawn in the full-screen window as soon as the toggle is clicked, before
// any timer step.
TEST_F(SlideShowTest, FullScreenToggleShowsTheWindowAndDrawsTheCurrentPictureAtOnce)
{
    const QStringList paths = fillDisplay(2);
    click("mnuSlideShowFullScreen");
    frmSlideShowFullScreen* f = desktop->fullScreen().get();
    EXPECT_TRUE(checked("mnuSlideShowFullScreen"));
    EXPECT_EQ(caption("mnuSlideShowFullScreen"), QStringLiteral("&Stop Full Screen Slide Show"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 15000);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(state().CurrentFile, paths[0]);
    EXPECT_TRUE(f->picImage->imgVisible());
    EXPECT_FALSE(f->picImage->imgPicture().isNull());

    show()->tmrSlideShow_Timer();
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(state().CurrentFile, paths[1]);
    // A step writes the new path into the file-name label, but the label stays hidden.
    EXPECT_EQ(f->lblFileName->text(), paths[1]);
    EXPECT_FALSE(f->lblFileName->isVisible());

    click("mnuSlideShowFullScreen");
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
    EXPECT_EQ(caption("mnuSlideShowFullScreen"), QStringLiteral("&Start Full Screen Slide Show"));
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(timer()->isActive());
}

// Both toggles drive the one timer.
TEST_F(SlideShowTest, BothShowsShareOneTimer)
{
    fillDisplay(3);
    click("mnuSlideShowRunSlideShow");
    click("mnuSlideShowFullScreen");
    EXPECT_TRUE(timer()->isActive());
    click("mnuSlideShowFullScreen");
    // Stopping the full-screen show stops the timer; the plain toggle keeps its state ...
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_EQ(caption("mnuSlideShowRunSlideShow"), QStringLiteral("S&top Slide Show"));
    // ... and its next use stops it.
    click("mnuSlideShowRunSlideShow");
    EXPECT_FALSE(checked("mnuSlideShowRunSlideShow"));
    EXPECT_FALSE(timer()->isActive());
}

// With the full-screen show marked, starting and stopping the plain show only starts and stops the
// timer. The window, its mark and its last frame all stay.
TEST_F(SlideShowTest, StoppingThePlainShowLeavesAMarkedFullScreenWindowWithItsLastFrame)
{
    fillDisplay(2);
    click("mnuSlideShowFullScreen");
    click("mnuSlideShowRunSlideShow"); // starts: the full-screen window stays up
    frmSlideShowFullScreen* f = desktop->fullScreen().get();
    EXPECT_TRUE(f->isVisible());
    click("mnuSlideShowRunSlideShow"); // stops: no timer, the window and its frame stay
    EXPECT_FALSE(timer()->isActive());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(checked("mnuSlideShowFullScreen"));
    EXPECT_FALSE(f->picImage->imgPicture().isNull());
}

// The window is visible but the full-screen flag is off. Starting the plain show hides it, so
// whether the window is hidden depends on the flag, not on the window being visible.
TEST_F(SlideShowTest, StartingThePlainShowHidesAFullScreenWindowThatIsNotMarked)
{
    fillDisplay(2);
    click("mnuSlideShowFullScreen");
    frmSlideShowFullScreen* f = desktop->fullScreen().get();
    f->show(); // left up by some other way
    state().setFullScreenShowOn(false);
    click("mnuSlideShowRunSlideShow");
    EXPECT_FALSE(f->isVisible());
}
