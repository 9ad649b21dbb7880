#include "StatisticsScan.h"

#include "ReportFiles.h"

#include "Decode.h"
#include "Formatting.h"
#include "Paths.h"
#include "preferences/PreferenceValues.h"

#include "measure/MeasureMany.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace vv::stats {

int fileTypeOf(const QString& path)
{
    // Blanks only, as the old trim took them; a tab or line break belongs to the name.
    qsizetype first = 0, last = path.size();
    while (first < last && path[first] == QLatin1Char(' '))
        ++first;
    while (last > first && path[last - 1] == QLatin1Char(' '))
        --last;
    const QStringView name = QStringView(path).mid(first, last - first);
    // ".ART" ... ".WPG", then the spellings that count as JPG and TIF.
    static const std::vector<std::pair<QString, int>> endings = [] {
        std::vector<std::pair<QString, int>> list;
        for (int k = 1; k <= kFileTypeCount; ++k)
            list.emplace_back(PreferenceValues::fileTypeExtension(k), k);
        constexpr int jpg = 13, tif = 27;
        list.emplace_back(QStringLiteral(".JPE"), jpg);
        list.emplace_back(QStringLiteral(".JPEG"), jpg);
        list.emplace_back(QStringLiteral(".TIFF"), tif);
        return list;
    }();
    for (const auto& [ending, type] : endings) {
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return type;
    }
    return 0;
}

ColourClass colourClassOf(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return Colours2;
    case 4: return Colours16;
    case 8: return Colours256;
    case 16: return Colours64K;
    case 24: return Colours167M;
    default: return ColoursUnknown; // 2-bit, 32-bit, deeper, and nothing measured
    }
}

SizeClass sizeClassOf(qint64 bytes)
{
    if (bytes <= 0)
        return SizeZero;
    if (bytes <= 100000)
        return Size100;
    if (bytes <= 200000)
        return Size200;
    if (bytes <= 300000)
        return Size300;
    if (bytes <= 400000)
        return Size400;
    return SizeAbove400;
}

