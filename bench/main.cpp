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
//   --gui-first   makes the GUI application before the first file (see below), so that the
//                 checksums of both start-ups can be compared
//   vv-bench step ...     the main window stepping through pictures (vv-bench-step)
//   vv-bench search DIR   the folder search filling the selection list (vv-bench-search)
//   vv-bench stats FILE...  the statistics scan and its two reports (vv-bench-stats)
//   vv-bench page N FILE... one thumbnail-viewer page of N cells (vv-bench-page)
//   vv-bench convert bmp|jpg [--into DIR] FILE...  batch conversion without its windows (vv-bench-convert)
//
// The engine modes start without the window system: no application object, no platform plugin.
// Only metafile text needs the toolkit's fonts; the first picture that draws text has the main
// thread create a GUI application (on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise), so a run without such text never pays for one.

#include "Decode.h"
#include "PixelOps.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

enum class Mode { Info, Decode, Fit, Thumb };

struct Options {
    Mode mode = Mode::Info;
    int boxW = 0, boxH = 0;  // fit
    int cell = 0;            // thumb
    int threads = 0;
    bool recursive = false;
    bool checksum = false;
    bool guiFirst = false;
    QStringList inputs;
    QStringList lists;
};

struct Result {
    bool ok = false;
    QByteArray text;
};

void usage()
{
    std::fputs("usage: vv-bench MODE [ARGS] [--threads N] [--recursive] [--list FILE] [--checksum] [--gui-first]\n"
               "                FILE_OR_DIR...\n"
               "modes: info | decode | fit W H | thumb N | step [--pane W H] [--slow-ms N] [--fast-ms N]\n"
               "       | search FOLDER [--types all|default] | stats FILE... | page N FILE...\n"
               "       | convert bmp|jpg [--into DIR] FILE...\n",
               stderr);
}

std::optional<int> positive(const char* s)
{
    bool ok = false;
    const int v = QByteArray(s).toInt(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

std::optional<Options> parse(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    Options o;
    const QByteArray mode = argv[1];
    int i = 2;
    if (mode == "info") {
        o.mode = Mode::Info;
    } else if (mode == "decode") {
        o.mode = Mode::Decode;
    } else if (mode == "fit") {
        if (argc < 4)
            return std::nullopt;
        const auto w = positive(argv[2]), h = positive(argv[3]);
        if (!w || !h)
            return std::nullopt;
        o.mode = Mode::Fit;
        o.boxW = *w;
        o.boxH = *h;
        i = 4;
    } else if (mode == "thumb") {
        if (argc < 3)
            return std::nullopt;
        const auto n = positive(argv[2]);
        if (!n)
            return std::nullopt;
        o.mode = Mode::Thumb;
        o.cell = *n;
        i = 3;
    } else {
        return std::nullopt;
    }
    bool optionsDone = false;
    for (; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (!optionsDone && a == "--") {
            optionsDone = true;
        } else if (!optionsDone && a == "--threads") {
            if (i + 1 >= argc)
                return std::nullopt;
            const auto n = positive(argv[++i]);
            if (!n)
                return std::nullopt;
            o.threads = *n;
        } else if (!optionsDone && a == "--list") {
            if (i + 1 >= argc)
                return std::nullopt;
            o.lists << QFile::decodeName(argv[++i]);
        } else if (!optionsDone && a == "--recursive") {
            o.recursive = true;
        } else if (!optionsDone && a == "--checksum") {
            o.checksum = true;
        } else if (!optionsDone && a == "--gui-first") {
            o.guiFirst = true;
        } else if (!optionsDone && a.startsWith("--")) {
            return std::nullopt;
        } else {
            o.inputs << QFile::decodeName(a);
        }
    }
    return o;
}

// A folder stands for its files, sorted by name so every run sees the same order.
void addFolder(const QString& dir, bool recursive, QStringList& out)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        found << it.next();
    std::sort(found.begin(), found.end());
    out << found;
}

bool collect(const Options& o, QStringList& files)
{
    for (const QString& listPath : o.lists) {
        QFile f(listPath);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vv-bench: cannot read list %s\n", qPrintable(listPath));
            return false;
        }
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                files << QFile::decodeName(line);
        }
    }
    for (const QString& in : o.inputs) {
        if (QFileInfo(in).isDir())
            addFolder(in, o.recursive, files);
        else
            files << in;
    }
    return true;
}

