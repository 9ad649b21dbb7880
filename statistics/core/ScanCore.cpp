#include "ScanCore.h"

#include "measure/MeasureMany.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sched.h>
#include <thread>

namespace vv::stats {

ScanFacts probeEntry(const std::string& path, const ScanOptions& options, measure::MeasureSession& session)
{
    ScanFacts facts;
    measure::FileFacts found;
    if (options.countDepths) {
        const HeaderInfo info = session.measure(path.c_str(), nullptr, &found);
        // A header that cannot be read counts as nothing measured: 0 x 0 at depth 0.
        if (info.isValid()) {
            facts.width = info.width;
            facts.height = info.height;
            facts.bitsPerPixel = info.bitsPerPixel;
        }
    } else if (options.countSizes) {
        found = session.facts(path.c_str());
    }
    // As the rest of the program takes a file to exist: a regular file whose name is not hidden.
    const std::size_t name = path.rfind('/') + 1; // 0 without a "/"
    if (options.countSizes && found.regular && !(name < path.size() && path[name] == '.'))
        facts.size = static_cast<long long>(found.size);
    return facts;
}

int defaultScanThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cpus = CPU_COUNT(&set);
    if (cpus <= 0)
        cpus = int(std::thread::hardware_concurrency());
    return std::clamp(cpus, 1, 4);
}

// One entry as the scan takes it: what its file gave, and its texts, type and report bytes, all
// made off the scan's thread when readers work ahead.
struct ScanCore::Prepared {
    ScanFacts facts;
    EntryTexts texts;
    int type = 0;
    ReportBytes bytes;
};

void ScanCore::prepare(Prepared& p, int index) const
{
    const std::string& path = pathAt(index);
    p.facts = probe(index);
    p.texts = makeEntryTexts(index, path, p.facts, setup_.groupSeparator);
    p.type = fileTypeOf(path);
    if (setup_.reportBytes)
        p.bytes = reportBytes(p.texts);
}

// Workers that prepare the entries in list order, ahead of the one the scan takes next. Reading
// the files is most of a scan's time, and measuring is safe on any thread; the entry's texts and
// report bytes are made there too, so the scan's own thread only counts and hands them on.
class FactsAhead {
public:
    FactsAhead(const ScanCore& scan, int threads)
        : scan_(scan)
        , count_(scan.count())
        , slots_(new Slot[std::size_t(std::min(count_, kWindow))])
        , ready_(std::size_t(count_), 0)
    {
        // A thread takes a good part of a millisecond to start here: the scan's thread starts one,
        // which starts the others before it reads.
        workers_.reserve(std::size_t(threads));
        first_ = std::thread([this, threads] {
            for (int t = 1; t < threads; ++t) {
                {
                    std::lock_guard lock(mutex_);
                    if (stop_)
                        break;
                }
                workers_.emplace_back([this] { work(); });
            }
            work();
        });
    }

    ~FactsAhead()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        first_.join(); // after it, no other worker starts
        for (std::thread& w : workers_)
            w.join();
        for (int i = taken_; i < count_; ++i)
            if (ready_[std::size_t(i)])
                slot(i).~Prepared();
    }

    ScanCore::Prepared take(int i)
    {
        const std::size_t at = std::size_t(i);
        // Readiness is published with release order, so a ready entry is taken without the lock.
        if (!std::atomic_ref<char>(ready_[at]).load(std::memory_order_acquire)) {
            std::unique_lock lock(mutex_);
            wanted_ = i;
            room_.notify_all();
            waiting_ = true;
            done_.wait(lock, [&] { return std::atomic_ref<char>(ready_[at]).load(std::memory_order_acquire) != 0; });
            waiting_ = false;
        } else if (i % 32 == 0) {
            // Waking the readers at every entry would cost more than their reading; they get
            // room in steps, and whenever the scan has to wait for them.
            std::lock_guard lock(mutex_);
            wanted_ = i;
            room_.notify_all();
        }
        ScanCore::Prepared& p = slot(i);
        ScanCore::Prepared out = std::move(p);
        p.~Prepared();
        taken_ = i + 1;
        return out;
    }

