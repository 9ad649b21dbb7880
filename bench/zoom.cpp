// vv-bench-zoom: the zoom viewer opened on the picture the main window shows, in the real
// program's windows (offscreen, or on the X display when QT_QPA_PLATFORM=xcb).
//
//   vv-bench zoom first [--runs N] [--pane W H] FILE...
//       for each file: the main view's own fitted decode of it ("fit", no cache), then the time
//       from the open command (Ctrl+I's menu item) to the end of the viewer's first paint, on
//       the first opening after the file was shown and on an opening right after closing again;
//       medians of N runs (default 5), each run starting from the file freshly shown; beside the
//       first opening's time, the UI thread's own run time until its first paint (on a busy
//       machine the wall time also holds the waits for a core)
//   vv-bench zoom steps [--step-ms N] [--pane W H] FILE...
//       steps through the files once, one step every N ms (default 500), and prints the
//       process's peak memory (VmHWM) at the last step
//   vv-bench zoom open [--pane W H] FILE
//       shows the file, opens the viewer on it, waits until the whole picture is there, then
//       prints the peak memory
// scripts/bench/zoom-first-view.sh makes the pictures and runs all three for two builds side by side.
#include "PeakMemory.h"
#include "PumpEvents.h"
#include "TimedFit.h"
#include "AppState.h"
#include "BrowsingViewers.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "Decode.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "Prefetch.h"
#include "frmZoomView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

using vv::bench::pumpFor;

// Sees the viewer's picture painted: the paint runs inside the filter, so the time taken after
// it is that of the finished paint.
class FirstPaint : public QObject {
public:
    std::function<void()> painted;
    vv::BrowsingViewers* viewers = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !painted || !viewers->zoomView.isLoaded()
            || o != viewers->zoomView.get()->ZoomImage)
            return false;
        o->event(e); // QObject::event is public: the widget paints here
        const std::function<void()> done = std::exchange(painted, {});
        done();
        return true;
    }
};

// The time this thread has run: on a busy machine, the work the program itself does for the
// first paint, without the waits for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Opening {
    double firstPaintMs = 0;
    double firstPaintCpuMs = 0; // the UI thread's own time until then
    double wholeMs = 0; // until the whole picture is held (the same as the first paint when it came at once)
};

// Opens the viewer through the menu item, notes the first paint and the whole picture, closes it.
Opening openViewer(vv::Dekora2* w, FirstPaint& filter)
{
    Opening o;
    QElapsedTimer t;
    double cpu0 = 0;
    bool paintedOnce = false;
    filter.painted = [&] {
        o.firstPaintMs = double(t.nsecsElapsed()) / 1e6;
        o.firstPaintCpuMs = threadCpuMs() - cpu0;
        paintedOnce = true;
        // Closed from the event loop once the whole picture is there.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&o, &t, poll, &filter] {
            vv::ImageEngine* g = filter.viewers->zoomView.get()->ZoomImage;
#ifndef VV_BENCH_BASE // built against a tree whose viewer always takes the whole at once
            if (g->isPartial())
                return;
#endif
            (void) g;
            o.wholeMs = double(t.nsecsElapsed()) / 1e6;
            poll->stop();
            poll->deleteLater();
            filter.viewers->zoomView.get()->unload();
        });
        poll->start(1);
    };
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&filter] {
        if (vv::frmZoomView* v = filter.viewers->zoomView.ifLoaded())
            v->unload();
    });
    watchdog.start(20000);
    cpu0 = threadCpuMs();
    t.start();
    w->menus.action(QStringLiteral("mnuPictureViewer"))->trigger();
    if (!paintedOnce)
        std::fputs("zoom: the viewer was never painted\n", stderr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return o;
}

