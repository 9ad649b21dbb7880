#include "BenchRun.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace bench {

void usage()
{
    std::fputs("usage: vv-bench MODE [ARGS] [--threads N] [--recursive] [--list FILE] [--checksum] [--gui-first]\n"
               "                FILE_OR_DIR...\n"
               "modes: info | decode | fit W H | thumb N | step [--pane W H] [--slow-ms N] [--fast-ms N]\n"
               "       | search FOLDER [--types all|default] | stats FILE... | page N FILE...\n"
               "       | convert bmp|jpg [--into DIR] FILE...\n",
               stderr);
}

namespace {

std::optional<int> positive(const char* s)
{
    bool ok = false;
    const int v = QByteArray(s).toInt(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

// A folder's files, sorted by name so every run sees the same order.
QStringList folderFiles(const QString& dir, bool recursive)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        found << it.next();
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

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

QByteArray sizeText(QSize s)
{
    return QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
}

QByteArray storedText(const vv::ImageInfo& info)
{
    return sizeText(QSize(info.width, info.height)) + ' ' + QByteArray::number(info.bitsPerPixel) + "bpp " + info.format;
}

Result failed(const QString& error)
{
    return {false, "error: " + (error.isEmpty() ? QByteArray("unknown") : error.toUtf8())};
}

Runner::Runner(const Options& options, One one, std::function<bool()> makeGui)
    : options_(options)
    , one_(std::move(one))
    , makeGui_(std::move(makeGui))
{
    maxThreads_ = std::max(1, options_.threads > 0 ? options_.threads : QThread::idealThreadCount());
}

Runner::~Runner()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    workWakes_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

// As many workers as there are items waiting, up to the limit.
void Runner::addWorkers()
{
    std::size_t waiting;
    {
        std::lock_guard lock(mutex_);
        waiting = items_.size() - next_;
    }
    while (workers_.size() < std::size_t(maxThreads_) && workers_.size() < waiting)
        workers_.emplace_back([this] { work(); });
}

// Only the main thread adds items, so it reads the list without the lock.
Runner::Item* Runner::itemAt(std::size_t i)
{
    return &items_[i];
}

void Runner::work()
{
    constexpr std::size_t kMostAtOnce = 64;
    Item* chunk[kMostAtOnce];
    for (;;) {
        std::size_t first = 0, n = 0;
        {
            std::unique_lock lock(mutex_);
            workWakes_.wait(lock, [&] { return next_ < items_.size() || closed_; });
            if (next_ >= items_.size())
                return;
            // A few files at a time, so the workers seldom meet at the lock; few enough that they
            // finish together.
            const std::size_t left = items_.size() - next_;
            n = std::clamp<std::size_t>(left / (std::size_t(maxThreads_) * 4), 1, kMostAtOnce);
            first = next_;
            for (std::size_t k = 0; k < n; ++k)
                chunk[k] = &items_[first + k];
            next_ += n;
        }
        for (std::size_t k = 0; k < n; ++k) {
            Item& item = *chunk[k];
            if (makeGui_) {
                std::unique_lock lock(mutex_);
                workWakes_.wait(lock, [&] { return !guiWanted_; });
                ++busy_;
            }
            Result r;
            try {
                r = one_(item.path);
            } catch (const std::exception& e) {
                r = failed(QString::fromUtf8(e.what()));
            }
            // A folder fails to open as a file; only then is it looked at as a folder.
            if (!r.ok && item.mayBeFolder && QFileInfo(item.path).isDir())
                item.folder = true;
            item.result = std::move(r);
            item.ready.store(true);
            // The main thread, waiting for an item of this chunk, is woken once the chunk is
            // done: a wake-up a file would cost more than measuring one.
            const long long awaited = waitingFor_.load();
            const bool wake = k + 1 == n && awaited >= (long long)first && awaited < (long long)(first + n);
            if (makeGui_ || wake) {
                {
                    std::lock_guard lock(mutex_);
                    if (makeGui_)
                        --busy_;
                }
                mainWakes_.notify_one();
            }
        }
    }
}

bool Runner::needGui()
{
    std::unique_lock lock(mutex_);
    if (!guiMade_) {
        guiWanted_ = true;
        --busy_;
        mainWakes_.notify_one();
        workWakes_.wait(lock, [&] { return guiMade_; });
        ++busy_;
    }
    return guiOk_;
}

// The item's result, making the GUI application meanwhile when it is wanted.
Runner::Item& Runner::wait(std::size_t i)
{
    Item* item = itemAt(i);
    if (item->ready.load())
        return *item;
    std::unique_lock lock(mutex_);
    waitingFor_.store((long long)i);
    for (;;) {
        mainWakes_.wait(lock, [&] { return item->ready.load() || (guiWanted_ && busy_ == 0); });
        if (!item->ready.load() && guiWanted_ && busy_ == 0) {
            lock.unlock();
            const bool ok = makeGui_();
            lock.lock();
            guiOk_ = ok;
            guiMade_ = true;
            guiWanted_ = false;
            workWakes_.notify_all();
            continue;
        }
        break;
    }
    waitingFor_.store(-1);
    return *item;
}

void Runner::print(std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        Item& item = wait(i);
        if (item.folder) {
            const QStringList files = folderFiles(item.path, options_.recursive);
            std::size_t first;
            {
                std::lock_guard lock(mutex_);
                first = items_.size();
                for (const QString& f : files)
                    items_.emplace_back().path = f;
            }
            workWakes_.notify_all();
            addWorkers();
            print(first, first + std::size_t(files.size()));
            continue;
        }
        ++printed_;
        if (!item.result.ok)
            ++failures_;
        const QByteArray line = QFile::encodeName(item.path) + '\t' + item.result.text + '\n';
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    }
}

int Runner::run()
{
    QElapsedTimer wall;
    wall.start();
    for (const QString& listPath : options_.lists) {
        QFile f(listPath);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vv-bench: cannot read list %s\n", qPrintable(listPath));
            return 2;
        }
        while (!f.atEnd()) {
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            if (!line.isEmpty())
                items_.emplace_back().path = QFile::decodeName(line);
        }
    }
    for (const QString& in : options_.inputs) {
        Item& item = items_.emplace_back();
        item.path = in;
        item.mayBeFolder = true;
    }
    const std::size_t inputs = items_.size();
    addWorkers();

    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    print(0, inputs);
    const int threads = int(workers_.size());
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    workWakes_.notify_all();
    for (std::thread& t : workers_)
        t.join();
    workers_.clear();

    std::printf("total\t%lld files, %lld failed, %lld ms, %d threads\n", printed_, failures_, (long long)wall.elapsed(),
                std::max(threads, 1));
    std::fflush(stdout);
    return 0;
}

} // namespace bench
