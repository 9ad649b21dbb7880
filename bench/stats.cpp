// vv-bench-stats: the statistics scan as the statistics window runs it, without the window: every
// file measured from its header, counted by type, size class and colour class, its grid row added
// and its texts measured for the column widths, both reports written into the program folder.
// Prints the counts and the times. (vv-bench stats runs the same scan without the toolkit, and
// without the grid: statscore.cpp.)
//
//   vv-bench stats-window FILE...   or   vv-bench stats-window FOLDER   (its files, sorted by name)
#include "AppState.h"
#include "StatisticsFonts.h"
#include "Decode.h"
#include "ListFile.h"
#include "PreferenceValues.h"
#include "StatisticsJob.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace {

// The files as given; a single folder stands for its files, sorted by name. (Only then is an
// argument looked at: the list itself must not cost a file-system call per entry.)
QStringList collect(int argc, char** argv)
{
    QStringList files;
    files.reserve(argc - 1);
    for (int i = 1; i < argc; ++i)
        files << QFile::decodeName(argv[i]);
    if (files.size() == 1 && QFileInfo(files[0]).isDir()) {
        QDirIterator it(files.takeFirst(), QDir::Files | QDir::NoDotAndDotDot);
        while (it.hasNext())
            files << it.next();
        std::sort(files.begin(), files.end());
    }
    return files;
}

void printRow(const char* title, const QStringList& captions, const int* counts, int n)
{
    std::printf("%s", title);
    for (int i = 0; i < n; ++i)
        std::printf("%s %s=%d", i ? "," : "", qPrintable(captions[i]), counts[i]);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: vv-bench stats-window FILE... | vv-bench stats-window FOLDER\n", stderr);
        return 2;
    }
    QElapsedTimer wall;
    wall.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    new QGuiApplication(qtArgc, argv); // never destroyed: see vv-bench
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    vv::initialiseCodecs(argv[0]);
    vv::AppState state;
    state.AppPath = vv::platform::programFolder();

    const QStringList files = collect(argc, argv);
    if (files.size() > vv::kMaxListEntries)
        std::fprintf(stderr, "vv-bench stats-window: %lld files; a display list holds %d\n", (long long)files.size(),
                     vv::kMaxListEntries);

    vv::stats::ReportGrid grid;
    grid.load(vv::stats::textWidthIn(vv::designFont("Arial", 9.75)));
    vv::stats::StatisticsJob::Setup setup;
    setup.entries = files;
    setup.options = vv::stats::ScanOptions::fromPreferences(state.preferences);
    setup.reportFolder = state.AppPath;
    setup.grid = [&grid] { return &grid; };
    setup.textWidth = vv::stats::textWidthIn(vv::stats::statisticsWindowFont());
    vv::stats::StatisticsJob job(std::move(setup));

    // The window's loop: one entry at a time, yielding to the event loop every 16 ms.
    QElapsedTimer t;
    t.start();
    QElapsedTimer slice;
    slice.start();
    int unmeasured = 0;
    job.start();
    while (!job.atEnd()) {
        if (job.step().depthText.isEmpty())
            ++unmeasured;
        if (slice.elapsed() >= 16) {
            QCoreApplication::processEvents();
            slice.restart();
        }
    }
    const double scanMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    job.finish();
    const double finishMs = double(t.nsecsElapsed()) / 1e6;

    const vv::stats::ScanCounts& c = job.scan().counts();
    QStringList typeNames;
    for (int k = 1; k <= vv::kFileTypeCount; ++k)
        typeNames << vv::PreferenceValues::fileTypeName(k);
    printRow("types:", typeNames, c.types.data() + 1, vv::kFileTypeCount);
    printRow("sizes:", {"0 Length", "<=100", "<=200", "<=300", "<=400", ">400"}, c.sizes.data(), vv::stats::kSizeClasses);
    printRow("colours:", {"2", "16", "256", "64K", "16.7M", "Unknown"}, c.colours.data(), vv::stats::kColourClasses);
    std::printf("totals: types %d, sizes %d, colours %d, %lld bytes\n", c.typeTotal(), c.sizeTotal(), c.colourTotal(),
                (long long)c.totalSize);
    for (const QString& path : {job.writer().textPath(), job.writer().htmlPath()})
        std::printf("report %s: %lld bytes\n", qPrintable(path), (long long)QFileInfo(path).size());
    for (const auto& f : job.writer().failures())
        std::printf("report %s not written: %s\n", qPrintable(f.path), qPrintable(f.reason));
    std::printf("grid %d rows; column widths (twips)", grid.rows());
    for (int col = 0; col < vv::stats::kGridColumns; ++col)
        std::printf(" %d", grid.colWidth(col));
    std::printf("\nscan %.1f ms, reports finished %.1f ms\n", scanMs, finishMs);
    std::printf("total\t%lld files, %d failed, %lld ms\n", (long long)files.size(), unmeasured,
                (long long)wall.elapsed());
    std::fflush(stdout);
    std::_Exit(job.writer().failures().isEmpty() ? 0 : 1);
}
