/*
 * Parses the vv-bench command line into Options, then runs each named file through a caller's
 * function on a pool of threads and prints one line per file in input order. The main thread
 * appends items, first from list files and then from the command line; workers take them in chunks
 * under the mutex. The main thread then waits for each item by index, in order. A command-line
 * name that fails and turns out to be a folder is replaced in place by its sorted files, which are
 * appended and printed recursively. With a GUI maker, a worker inside a file can ask for the GUI
 * application; the main thread makes it once no worker is inside a file, while the others wait at
 * the start of their next file.
 */
#include "BenchRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>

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

// Accepts only a whole decimal string with nothing left over, from 1 to 1 << 20 (1048576): "",
// "0", "12x" and anything larger give nullopt. errno is cleared first so that an overflow is this
// call's own.
std::optional<int> positive(const char* s)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || errno || v <= 0 || v > 1 << 20)
        return std::nullopt;
    return int(v);
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder's files (not hidden ones), and with `recursive` those of its folders too.
void collectFiles(const std::string& dir, bool recursive, std::vector<std::string>& found)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(d)) {
        // This also skips "." and "..", so the recursion never revisits the folder itself or its
        // parent.
        if (e->d_name[0] == '.')
            continue;
        std::string path = dir;
        if (path.empty() || path.back() != '/')
            path += '/';
        path += e->d_name;
        struct stat st {};
        // Entries that cannot be stat'ed, for example ones removed meanwhile, are skipped.
        // Anything that is neither a folder nor a regular file is ignored.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive)
                folders.push_back(std::move(path));
        } else if (S_ISREG(st.st_mode)) {
            found.push_back(std::move(path));
        }
    }
    ::closedir(d);
    // Subfolders are entered only after closedir, so the walk holds one directory handle open at a
    // time.
    for (const std::string& f : folders)
        collectFiles(f, recursive, found);
}

// A folder's files, sorted by name so every run sees the same order.
std::vector<std::string> folderFiles(const std::string& dir, bool recursive)
{
    std::vector<std::string> found;
    collectFiles(dir, recursive, found);
    std::sort(found.begin(), found.end());
    return found;
}

// The cores this process may run on.
int availableCores()
{
    cpu_set_t set;
    // If the affinity cannot be read, the run falls back to a single thread.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

} // namespace

std::optional<Options> parse(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    Options o;
    const std::string mode = argv[1];
    int i = 2;
    o.inputs.reserve(std::size_t(argc));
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
    // After "--", every argument is an input, even one that starts with "--". A repeated --threads
    // keeps its last value; --list may be given several times.
    bool optionsDone = false;
    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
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
            o.lists.emplace_back(argv[++i]);
        } else if (!optionsDone && a == "--recursive") {
            o.recursive = true;
        } else if (!optionsDone && a == "--checksum") {
            o.checksum = true;
        } else if (!optionsDone && a == "--gui-first") {
            o.guiFirst = true;
        } else if (!optionsDone && a.substr(0, 2) == "--") {
            return std::nullopt;
        } else {
            o.inputs.emplace_back(a);
        }
    }
    return o;
}

Result failed(const std::string& error)
{
    return {false, "error: " + (error.empty() ? std::string("unknown") : error)};
}

Runner::Runner(Options options, One one, std::function<bool()> makeGui)
    : options_(std::move(options))
    , one_(std::move(one))
    , makeGui_(std::move(makeGui))
{
    // A thread count of 0, the default, means one thread per core this process may run on.
    maxThreads_ = options_.threads > 0 ? options_.threads : availableCores();
}

Runner::~Runner()
{
    {
        // closed_ is set under the lock so that a worker checking its wait predicate cannot miss
        // it. After run(), workers_ is empty and nothing is joined here.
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
        // Workers never leave before closed_, so this only adds threads. For example, with a limit
        // of 8 and 3 items waiting, 3 start; when a folder later adds 20 items, 5 more start.
        waiting = items_.size() - next_;
    }
    while (workers_.size() < std::size_t(maxThreads_) && workers_.size() < waiting)
        workers_.emplace_back([this] { work(); });
}

// Only the main thread adds items, so it reads the list without the lock.
Runner::Item* Runner::itemAt(std::size_t i)
{
    // A deque leaves existing elements in place on emplace_back, so the pointer stays valid while
    // folders append items.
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
            // Reached past the wait only when items remain or the runner is closed; a worker ends
            // only once no untaken item is left.
            if (next_ >= items_.size())
                return;
            // A few files at a time, so the workers seldom meet at the lock; few enough that they
            // finish together.
            const std::size_t left = items_.size() - next_;
            // For example, with 4 threads: 1000 items left gives 62 per chunk, 10 left gives 1
            // (clamped up from 0), and 100000 left gives 64.
            n = std::clamp<std::size_t>(left / (std::size_t(maxThreads_) * 4), 1, kMostAtOnce);
            first = next_;
            for (std::size_t k = 0; k < n; ++k)
                chunk[k] = &items_[first + k];
            next_ += n;
        }
        for (std::size_t k = 0; k < n; ++k) {
            Item& item = *chunk[k];
            // In the GUI protocol, each file first waits while the application is wanted, then
            // counts itself busy.
            if (makeGui_) {
                std::unique_lock lock(mutex_);
                workWakes_.wait(lock, [&] { return !guiWanted_; });
                ++busy_;
            }
            runItem(item);
            // The main thread, waiting for an item of this chunk, is woken once the chunk is
            // done: a wake-up a file would cost more than measuring one.
            const long long awaited = waitingFor_.load();
            // The item's ready is stored before waitingFor_ is read, and wait() stores waitingFor_
            // before testing ready. So either this worker sees the awaited index, or the main
            // thread already sees the item ready.
            const bool wake = k + 1 == n && awaited >= (long long)first && awaited < (long long)(first + n);
            if (makeGui_ || wake) {
                {
                    std::lock_guard lock(mutex_);
                    // busy_ drops under the lock, and the main thread is woken, because it may be
                    // waiting for busy_ to reach 0 to make the application.
                    if (makeGui_)
                        --busy_;
                }
                mainWakes_.notify_one();
            }
        }
    }
}