QByteArray sizeText(QSize s)
{
    return QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
}

QByteArray storedText(const vv::ImageInfo& info)
{
    return sizeText(QSize(info.width, info.height)) + ' ' + QByteArray::number(info.bitsPerPixel) + "bpp " + info.format;
}

// FNV-1a over the picture's rows (without their padding) and its format and size.
QByteArray pixelSum(const QImage& image)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const uchar* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const int header[3] = {int(image.format()), image.width(), image.height()};
    add(reinterpret_cast<const uchar*>(header), sizeof header);
    const std::size_t rowBytes = (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        add(image.constScanLine(y), rowBytes);
    return " sum " + QByteArray::number(qulonglong(h), 16).rightJustified(16, '0');
}

Result failed(const QString& error)
{
    return {false, "error: " + (error.isEmpty() ? QByteArray("unknown") : error.toUtf8())};
}

// One file through the chosen path. The fitted paths start from the header, as the program
// does: the fitted size comes from the stored size, and the decoder is asked for just enough
// pixels to cover it.
Result runOne(const Options& o, const QString& path)
{
    QString error;
    if (o.mode == Mode::Decode) {
        const vv::Decoded d = vv::decodeFile(path, {}, &error);
        if (d.image.isNull())
            return failed(error);
        return {true, "decoded " + sizeText(d.image.size()) + " (stored " + storedText(d.info) + ')'
                          + (o.checksum ? pixelSum(d.image) : QByteArray())};
    }
    const vv::ImageInfo info = vv::measureFile(path, &error);
    if (!info.isValid())
        return failed(error);
    if (o.mode == Mode::Info)
        return {true, storedText(info)};

    const QSize fitted = o.mode == Mode::Fit ? vv::fitSize(info.width, info.height, o.boxW, o.boxH)
                                             : vv::fitSize(info.width, info.height, o.cell, o.cell);
    vv::DecodeRequest request;
    request.cover = fitted;
    const vv::Decoded d = vv::decodeFile(path, request, &error);
    if (d.image.isNull())
        return failed(error);
    const QByteArray decoded = " (decoded " + sizeText(d.image.size()) + " of " + storedText(d.info) + ')';
    if (o.mode == Mode::Fit) {
        const QImage shown = vv::scaledTo(d.image, fitted.width(), fitted.height());
        if (shown.isNull())
            return failed(QStringLiteral("scaling failed"));
        return {true, "fitted " + sizeText(shown.size()) + decoded + (o.checksum ? pixelSum(shown) : QByteArray())};
    }
    const QImage cell = vv::makeThumbnail(d.image, o.cell, false);
    if (cell.isNull())
        return failed(QStringLiteral("thumbnail failed"));
    return {true, "thumb " + sizeText(cell.size()) + decoded + (o.checksum ? pixelSum(cell) : QByteArray())};
}

// The workers and the printer. Results arrive in any order from the workers; the printer, on the
// main thread, takes them in input order. While it waits it also makes the GUI application that
// the first metafile text asks for: the toolkit wants that on its main thread, and while no
// worker is inside a file, since making it changes state that painting in other threads reads
// (every painter asks for the application's font).
class Run {
public:
    explicit Run(std::size_t n) : results_(n), ready_(n, false) {}

