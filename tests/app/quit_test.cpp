// The program ending while each kind of worker runs: the view's decode-ahead, a thumbnail page
// fill, a batch conversion started through its command, and a statistics scan. The ending comes
// from the program's own event loop while the work is under way (as the tray's Exit or a
// session end brings it); afterwards no worker may still decode or wait for the decoding budget,
// no reader thread may be left, and the process ends cleanly. The ending is for good, so each
// runs in a child process of its own. Also: the program's owner going while the view decodes
// ahead, with no event loop ended before (the owner stops the workers itself).
#include "ProgramFixture.h"

#include "DecodeBudget.h"
#include "frmConvert.h"
#include "frmThumbNail.h"
#include "frmstats.h"
#include "platform/ModalRunner.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace vv;

namespace {

QByteArray threadName(const QString& path)
{
    QFile f(path + QStringLiteral("/comm"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// Threads of the program's own making (plain threads keep the process's name; the toolkit's
// pools name theirs, which idle on for a while after their work).
int ownThreadCount()
{
    const QByteArray process = threadName(QStringLiteral("/proc/self"));
    int n = 0;
    for (const QString& t : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += threadName(QStringLiteral("/proc/self/task/") + t) == process;
    return n;
}

bool budgetIdle(const DecodeBudget& budget)
{
    return budget.threadsInUse() == 0 && budget.bytesInUse() == 0 && budget.waiting() == 0;
}

bool budgetBusy(const DecodeBudget& budget)
{
    return budget.threadsInUse() > 0 || budget.waiting() > 0;
}

struct QuitTest : vvtest::ProgramTest {
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ProgramTest::SetUp();
    }
    DecodeBudget& budget() const { return programDecodeBudget(); }

    // A scan of 400 entries started from the menu, ended by `end` (the exit procedure by default)
    // while it runs in the statistics window's modal loop.
    [[noreturn]] void endDuringAScan(std::function<void()> end = {})
    {
        const QStringList few = pictures(4);
        QStringList many;
        for (int i = 0; i < 100; ++i)
            many << few;
        listEntries(many);
        statistics->statsWindow()->setYieldSliceMs(0);
        platform::ModalRunner<frmstats>::runner = [](frmstats& s) { s.cmdScan_Click(); };
        endWhileRunning([this] { main()->menus.action(QStringLiteral("mnuPictureImageSummary"))->trigger(); },
                        [this] {
                            const frmstats* s = statistics->statsWindow().ifLoaded();
                            return s && s->ScanInProgress;
                        },
                        std::move(end));
    }

    // In the child: `start` runs from the event loop; `running` is polled from then on, and the
    // first time it holds, the program ends. The child's exit code says what was left: 0 clean,
    // 2 the work was never seen running, 3 a worker still decodes or waits for the budget, 4
    // threads of their own (the scan's readers) are left over.
    // `end` ends the program (by default its exit procedure, as File > Exit).
    [[noreturn]] void endWhileRunning(const std::function<void()>& start, const std::function<bool()>& running,
                                      std::function<void()> end = {})
    {
        if (!end)
            end = [this] { app->catalogue().ExitProgram(); };
        main()->show();
        settle();
        int threadsBefore = 0;
        bool seenRunning = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!seenRunning && running()) {
                seenRunning = true;
                end();
            }
        });
        QTimer::singleShot(0, [&] {
            threadsBefore = ownThreadCount();
            watch.start(0);
            start();
        });
        QTimer::singleShot(60000, [] { QCoreApplication::exit(5); });
        QCoreApplication::exec();
        watch.stop();
        int code = 0;
        if (!seenRunning)
            code = 2;
        else if (!budgetIdle(budget()))
            code = 3;
        else {
            // Threads that end on their own get a moment to do so.
            QElapsedTimer t;
            t.start();
            while (ownThreadCount() > threadsBefore && t.elapsed() < 5000)
                QThread::msleep(10);
            if (ownThreadCount() > threadsBefore)
                code = 4;
        }
        std::fprintf(stderr, "seen running %d, budget idle %d, threads %d of %d before\n", int(seenRunning),
                     int(budgetIdle(budget())), ownThreadCount(), threadsBefore);
        app.reset(); // the owner goes as at the end of main()
        std::exit(code); // the process's own teardown, as after main()
    }
};

} // namespace

TEST_F(QuitTest, DuringTheViewsDecodeAhead)
{
    EXPECT_EXIT(
        {
            listEntries(pictures(4, 3000, 2000));
            endWhileRunning([this] { main()->LstRight->setListIndex(0); }, // entry 1 shown, 2 and 4 prepared ahead
                            [this] { return budgetBusy(budget()); });
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitTest, DuringAThumbnailPageFill)
{
    EXPECT_EXIT(
        {
            listEntries(pictures(8, 2000, 1500));
            endWhileRunning([this] { main()->menus.action(QStringLiteral("mnuPictureThumbNailViewer"))->trigger(); },
                            [this] { return browsingViewers->thumbNail.isLoaded() && browsingViewers->thumbNail.get()->IsFilling(); });
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitTest, DuringABatchConversionStartedByItsCommand)
{
    EXPECT_EXIT(
        {
            listEntries(pictures(8, 2000, 1500));
            platform::ModalRunner<frmConvertFileType>::runner = [](frmConvertFileType& d) {
                d.optFileType[0]->setChecked(true);
                d.cmdConvert->click();
            };
            endWhileRunning([this] { viewers->mnuFileBatchConvertImages_Click(); }, [this] { return budgetBusy(budget()); });
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitTest, DuringAStatisticsScan)
{
    EXPECT_EXIT(
        {
            endDuringAScan();
        },
        ::testing::ExitedWithCode(0), "");
}

// A session end (SIGTERM) while the statistics window's scan runs in its modal loop.
TEST_F(QuitTest, BySignalDuringAStatisticsScan)
{
    EXPECT_EXIT(
        {
            endDuringAScan([] { std::raise(SIGTERM); });
        },
        ::testing::ExitedWithCode(0), "");
}

// The owner goes while the view decodes ahead and no event loop has ended (as in a process that
// leaves main() another way): its workers stop before the windows and engines go, and none is
// left decoding or holding the budget.
TEST_F(QuitTest, OwnerGoneWhileTheViewDecodesAheadWithoutTheLoopEnding)
{
    EXPECT_EXIT(
        {
            listEntries(pictures(4, 3000, 2000));
            main()->show();
            settle();
            main()->LstRight->setListIndex(0); // entry 1 shown, 2 and 4 prepared ahead
            QElapsedTimer t;
            t.start();
            while (!budgetBusy(budget()) && t.elapsed() < 20000)
                QCoreApplication::processEvents();
            const bool seenRunning = budgetBusy(budget());
            app.reset();
            const bool idle = budgetIdle(budget());
            std::fprintf(stderr, "seen running %d, budget idle %d\n", int(seenRunning), int(idle));
            std::exit(!seenRunning ? 2 : !idle ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
