#include "Prefetch.h"

#include "Decode.h"
#include "FileIdentity.h"
#include "PixelOps.h"

#include <QFileInfo>
#include <QDateTime>
#include <QSet>
#include <QThreadPool>

namespace vv {

QSize viewSize(const ImageInfo& info, QSize box, float zoom, bool stretch)
{
    if (stretch)
        return box;
    const long long w = roundHalfEven(float(info.width) * zoom);
    const long long h = roundHalfEven(float(info.height) * zoom);
    if (w <= 0 || h <= 0 || box.isEmpty())
        return {};
    return fitSize(w, h, box.width(), box.height());
}

namespace {

DecodeRequest decodeRequestFor(const ViewRequest& request, bool paneSizeOnly)
{
    DecodeRequest decode;
    decode.cover = request.box;
    decode.jpeg = request.jpeg;
    if (paneSizeOnly)
        decode.fullUpTo = 0;
    return decode;
}

// The decoded picture scaled to the size it is shown at.
PreparedPicture finishPreparing(PreparedPicture out, const ViewRequest& request)
{
    if (out.decoded.image.isNull())
        return out;
    out.shownSize = viewSize(out.decoded.info, request.box, request.zoom, request.stretch);
    if (!out.shownSize.isEmpty())
        out.shown = scaledTo(out.decoded.image, out.shownSize.width(), out.shownSize.height());
    return out;
}

PreparedPicture prepareWithin(const ViewRequest& request, bool paneSizeOnly, const BudgetedDecode& within)
{
    PreparedPicture out;
    out.decoded = decodeFile(request.path, decodeRequestFor(request, paneSizeOnly), within, &out.error);
    return finishPreparing(std::move(out), request);
}

} // namespace

PreparedPicture preparePicture(const ViewRequest& request, bool paneSizeOnly)
{
    PreparedPicture out;
    out.decoded = decodeFile(request.path, decodeRequestFor(request, paneSizeOnly), &out.error);
    return finishPreparing(std::move(out), request);
}

Prefetcher::Prefetcher(int threads, DecodeBudget* budget)
    : budget_(budget ? budget : &programDecodeBudget())
    , pool_(new QThreadPool)
{
    // Leave one core to the window; two workers at least, so both neighbours progress.
    pool_->setMaxThreadCount(threads > 0 ? threads : std::max(2, QThread::idealThreadCount() - 1));
}

Prefetcher::~Prefetcher()
{
    stopping_.store(true);
    pool_->clear();
    budget_->wake();
    pool_->waitForDone();
    delete pool_;
}

QString Prefetcher::keyOf(const ViewRequest& r)
{
    // The file's size and time are part of the key, so a changed file is prepared afresh.
    const QFileInfo fi(r.path);
    const JpegDecodeOptions& j = r.jpeg;
    QStringList parts{r.path, QString::number(r.box.width()), QString::number(r.box.height()),
                      QString::number(double(r.zoom)), QString::number(int(r.stretch)),
                      QString::number(int(j.fancyUpsampling)), QString::number(int(j.twoPassQuantize)),
                      QString::number(j.ditherMode), QString::number(j.dctMethod), QString::number(j.ditherMethod),
                      QString::number(fi.size()), QString::number(fi.lastModified().toMSecsSinceEpoch())};
    return parts.join(QLatin1Char('|'));
}

PreparedPicture Prefetcher::get(const ViewRequest& request)
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        job = jobs_.value(keyOf(request));
    }
    if (job) {
        std::unique_lock lock(job->mutex);
        job->done.wait(lock, [&] { return job->finished; });
        if (!job->stopped)
            return job->result;
    }
    // Not prepared ahead: this thread decodes it, its bytes counted in the budget (it is no
    // worker, so it takes no worker's thread).
    return prepareWithin(request, false, BudgetedDecode{*budget_, 0, {}, nullptr});
}

void Prefetcher::prefetch(const ViewRequest& request)
{
    const QString key = keyOf(request);
    auto job = std::make_shared<Job>();
    job->path = request.path;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.contains(key))
            return;
        jobs_.insert(key, job);
    }
    pool_->start([this, job, request] {
        const auto unwanted = [this, job] { return job->dropped.load() || stopping_.load(); };
        PreparedPicture result;
        bool stopped = unwanted();
        if (!stopped) {
            result = prepareWithin(request, true, BudgetedDecode{*budget_, 1, unwanted, nullptr});
            stopped = result.decoded.image.isNull() && unwanted();
        }
        std::lock_guard lock(job->mutex);
        job->result = std::move(result);
        job->stopped = stopped;
        job->finished = true;
        job->done.notify_all();
    });
}

void Prefetcher::keepOnly(const QList<ViewRequest>& wanted)
{
    QSet<QString> keep;
    for (const ViewRequest& r : wanted)
        keep.insert(keyOf(r));
    bool dropped = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (!keep.contains(it.key())) {
                // A running job keeps its own reference and ends quietly; one still waiting for
                // the budget gives up its place.
                it.value()->dropped.store(true);
                it = jobs_.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
    if (dropped)
        budget_->wake();
}

void Prefetcher::clear()
{
    keepOnly({});
}

void Prefetcher::forget(const QString& path)
{
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (isSameFile(it.value()->path, path))
            it = jobs_.erase(it);
        else
            ++it;
    }
}

void Prefetcher::stop()
{
    stopping_.store(true);
    pool_->clear();
    budget_->wake(); // jobs waiting for their share stop waiting
    pool_->waitForDone();
    stopping_.store(false);
    // A job dropped before it started never finishes, and one stopped while it waited prepared
    // nothing: forget both, so a later get() prepares the picture itself.
    std::lock_guard lock(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        std::lock_guard jobLock(it.value()->mutex);
        if (it.value()->finished && !it.value()->stopped)
            ++it;
        else
            it = jobs_.erase(it);
    }
}

} // namespace vv