QString blankForm(qint64 n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString groupedText(qint64 n)
{
    return fileSizeText(n);
}

EntryRecord makeEntryRecord(int index, const QString& path, const ImageInfo& measured, qint64 size)
{
    EntryRecord r;
    r.index = index;
    r.path = path;
    SplitPath(path, r.drive, r.folder, r.fileName);
    if (measured.bitsPerPixel != 0)
        r.depthText = QString::number(measured.bitsPerPixel) + QStringLiteral(" bpp");
    if (measured.width != 0 && measured.height != 0)
        r.dimensionText = QStringLiteral("%1 x %2").arg(measured.width).arg(measured.height);
    r.sizeText = groupedText(size);
    return r;
}

ScanOptions ScanOptions::fromPreferences(const PreferenceValues& values)
{
    ScanOptions o;
    o.countTypes = values.chkCountFileTypes == 1;
    o.countSizes = values.chkCountFileSize == 1;
    o.countDepths = values.chkCountFileColorDepth == 1;
    return o;
}

int ScanCounts::typeTotal() const
{
    return std::accumulate(types.begin(), types.end(), 0);
}

int ScanCounts::colourTotal() const
{
    return std::accumulate(colours.begin(), colours.end(), 0);
}

int ScanCounts::sizeTotal() const
{
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

MeasureFunction headerMeasure()
{
    return [](const QString& path) { return measureFile(path); };
}

EntryFacts probeEntry(const QString& path, const ScanOptions& options, const MeasureFunction& measure)
{
    EntryFacts facts;
    if (options.countDepths) {
        facts.measured = measure(path);
        // A header that cannot be read counts as nothing measured: 0 x 0 at depth 0.
        if (!facts.measured.isValid())
            facts.measured = ImageInfo();
    }
    if (options.countSizes && FileExists(path))
        facts.size = QFileInfo(path).size();
    return facts;
}

EntryFacts probeEntry(const QString& path, const ScanOptions& options, measure::MeasureSession& session)
{
    EntryFacts facts;
    measure::FileFacts found;
    if (options.countDepths) {
        facts.measured = measureFile(session, path, nullptr, &found);
        if (!facts.measured.isValid())
            facts.measured = ImageInfo();
    } else if (options.countSizes) {
        found = session.facts(QFile::encodeName(path).constData());
    }
    // As FileExists() takes it: a regular file whose name is not hidden.
    const qsizetype name = path.lastIndexOf(QLatin1Char('/')) + 1;
    if (options.countSizes && found.regular && !(name < path.size() && path[name] == QLatin1Char('.')))
        facts.size = qint64(found.size);
    return facts;
}

namespace {

// One entry as the scan takes it: what its file gave, and its record and type, all made off the
// scan's thread when readers work ahead.
struct Prepared {
    EntryFacts facts;
    EntryRecord record;
    int type = 0;
    ReportPieces pieces;
};

void prepare(Prepared& p, int index, const QString& path, bool reportPieces)
{
    p.record = makeEntryRecord(index, path, p.facts.measured, p.facts.size);
    p.type = fileTypeOf(path);
    if (reportPieces)
        p.pieces = {textRecord(p.record), htmlBlock(p.record)};
}

} // namespace

// Workers that probe the entries in list order, ahead of the one the scan takes next. Reading
// the files is most of a scan's time, and the engine's measuring is safe on any thread; the
// entry's record is made there too, so the scan's own thread only counts and hands it on.
class FactsAhead {
public:
    using Probe = std::function<EntryFacts(const QString& path)>;
    FactsAhead(const QStringList& entries, Probe probe, bool reportPieces, int threads)
        : entries_(entries)
        , probe_(std::move(probe))
        , reportPieces_(reportPieces)
        , prepared_(std::size_t(entries.size()))
        , ready_(std::size_t(entries.size()), 0)
    {
        for (int t = 0; t < threads; ++t)
            workers_.emplace_back([this] { work(); });
    }

    ~FactsAhead()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        room_.notify_all();
        for (std::thread& w : workers_)
            w.join();
    }

    Prepared take(int i)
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
        return std::move(prepared_[at]);
    }

private:
    // How far the workers may run ahead of the scan: a scan that waits (its report window open)
    // does not make them read the whole list meanwhile.
    static constexpr int kWindow = 1024;
    // Entries a worker takes at a time: few enough that the workers finish together.
    static constexpr int kBatch = 8;

    void work()
    {
        for (;;) {
            int first, end;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stop_ || next_ >= entries_.size() || next_ < wanted_ + kWindow; });
                if (stop_ || next_ >= entries_.size())
                    return;
                first = next_;
                end = std::min<int>({int(entries_.size()), first + kBatch, wanted_ + kWindow});
                next_ = end;
            }
            for (int i = first; i < end; ++i) {
                Prepared& p = prepared_[std::size_t(i)];
                const QString& path = entries_[i];
                p.facts = probe_(path);
                prepare(p, i, path, reportPieces_);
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

    const QStringList entries_;
    const Probe probe_;
    const bool reportPieces_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable done_;
    std::vector<Prepared> prepared_;
    std::vector<char> ready_;
    int next_ = 0;
    int wanted_ = 0;
    bool waiting_ = false;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

int StatisticsScan::defaultThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

StatisticsScan::StatisticsScan(QStringList entries, ScanOptions options, MeasureFunction measure, int threads,
                               bool reportPieces)
    : entries_(std::move(entries))
    , options_(options)
    , reportPieces_(reportPieces)
    , measure_(std::move(measure))
{
    if (!measure_)
        session_ = std::make_unique<measure::MeasureSession>();
    // Only measuring and sizes touch the disk; a list of one entry gains nothing from a worker.
    if (threads > 0 && entries_.size() > 1 && (options_.countDepths || options_.countSizes))
        ahead_ = std::make_unique<FactsAhead>(entries_, [this](const QString& path) { return probe(path); },
                                              reportPieces_, int(std::min<qsizetype>(threads, entries_.size())));
}

StatisticsScan::~StatisticsScan() = default;

EntryFacts StatisticsScan::probe(const QString& path) const
{
    return session_ ? probeEntry(path, options_, *session_) : probeEntry(path, options_, measure_);
}

void StatisticsScan::stopReading()
{
    ahead_.reset();
}

EntryRecord StatisticsScan::next(ReportPieces* pieces)
{
    const int i = position_++;
    Prepared p;
    if (ahead_) {
        p = ahead_->take(i);
    } else {
        p.facts = probe(entries_[i]);
        prepare(p, i, entries_[i], reportPieces_);
    }
    if (pieces)
        *pieces = reportPieces_ ? std::move(p.pieces) : ReportPieces{textRecord(p.record), htmlBlock(p.record)};

    if (options_.countDepths)
        ++counts_.colours[colourClassOf(p.facts.measured.bitsPerPixel)];
    if (options_.countSizes) {
        counts_.totalSize += p.facts.size;
        ++counts_.sizes[sizeClassOf(p.facts.size)];
    }
    if (options_.countTypes && p.type)
        ++counts_.types[p.type];
    return std::move(p.record);
}

int StatisticsScan::progressValue() const
{
    if (position_ == 0)
        return -1;
    if (count() == 1)
        return 100;
    return int(qint64(position_ - 1) * 100 / (count() - 1));
}

} // namespace vv::stats