    // A worker starts a file; it waits while the application is being asked for or made.
    void beginFile()
    {
        std::unique_lock lock(mutex_);
        workerWakes_.wait(lock, [&] { return !guiWanted_; });
        ++busy_;
    }
    void endFile(std::size_t i, Result r)
    {
        {
            std::lock_guard lock(mutex_);
            results_[i] = std::move(r);
            ready_[i] = true;
            --busy_;
        }
        mainWakes_.notify_one();
    }
    // From a worker inside a file: waits, out of the count of busy workers, until the main thread
    // has made the application; true when it could.
    bool needGui()
    {
        std::unique_lock lock(mutex_);
        if (!guiMade_) {
            guiWanted_ = true;
            --busy_;
            mainWakes_.notify_one();
            workerWakes_.wait(lock, [&] { return guiMade_; });
            ++busy_;
        }
        return guiOk_;
    }
    // The main thread: the result of file i, making the application meanwhile when it is wanted.
    Result take(std::size_t i, const std::function<bool()>& makeGui)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            mainWakes_.wait(lock, [&] { return ready_[i] || (guiWanted_ && busy_ == 0); });
            if (guiWanted_ && busy_ == 0) {
                lock.unlock();
                const bool ok = makeGui();
                lock.lock();
                guiOk_ = ok;
                guiMade_ = true;
                guiWanted_ = false;
                workerWakes_.notify_all();
                continue;
            }
            return std::move(results_[i]);
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable mainWakes_;
    std::condition_variable workerWakes_;
    std::vector<Result> results_;
    std::vector<bool> ready_;
    int busy_ = 0;            // workers inside a file, not waiting for the application
    bool guiWanted_ = false;
    bool guiMade_ = false;
    bool guiOk_ = false;
};

} // namespace

// Modes that need the widget side of the program: each is an executable of its own beside this one.
bool isWindowMode(const char* mode)
{
    for (const char* m : {"step", "search", "stats", "page", "convert"})
        if (std::strcmp(mode, m) == 0)
            return true;
    return false;
}

int main(int argc, char** argv)
{
    if (argc > 1 && isWindowMode(argv[1])) {
        // These modes need the widget side of the program: their own executables, beside this one.
        const QByteArray tool = QByteArray("vv-bench-") + argv[1];
        const QByteArray self = QFileInfo(QFile::decodeName(argv[0])).absolutePath().toLocal8Bit() + "/" + tool;
        argv[1] = argv[0];
        execv(self.constData(), argv + 1);
        std::perror(tool.constData());
        return 2;
    }
    QElapsedTimer wall;
    wall.start();

    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        usage();
        return 2;
    }
    const Options& o = *parsed;

    // Set before any thread runs: the environment is not safe to change while others read it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit takes the first thread that asks for its thread data as its main thread, and
    // only there may the application object be made later: this must be that thread.
    QThread::currentThread();
    vv::initialiseCodecs(argv[0]);

    QStringList files;
    if (!collect(o, files))
        return 2;

    const int threads = std::max(1, std::min<int>(o.threads > 0 ? o.threads : QThread::idealThreadCount(),
                                                  int(std::max<qsizetype>(1, files.size()))));
    Run run(std::size_t(files.size()));
    // Never destroyed: its teardown loads the whole font configuration only to release it
    // again, a tenth of a second that belongs to no engine path.
    const std::function<bool()> makeGui = [argv] {
        static int qtArgc = 1;
        new QGuiApplication(qtArgc, argv);
        return true;
    };
    if (o.guiFirst)
        makeGui();   // the engine finds it and needs no provider
    else
        vv::setFontProvider([&run] { return run.needGui(); });
    std::atomic<qsizetype> next{0};
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (qsizetype i; (i = next.fetch_add(1)) < files.size();) {
                run.beginFile();
                Result r;
                try {
                    r = runOne(o, files[i]);
                } catch (const std::exception& e) {
                    r = failed(QString::fromUtf8(e.what()));
                }
                run.endFile(std::size_t(i), std::move(r));
            }
        });
    }

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    qsizetype failures = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Result r = run.take(std::size_t(i), makeGui);
        if (!r.ok)
            ++failures;
        const QByteArray line = QFile::encodeName(files[i]) + '\t' + r.text + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    }
    for (std::thread& t : pool)
        t.join();
    vv::setFontProvider({});

    std::printf("total\t%lld files, %lld failed, %lld ms, %d threads\n", (long long)files.size(),
                (long long)failures, (long long)wall.elapsed(), threads);
    std::fflush(stdout);
    // A file that fails is a result, not an error of the tool. Everything is written: the static
    // objects of the libraries (the toolkit's, ICU's) need no tearing down on the way out.
    std::_Exit(0);
}