void showOnly(vv::Dekora2* w, const QStringList& files, int row)
{
    w->LstRight->list()->setEntries(files); // the count label follows the list
    w->LstRight->setCurrentRow(row);
    w->Picture1->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen, the screen is a 1920 x 1080 one (the platform's own is 800 x 600): the viewer
    // opens maximised, and its first view is as large as on a desktop.
    QTemporaryDir screenDir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = screenDir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly)
            && f.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   > 0) {
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        std::fprintf(stderr, "screen %dx%d\n", s->geometry().width(), s->geometry().height());
    vv::initialiseCodecs(argv[0]);

    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0);
    int runs = 5, stepMs = 500, paneW = 1200, paneH = 900;
    QStringList files;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (a == QLatin1String("--step-ms") && i + 1 < args.size())
            stepMs = args[++i].toInt();
        else if (a == QLatin1String("--pane") && i + 2 < args.size()) {
            paneW = args[++i].toInt();
            paneH = args[++i].toInt();
        } else
            files << QFileInfo(a).absoluteFilePath();
    }
    if ((mode != QLatin1String("first") && mode != QLatin1String("steps") && mode != QLatin1String("open")) || files.isEmpty()) {
        std::fputs("usage: vv-bench zoom first [--runs N] [--pane W H] FILE...\n"
                   "       vv-bench zoom steps [--step-ms N] [--pane W H] FILE...\n"
                   "       vv-bench zoom open [--pane W H] FILE\n",
                   stderr);
        return 2;
    }

    vv::AppState state;
    vv::CommandTable commands;
    vv::Catalogue catalogue(state, commands);
    vv::BrowsingViewers viewers(state, commands, catalogue.mainWindow(), catalogue.engineWindow(),
                                catalogue.display());
    vv::Dekora2* w = &catalogue.mainWindow();
    w->show();
    w->Picture1->resize(paneW, paneH);
    pumpFor(100);

    if (mode == QLatin1String("steps")) {
        showOnly(w, files, 0);
        pumpFor(stepMs);
        for (int i = 1; i < files.size(); ++i) {
            QElapsedTimer pace;
            pace.start();
            catalogue.display().NextPicture();
            w->Picture1->repaint();
            pumpFor(int(std::max<qint64>(0, stepMs - pace.elapsed())));
        }
        std::printf("steps\t%d files every %d ms: peak memory (VmHWM) at the last step %ld MB\n", int(files.size()), stepMs,
                    vv::bench::peakMegabytes());
        std::fflush(stdout);
        std::_Exit(0);
    }

    FirstPaint filter;
    filter.viewers = &viewers;
    app.installEventFilter(&filter);

    if (mode == QLatin1String("open")) {
        showOnly(w, files.mid(0, 1), 0);
        pumpFor(300);
        const long before = vv::bench::peakMegabytes();
        const Opening o = openViewer(w, filter);
        std::printf("open\t%s: first paint %.1f ms, whole %.1f ms; peak memory (VmHWM) %ld MB before opening, %ld MB "
                    "with the viewer open\n",
                    qPrintable(QFileInfo(files[0]).fileName()), o.firstPaintMs, o.wholeMs, before, vv::bench::peakMegabytes());
        std::fflush(stdout);
        std::_Exit(0);
    }

    // A small picture to step from.
    QTemporaryDir scratch;
    const QString before = scratch.filePath(QStringLiteral("before.png"));
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::gray);
    small.save(before);

    std::printf("file\tsize\tfit ms\tfirst paint ms (open)\tUI thread cpu ms (open)\twhole ms (open)\tfirst paint ms (again)\n");
    for (const QString& f : files) {
        const vv::ImageInfo info = vv::measureFile(f);
        std::vector<double> fit, first, firstCpu, whole, again;
        for (int r = 0; r < runs; ++r) {
            fit.push_back(vv::bench::timedFit(f, paneW, paneH));
            // Shown as a step through a list shows it: prepared ahead at pane size while the
            // entry before it is shown, then taken.
            catalogue.display().clearViewCache();
            vv::clearDecodeCache();
            showOnly(w, {before, f}, 0);
            pumpFor(600);
            catalogue.display().NextPicture();
            w->Picture1->repaint();
            pumpFor(300);
            const Opening o = openViewer(w, filter);
            first.push_back(o.firstPaintMs);
            firstCpu.push_back(o.firstPaintCpuMs);
            whole.push_back(o.wholeMs);
            pumpFor(100);
            again.push_back(openViewer(w, filter).firstPaintMs);
            pumpFor(100);
        }
        std::printf("%s\t%dx%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\n", qPrintable(QFileInfo(f).fileName()), info.width,
                    info.height, median(fit), median(first), median(firstCpu), median(whole), median(again));
        std::fflush(stdout);
    }
    std::fflush(stdout);
    std::_Exit(0); // skip teardown: nothing to save
}