private:
    // How far the workers may run ahead of the scan: a scan that waits (its report window open)
    // does not make them read the whole list meanwhile. A few hundred keep them busy, and keep
    // the memory of the entries in hand small (fresh memory costs a page fault every few entries).
    static constexpr int kWindow = 256;
    // Entries a worker takes at a time: few enough that the workers finish together.
    static constexpr int kBatch = 8;

    void work()
    {
        for (;;) {
            int first, end;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < wanted_ + kWindow; });
                if (stop_ || next_ >= count_)
                    return;
                first = next_;
                end = std::min({count_, first + kBatch, wanted_ + kWindow});
                next_ = end;
            }
            for (int i = first; i < end; ++i) {
                scan_.prepare(*new (&slots_[std::size_t(i % kWindow)]) ScanCore::Prepared, i);
                std::atomic_ref<char>(ready_[std::size_t(i)]).store(1, std::memory_order_release);
            }
            bool wake;
            {
                std::lock_guard lock(mutex_);
                wake = waiting_;
            }
            if (wake)
                done_.notify_all();
        }
    }

    // Room for the entries within reach of the workers, in turn: entry i lies in slot i % kWindow,
    // which entry i - kWindow has left (it was taken before the workers may reach i). Made by the
    // worker that prepares the entry: memory touched first at once would cost the scan's start.
    struct Slot {
        alignas(ScanCore::Prepared) unsigned char bytes[sizeof(ScanCore::Prepared)];
    };
    ScanCore::Prepared& slot(int i)
    {
        return *std::launder(reinterpret_cast<ScanCore::Prepared*>(&slots_[std::size_t(i % kWindow)]));
    }

    const ScanCore& scan_;
    const int count_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable done_;
    std::unique_ptr<Slot[]> slots_;
    std::vector<char> ready_;
    int taken_ = 0; // entries before it were taken (the scan's thread alone)
    int next_ = 0;
    int wanted_ = 0;
    bool waiting_ = false;
    bool stop_ = false;
    std::vector<std::thread> workers_; // first_'s alone until it is joined
    std::thread first_;                 // last: it starts at once
};

ScanCore::ScanCore(Setup setup)
    : setup_(std::move(setup))
{
    if (!setup_.probe)
        session_ = std::make_unique<measure::MeasureSession>();
    // Only measuring and sizes touch the disk; a list of one entry gains nothing from a worker.
    const ScanOptions& o = setup_.options;
    if (setup_.threads > 0 && count() > 1 && (o.countDepths || o.countSizes))
        ahead_ = std::make_unique<FactsAhead>(*this, std::min(setup_.threads, count()));
}

ScanCore::~ScanCore() = default;

ScanFacts ScanCore::probe(int index) const
{
    if (!setup_.options.countDepths && !setup_.options.countSizes)
        return {};
    return session_ ? probeEntry(pathAt(index), setup_.options, *session_) : setup_.probe(index, pathAt(index));
}

void ScanCore::stopReading()
{
    ahead_.reset();
}

EntryTexts ScanCore::next(ReportBytes* bytes, ScanFacts* facts)
{
    const int i = position_++;
    Prepared p;
    if (ahead_)
        p = ahead_->take(i);
    else
        prepare(p, i);
    if (bytes)
        *bytes = setup_.reportBytes ? std::move(p.bytes) : reportBytes(p.texts);
    if (facts)
        *facts = p.facts;

    const ScanOptions& o = setup_.options;
    if (o.countDepths)
        ++counts_.colours[colourClassOf(p.facts.bitsPerPixel)];
    if (o.countSizes) {
        counts_.totalSize += p.facts.size;
        ++counts_.sizes[sizeClassOf(p.facts.size)];
    }
    if (o.countTypes && p.type)
        ++counts_.types[std::size_t(p.type)];
    return std::move(p.texts);
}

int ScanCore::progressValue() const
{
    if (position_ == 0)
        return -1;
    if (count() == 1)
        return 100;
    return int((long long)(position_ - 1) * 100 / (count() - 1));
}

} // namespace vv::stats
