// vv-bench-page: one page of the thumbnail viewer made as the viewer makes it (the same page
// object, its worker threads and its thumbnails), without a window: the time from the start of
// the fill to its last cell, what each cell became, and the process's peak memory.
//
//   vv-bench page N [--threads T] FILE...
#include "PeakMemory.h"
#include "Decode.h"
#include "ThumbnailPage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    vv::initialiseCodecs(argv[0]);

    int cells = 0, threads = 0;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (cells == 0)
            cells = std::atoi(argv[i]);
        else
            files << QString::fromLocal8Bit(argv[i]);
    }
    if (cells <= 0 || files.isEmpty()) {
        std::fputs("usage: vv-bench page N [--threads T] FILE...\n", stderr);
        return 2;
    }

    vv::ThumbnailPage page(threads);
    page.setEntries(files);
    QElapsedTimer t;
    t.start();
    page.fill(0, cells);
    if (!page.waitUntilFilled(600'000)) {
        std::fputs("page: not filled within 10 minutes\n", stderr);
        return 1;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;

    int ready = 0, broken = 0, missing = 0;
    for (int i = 1; i <= page.cellCount(); ++i) {
        const vv::ThumbnailPage::Cell& c = page.cell(i);
        const char* state = "waiting";
        switch (c.state) {
        case vv::ThumbnailPage::CellState::Ready: state = "ready"; ++ready; break;
        case vv::ThumbnailPage::CellState::Broken: state = "broken"; ++broken; break;
        case vv::ThumbnailPage::CellState::Missing: state = "missing"; ++missing; break;
        case vv::ThumbnailPage::CellState::Waiting: break;
        }
        std::printf("%s\t%s %dx%d\n", qPrintable(c.path), state, c.picture.width(), c.picture.height());
    }
    std::printf("page: %d cells (%d ready, %d broken, %d missing) in %.1f ms\n", page.cellCount(), ready, broken,
                missing, ms);
    std::printf("page: peak memory (VmHWM) %ld MB\n", vv::bench::peakMegabytes());
    return 0;
}
