#include "FirstPartAhead.h"

#include "Decode.h"
#include "DecodeBudget.h"
#include "ImageEngine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vv {

// One part on its way or held, for one state of the view's picture.
struct FirstPartJob {
    EngineState source; // what it is the part of (read by the worker; let go once it is done)
    JpegDecodeOptions options;
    QRect rect;
    quint64 load = 0;
    EditList edits;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QImage part;
    DecodeBudget::Share room; // the part's room, kept while it is held
    std::atomic<bool> dropped{false};
};

namespace {

// A margin past the screen's free area: the viewer scrolls that far before it needs the whole.
constexpr int kMargin = 120;
constexpr int kStayMs = 150;

QSize defaultPartSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const QSize free = s ? s->availableGeometry().size() : QSize(1920, 1080);
    return free + QSize(kMargin, kMargin);
}

} // namespace

FirstPartAhead::FirstPartAhead(ImageEngine* view, DecodeBudget* budget, QObject* parent)
    : QObject(parent)
    , view_(view)
    , budget_(budget ? budget : &programDecodeBudget())
    , partSize_(defaultPartSize())
    , pool_(new QThreadPool(this))
{
    pool_->setMaxThreadCount(1);
    stay_.setSingleShot(true);
    stay_.setInterval(kStayMs);
    connect(&stay_, &QTimer::timeout, this, &FirstPartAhead::prepare);
    connect(view_, &ImageEngine::Change, this, &FirstPartAhead::viewChanged);
    connect(view_, &QObject::destroyed, this, [this] {
        drop();
        stay_.stop();
        view_ = nullptr;
    });
}

FirstPartAhead::~FirstPartAhead()
{
    drop();
    pool_->waitForDone(); // the worker reads the codecs, which go with the process
}

void FirstPartAhead::viewChanged()
{
    // Another picture, or the same one edited: what was prepared no longer shows it.
    if (job_ && view_ && job_->load == view_->loadNumber() && job_->edits == view_->edits())
        return;
    drop();
    stay_.start();
}

void FirstPartAhead::drop()
{
    if (!job_)
        return;
    job_->dropped.store(true);
    budget_->wake(); // a worker waiting for room stops waiting
    {
        std::lock_guard lock(job_->mutex);
        job_->part = QImage();
        job_->room.release();
    }
    job_.reset();
}

void FirstPartAhead::prepare()
{
    if (!view_ || job_)
        return;
    const EngineState source = view_->state();
    const JpegDecodeOptions options = view_->jpegDecodeOptions();
    const QRect first = QRect(QPoint(0, 0), partSize_) & QRect(0, 0, source.info.width, source.info.height);
    if (!ImageEngine::wantsFirstPart(source, options, first))
        return; // the viewer has the whole at hand, or nothing to decode a part from
    auto job = std::make_shared<FirstPartJob>();
    job->source = source;
    job->options = options;
    job->rect = first;
    job->load = source.load;
    job->edits = source.edits;
    job_ = job;
    DecodeBudget* budget = budget_;
    pool_->start([job, budget] {
        const auto stopped = [job] { return job->dropped.load(); };
        DecodeBudget::Share room;
        QImage part = stopped() ? QImage()
                                : ImageEngine::decodeFirstPart(job->source, job->options, job->rect,
                                                               BudgetedDecode{*budget, 1, stopped, &room});
        job->source = EngineState(); // the pane's picture is not kept alive by the job
        std::lock_guard lock(job->mutex);
        if (!job->dropped.load()) {
            job->part = std::move(part);
            job->room = std::move(room);
        }
        job->finished = true;
        job->done.notify_all();
    });
}

bool FirstPartAhead::isReady() const
{
    if (!job_)
        return false;
    std::lock_guard lock(job_->mutex);
    return job_->finished && !job_->part.isNull();
}

QImage FirstPartAhead::take(const EngineState& source, const JpegDecodeOptions& options, QRect first, QRect* part)
{
    if (!job_)
        return {};
    const std::shared_ptr<FirstPartJob> job = job_;
    if (job->load != source.load || !(job->edits == source.edits) || !(job->options == options) || !job->rect.contains(first)) {
        drop(); // of no use
        return {};
    }
    std::unique_lock lock(job->mutex);
    job->done.wait(lock, [&] { return job->finished; });
    if (part)
        *part = job->rect;
    // Shared, not copied: the viewer shows these very pixels, and an opening after it closes
    // finds them again.
    return job->part;
}

} // namespace vv
