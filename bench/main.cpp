// vv-bench: runs one engine path over a list of files on a pool of threads and prints one line
// per file, in input order, then a total line. scripts/bench/run-peers.sh times it as a whole
// process against other command-line tools on the same files.
//
//   vv-bench MODE [ARGS] [--threads N] [--recursive] [--list FILE] [--checksum] [--gui-first] FILE_OR_DIR...
//     info        stored width, height and bits per pixel (header only)
//     decode      full decode
//     fit W H     the picture as a W x H view pane shows it
//     thumb N     N x N thumbnail cells
//   --checksum    adds a hash of each resulting picture's pixels to its line
//   --gui-first   makes the GUI application before the first file (see engine.cpp), so that the
//                 checksums of both start-ups can be compared
//   vv-bench step ...     the main window stepping through pictures (vv-bench-step)
//   vv-bench search DIR   the folder search filling the selection list (vv-bench-search)
//   vv-bench stats FILE...  the statistics scan and its two reports, without the toolkit (statscore.cpp)
//   vv-bench stats-window FILE...  the same scan as the statistics window runs it, with its grid
//                 rows and column widths (vv-bench-stats)
//   vv-bench page N FILE... one thumbnail-viewer page of N cells (vv-bench-page)
//   vv-bench convert bmp|jpg [--into DIR] FILE...  batch conversion without its windows (vv-bench-convert)
//   vv-bench zoom first|steps|open ...  the zoom viewer's first view, and memory (vv-bench-zoom)

#include "measure/ModuleFiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Modes that need the widget side of the program: each is an executable of its own beside this one.
bool isWindowMode(const char* mode)
{
    for (const char* m : {"step", "search", "page", "convert", "zoom"})
        if (std::strcmp(mode, m) == 0)
            return true;
    return false;
}

// Hands the run to the executable `tool` beside this one (argv[0] stays the first argument).
int handOver(const std::string& tool, int argc, char** argv, int skip)
{
    const std::string self = vv::executableFolder() + "/" + tool;
    argv[skip] = argv[0];
    (void)argc;
    execv(self.c_str(), argv + skip);
    std::perror(tool.c_str());
    return 2;
}

} // namespace

int vvBenchInfoMain(int argc, char** argv);  // info.cpp
int vvBenchStatsMain(int argc, char** argv); // statscore.cpp

// This executable links no toolkit: measuring (info) and the statistics scan (stats) run here on
// the measuring and statistics cores alone, so their start costs what the C++ library's does;
// every other mode is an executable of its own.
int main(int argc, char** argv)
{
    if (argc > 1 && isWindowMode(argv[1]))
        return handOver(std::string("vv-bench-") + argv[1], argc, argv, 1);
    if (argc > 1 && std::strcmp(argv[1], "stats-window") == 0)
        return handOver("vv-bench-stats", argc, argv, 1);
    if (argc > 1 && std::strcmp(argv[1], "stats") == 0)
        return vvBenchStatsMain(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "info") == 0) {
        const int status = vvBenchInfoMain(argc, argv);
        if (status >= 0)
            return status;
    }
    // The engine's modes (decode, fit, thumb), and the usage text for anything else.
    return handOver("vv-bench-engine", argc, argv, 0);
}
