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
//   vv-bench stats FILE...  the statistics scan and its two reports (vv-bench-stats)
//   vv-bench page N FILE... one thumbnail-viewer page of N cells (vv-bench-page)
//   vv-bench convert bmp|jpg [--into DIR] FILE...  batch conversion without its windows (vv-bench-convert)
//   vv-bench zoom first|steps|open ...  the zoom viewer's first view, and memory (vv-bench-zoom)

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Modes that need the widget side of the program: each is an executable of its own beside this one.
bool isWindowMode(const char* mode)
{
    for (const char* m : {"step", "search", "stats", "page", "convert", "zoom"})
        if (std::strcmp(mode, m) == 0)
            return true;
    return false;
}

// This executable's folder, from the kernel (argv[0] may be a bare name found on the PATH).
QByteArray ownFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(buffer, int(n)))).absolutePath().toLocal8Bit();
}

} // namespace

int vvBenchEngineMain(int argc, char** argv); // engine.cpp

int main(int argc, char** argv)
{
    if (argc > 1 && isWindowMode(argv[1])) {
        const QByteArray tool = QByteArray("vv-bench-") + argv[1];
        const QByteArray self = ownFolder() + "/" + tool;
        argv[1] = argv[0];
        execv(self.constData(), argv + 1);
        std::perror(tool.constData());
        return 2;
    }
    return vvBenchEngineMain(argc, argv);
}
