// vv-bench-search: the folder search with sub-folders as the program runs it, without a window:
// the walk with its time-sliced yields, each yield's batch added to a selection list box, and
// the final sort and fill of that list. Prints the counts and the times of the two stages.
//
//   vv-bench search FOLDER [--types all|default]
//     all      every file type enabled (the default)
//     default  the types enabled on a first run
#include "AppState.h"
#include "FolderSearch.h"
#include "ListBox.h"
#include "PreferenceValues.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: vv-bench search FOLDER [--types all|default]\n", stderr);
        return 2;
    }
    QElapsedTimer wall;
    wall.start();
    bool allTypes = true;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--types") == 0)
            allTypes = std::strcmp(argv[i + 1], "default") != 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv); // never destroyed: see vv-bench
    (void)app;

    vv::AppState state;
    vv::PreferenceValues& prefs = state.preferences;
    if (allTypes) {
        for (int i = 1; i <= vv::kFileTypeCount; ++i)
            prefs.chkFileType[i] = 1;
    }
    const QString pattern = vv::BuildFilePattern(state);
    if (pattern.isEmpty()) {
        std::fputs("vv-bench search: no file types enabled\n", stderr);
        return 2;
    }

    vv::PictureListModel list(vv::PictureListModel::Order::Sorted);
    vv::ListBox box; // the list box that shows it, as in the main window
    box.setList(&list);
    vv::FolderWalk walk{vv::FilePatternMatcher(pattern)};
    walk.setRecursive(true);
    walk.setLimit(vv::kMaxListEntries);
    int yields = 0;
    walk.setYieldHandler([&](vv::FolderWalk& w) {
        ++yields;
        const QStringList batch = w.takeBatch();
        if (!batch.isEmpty())
            list.append(batch);
        QApplication::processEvents();
        return true;
    });

    QElapsedTimer t;
    t.start();
    const vv::FolderWalk::Status status = walk.run(QString::fromLocal8Bit(argv[1]));
    const double walkMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    vv::fillSelectionList(list, walk.takeBatch());
    const double fillMs = double(t.nsecsElapsed()) / 1e6;

    if (status == vv::FolderWalk::Status::NotAFolder) {
        std::fprintf(stderr, "vv-bench search: %s is not a folder\n", argv[1]);
        return 1;
    }
    const char* how = status == vv::FolderWalk::Status::LimitReached ? " (list full)" : "";
    std::printf("search %d folders entered, %d skipped, %d yields\n", walk.foldersEntered(), walk.foldersSkipped(),
                yields);
    std::printf("walk %.1f ms, sort and fill %.1f ms\n", walkMs, fillMs);
    std::printf("total\t%d files, 0 failed, %lld ms%s\n", int(list.count()), (long long)wall.elapsed(), how);
    std::fflush(stdout);
    std::_Exit(0); // skip the toolkit's teardown, as vv-bench does
}