void Runner::runItem(Item& item)
{
    Result r;
    try {
        // An exception from the function becomes an ordinary failed line, "error: " plus its
        // message.
        r = one_(item.path);
    } catch (const std::exception& e) {
        r = failed(e.what());
    }
    // A folder fails to open as a file; only then is it looked at as a folder.
    if (!r.ok && item.mayBeFolder && isFolder(item.path))
        item.folder = true;
    item.result = std::move(r);
    // ready is stored last, so a thread that sees it also sees the result and the folder flag.
    item.ready.store(true);
}

bool Runner::needGui()
{
    std::unique_lock lock(mutex_);
    if (!guiMade_) {
        // The asking worker leaves the busy count while it waits, so the main thread can make the
        // application once the other workers are out of their files too. Once made, later calls
        // just return the stored outcome.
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
    // Fast path: a finished item needs no lock.
    if (item->ready.load())
        return *item;
    std::unique_lock lock(mutex_);
    waitingFor_.store((long long)i);
    for (;;) {
        // Wakes for the item itself, or when the application is wanted and no worker is inside a
        // file.
        mainWakes_.wait(lock, [&] { return item->ready.load() || (guiWanted_ && busy_ == 0); });
        if (!item->ready.load() && guiWanted_ && busy_ == 0) {
            // The lock is released while the application is made, which may take a while.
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
    // The index is reset so that no worker wakes the main thread for an item it is no longer
    // waiting on.
    waitingFor_.store(-1);
    return *item;
}

void Runner::print(std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i) {
        Item& item = wait(i);
        // A folder prints no line and is not counted; its files are printed in its place, and an
        // empty folder prints nothing.
        if (item.folder) {
            const std::vector<std::string> files = folderFiles(item.path, options_.recursive);
            std::size_t first;
            {
                std::lock_guard lock(mutex_);
                // Items are appended under the lock, because workers index items_ under it.
                first = items_.size();
                for (const std::string& f : files)
                    items_.emplace_back().path = f;
            }
            workWakes_.notify_all();
            // Workers may be needed now for the first time, when the single input was measured on
            // this thread.
            addWorkers();
            print(first, first + files.size());
            continue;
        }
        ++printed_;
        if (!item.result.ok)
            ++failures_;
        std::fwrite(item.path.data(), 1, item.path.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(item.result.text.data(), 1, item.result.text.size(), stdout);
        std::fputc('\n', stdout);
    }
}

int Runner::run()
{
    const auto started = std::chrono::steady_clock::now();
    for (const std::string& listPath : options_.lists) {
        std::FILE* f = std::fopen(listPath.c_str(), "rb");
        if (!f) {
            // An unreadable list ends the run with status 2 before anything is printed.
            std::fprintf(stderr, "vv-bench: cannot read list %s\n", listPath.c_str());
            return 2;
        }
        char* line = nullptr;
        std::size_t capacity = 0;
        ssize_t n;
        while ((n = ::getline(&line, &capacity, f)) >= 0) {
            // Trailing newline and carriage-return characters are stripped, and empty lines are
            // skipped.
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
                --n;
            if (n > 0)
                items_.emplace_back().path.assign(line, std::size_t(n));
        }
        std::free(line);
        std::fclose(f);
    }
    // Ten thousand names cost an allocation each here, before any worker starts: taken over,
    // not copied.
    for (std::string& in : options_.inputs) {
        Item& item = items_.emplace_back();
        item.path = std::move(in);
        item.mayBeFolder = true;
    }
    options_.inputs.clear();
    // The count of inputs, taken before any folder's files are appended.
    const std::size_t inputs = items_.size();
    // A single name is measured here: a worker thread (its stack, its heap) would cost more
    // than the file. A folder still gets its workers once it is found out. The GUI protocol
    // needs the main thread free, so the engine's modes always use workers.
    if (inputs == 1 && !makeGui_) {
        runItem(items_[0]);
        // next_ is moved past the item so that no worker takes it; addWorkers then finds nothing
        // waiting and starts no thread.
        next_ = 1;
    }
    addWorkers();

    // The 64 KiB buffer is static, so it stays valid for as long as stdout may use it.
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

    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("total\t%lld files, %lld failed, %lld ms, %d threads\n", printed_, failures_, ms,
                std::max(threads, 1));
    std::fflush(stdout);
    return 0;
}

} // namespace bench
