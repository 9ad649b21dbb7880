// vv-bench-step: the time from "next picture" to the fitted picture painted in the main window,
// over a list of files, stepping at a slow and a fast pace, next to the time of a plain fitted
// decode of the same files for the same pane ("fit"), all in one run.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "PumpEvents.h"
#include "TimedFit.h"
#include "Decode.h"
#include "EngineWindow.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "Prefetch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures summarise(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

using vv::bench::pumpFor;

// Steps through the whole list once, starting a step every `intervalMs` (at once when the
// previous step took longer); returns each step's time from the call to the finished paint.
std::vector<double> stepThrough(vv::Catalogue& catalogue, int count, int intervalMs)
{
    vv::Dekora2* w = &catalogue.mainWindow();
    catalogue.display().clearViewCache();
    vv::clearDecodeCache();
    w->LstRight->setCurrentRow(0);
    w->Picture1->repaint();
    pumpFor(std::max(intervalMs, 50));
    std::vector<double> times;
    QElapsedTimer pace;
    for (int i = 1; i < count; ++i) {
        pace.start();
        QElapsedTimer t;
        t.start();
        catalogue.display().NextPicture();
        w->Picture1->repaint();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        const qint64 left = intervalMs - pace.elapsed();
        pumpFor(int(std::max<qint64>(0, left)));
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vv::initialiseCodecs(argv[0]);

    int paneW = 1200, paneH = 900, slowMs = 500, fastMs = 33;
    QStringList files;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--pane") && i + 2 < args.size()) {
            paneW = args[++i].toInt();
            paneH = args[++i].toInt();
        } else if (a == QLatin1String("--slow-ms") && i + 1 < args.size()) {
            slowMs = args[++i].toInt();
        } else if (a == QLatin1String("--fast-ms") && i + 1 < args.size()) {
            fastMs = args[++i].toInt();
        } else if (QFileInfo(a).isDir()) {
            for (const QFileInfo& fi : QDir(a).entryInfoList(QDir::Files, QDir::Name))
                files << fi.absoluteFilePath();
        } else {
            files << QFileInfo(a).absoluteFilePath();
        }
    }
    if (files.size() < 2) {
        std::fprintf(stderr, "usage: vv-bench step [--pane W H] [--slow-ms N] [--fast-ms N] FILE_OR_DIR...\n");
        return 2;
    }

    vv::AppState state;
    vv::CommandTable commands;
    vv::Catalogue catalogue(state, commands);
    vv::Dekora2* w = &catalogue.mainWindow();
    w->show();
    w->Picture1->resize(paneW, paneH);
    state.displayList.append(files);

    // "fit": one fitted decode per file for this pane, as the view prepares it, no cache.
    std::vector<double> fit;
    for (const QString& f : files)
        fit.push_back(vv::bench::timedFit(f, paneW, paneH));
    const Figures fitF = summarise(fit);
    const Figures slow = summarise(stepThrough(catalogue, int(files.size()), slowMs));
    const Figures fast = summarise(stepThrough(catalogue, int(files.size()), fastMs));

    std::printf("fit\t%d files, pane %dx%d: median %.1f ms, worst %.1f ms\n", int(files.size()), paneW, paneH, fitF.median, fitF.worst);
    std::printf("step every %d ms\tmedian %.1f ms, worst %.1f ms, median/fit %.3f (target <= 0.25)\n", slowMs, slow.median, slow.worst,
                slow.median / fitF.median);
    std::printf("step every %d ms\tmedian %.1f ms, worst %.1f ms, median/fit %.3f (target <= 1.2)\n", fastMs, fast.median, fast.worst,
                fast.median / fitF.median);
    std::fflush(stdout);
    std::_Exit(0); // skip teardown: nothing to save, and worker threads may still be preparing
}
