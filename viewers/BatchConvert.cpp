/*
 * Converts a list of picture files to JPEG or BMP, decoding and writing each one on a thread pool
 * while the caller commits the results strictly in list order. The constructor settles what it can
 * up front: a second name of a file already listed becomes ListedTwice, and an entry whose target
 * is any listed file becomes InTheList. commit(i) keeps up to window_ jobs started ahead of entry
 * i, waits for that entry's Job and then commits its uncommitted file or records why it cannot.
 * stop marks the jobs and any waiting entries Stopped and wakes the decode budget, and report
 * lists what was not converted.
 */
#include "BatchConvert.h"

#include "Decode.h"
#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vv {

namespace {

// Workers and stop must use the same budget, so that stop's wake reaches a worker waiting for its
// share.
DecodeBudget& budgetOf(const ConvertSettings& settings)
{
    return settings.budget ? *settings.budget : programDecodeBudget();
}

} // namespace

// Shared by one worker and the thread that commits; the worker sets outcome, reason, file and
// finished under mutex and signals done, and commit reads them once finished is set.
struct BatchConverter::Job {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> stopping{false}; // the run was stopped: a worker waiting for its share gives up
    // stop may set Stopped before the worker ends, and the worker's finish keeps it.
    ConvertOutcome outcome = ConvertOutcome::Waiting;
    QString reason;
    std::unique_ptr<AtomicFile> file; // written, not committed
};

// The extension is ".jpg" for Jpeg and ".bmp" for any other format.
QString convertTargetPath(const QString& source, PictureFormat format, bool convertFolder, const QString& outputFolder)
{
    QString drive, folder, name;
    SplitPath(source, drive, folder, name);
    // An output folder wins over convertFolder, and a trailing slash is added only when it is
    // missing, so "out" and "out/" both give "out/".
    if (!outputFolder.isEmpty())
        folder = outputFolder.endsWith(QLatin1Char('/')) ? outputFolder : outputFolder + QLatin1Char('/');
    else if (convertFolder)
        folder += QStringLiteral("convert/");
    const QString extension = format == PictureFormat::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
    // trimmed strips whitespace from both ends of the whole path.
    return (drive + folder + withoutLastExtension(name) + extension).trimmed();
}

BatchConverter::BatchConverter(const QStringList& sources, const ConvertSettings& settings)
    : settings_(settings)
    , pool_(std::make_unique<QThreadPool>())
{
    // A thread count of 0 or less means the ideal thread count, at least 1.
    const int threads = settings.threads > 0 ? settings.threads : std::max(1, QThread::idealThreadCount());
    pool_->setMaxThreadCount(threads);
    // Enough entries under way to keep every worker busy while the caller commits.
    window_ = threads + 2;

    // The list's files, compared as files: two names of one file (a hard link, the other case of
    // a name on a FAT or SMB mount) are one entry of it.
    platform::FileSet listed;
    std::vector<int> firstEntry; // by member of listed: the entry that added it
    entries_.reserve(size_t(sources.size()));
    // One job slot per entry, empty until the entry is started.
    jobs_.resize(size_t(sources.size()));
    for (const QString& s : sources) {
        ConvertEntry e;
        e.source = s;
        // An index below firstEntry's size means the file was already listed: for sources a, b and
        // a second name of a, the members are 0, 1 and 0, so the third entry is ListedTwice with
        // sameAs 0.
        const int member = listed.insert(s);
        if (member < int(firstEntry.size())) {
            e.outcome = ConvertOutcome::ListedTwice;
            e.sameAs = firstEntry[size_t(member)];
        } else {
            firstEntry.push_back(int(entries_.size()));
        }
        entries_.push_back(e);
    }
    // A second pass, because listed must hold every file first, so a target that is a later
    // entry's source is caught too.
    for (ConvertEntry& e : entries_) {
        e.target = convertTargetPath(e.source, settings.format, settings.convertFolder, settings.outputFolder);
        // A file of the list is never written over (a BMP converted to BMP beside itself, or
        // another entry's source, by any of its names).
        if (e.outcome == ConvertOutcome::Waiting && listed.contains(e.target)) {
            e.outcome = ConvertOutcome::InTheList;
            e.reason = QStringLiteral("its target %1 is a picture of the list").arg(e.target);
        }
    }
}

BatchConverter::~BatchConverter()
{
    stop();
    // Waiting for the pool means no worker still touches a Job when the slots are cleared.
    pool_->waitForDone();
    jobs_.clear(); // uncommitted files are removed here, on the thread that owns them
}

void BatchConverter::stop()
{
    stopped_ = true;
    // clear drops jobs queued but not yet begun; their slots keep Jobs that never finish, and
    // commit after stop does not wait on them because the entries become Stopped below.
    pool_->clear();
    for (size_t i = 0; i < jobs_.size(); ++i) {
        if (!jobs_[i])
            continue;
        std::lock_guard lock(jobs_[i]->mutex);
        jobs_[i]->stopping.store(true);
        if (!jobs_[i]->finished)
            jobs_[i]->outcome = ConvertOutcome::Stopped; // a running worker sees this and writes nothing
    }
    // Wakes any worker blocked on the budget so it sees stopping and gives up.
    budgetOf(settings_).wake();
    // Entries not yet committed, including ones whose job has already finished, become Stopped, so
    // run ends and report leaves them out.
    for (ConvertEntry& e : entries_)
        if (e.outcome == ConvertOutcome::Waiting)
            e.outcome = ConvertOutcome::Stopped;
}

// Runs on a pool thread with its own copies of the entry and settings; each path ends in exactly
// one call to finish.
void BatchConverter::prepare(Job& job, const ConvertEntry& entry, const ConvertSettings& settings)
{
    // The file is stored even after a stop, so that it is removed on the owning thread rather than
    // here.
    auto finish = [&job](ConvertOutcome outcome, const QString& reason, std::unique_ptr<AtomicFile> file) {
        std::lock_guard lock(job.mutex);
        if (job.outcome != ConvertOutcome::Stopped) {
            job.outcome = outcome;
            job.reason = reason;
        }
        job.file = std::move(file); // dropped by the owning thread when the run was stopped
        job.finished = true;
        job.done.notify_all();
    };
    // A job that stop reached before it began does no work at all.
    bool stopped = false;
    {
        std::lock_guard lock(job.mutex);
        stopped = job.outcome == ConvertOutcome::Stopped;
    }
    if (stopped)
        return finish(ConvertOutcome::Stopped, {}, nullptr);
    if (!FileExists(entry.source))
        return finish(ConvertOutcome::Missing, QStringLiteral("the file is not there"), nullptr);
    DecodeRequest request;
    request.jpeg = settings.decode;
    QString error;
    // The share stays held until the picture is written: the full-size pixels live until then.
    DecodeBudget::Share share;
    // The lambda lets the decode give up waiting for its budget share once stop has set stopping.
    const Decoded decoded = decodeFile(entry.source, request,
                                       BudgetedDecode{budgetOf(settings), 1, [&job] { return job.stopping.load(); }, &share},
                                       &error);
    // A failed decode after a stop counts as Stopped, not Unreadable.
    if (decoded.image.isNull() && job.stopping.load())
        return finish(ConvertOutcome::Stopped, {}, nullptr);
    if (decoded.image.isNull())
        return finish(ConvertOutcome::Unreadable,
                      error.isEmpty() ? QStringLiteral("it cannot be read as a picture") : error, nullptr);
    const QString folder = QFileInfo(entry.target).absolutePath();
    // mkdir makes one level only; isDir is checked again after a failed mkdir, so a folder just
    // made by another worker counts as made.
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder) && !QFileInfo(folder).isDir())
        return finish(ConvertOutcome::Failed, QStringLiteral("the folder %1 cannot be made").arg(folder), nullptr);
    // Written but not committed: commit makes it final on the owning thread, in list order.
    std::unique_ptr<AtomicFile> file =
        writePictureUncommitted(decoded.image, entry.target, settings.format, settings.save, &error);
    if (!file)
        return finish(ConvertOutcome::Failed, fileAndReason(entry.target, error), nullptr);
    finish(ConvertOutcome::Converted, {}, std::move(file));
}

void BatchConverter::startJobs(int upTo)
{
    upTo = std::min(upTo, count());
    // started_ moves past entries already decided without giving them a job, and no new job starts
    // after a stop.
    for (; started_ < upTo && !stopped_; ++started_) {
        const ConvertEntry& e = entries_[size_t(started_)];
        if (e.outcome != ConvertOutcome::Waiting)
            continue; // decided already: nothing to prepare
        auto job = std::make_shared<Job>();
        jobs_[size_t(started_)] = job;
        pool_->start([job, e, settings = settings_] { prepare(*job, e, settings); });
    }
}

bool BatchConverter::commit(int i, const std::function<bool()>& keepWaiting)
{
    if (i < 0 || i >= count())
        return false;
    ConvertEntry& e = entries_[size_t(i)];
    // Jobs are started before entry i is checked, so even an entry that needs no work keeps the
    // window full.
    startJobs(i + window_);
    // Already decided (ListedTwice, InTheList, Stopped or committed before) returns false, so a
    // second commit of the same entry does nothing.
    if (e.outcome != ConvertOutcome::Waiting)
        return false;
    const std::shared_ptr<Job> job = jobs_[size_t(i)];
    if (!job)
        return false;
    {
        std::unique_lock lock(job->mutex);
        while (!job->finished) {
            // With keepWaiting, the wait wakes every 10 ms and calls keepWaiting with the lock
            // released; a false answer stops the whole run.
            if (keepWaiting) {
                job->done.wait_for(lock, std::chrono::milliseconds(10));
                if (job->finished)
                    break;
                lock.unlock();
                const bool go = keepWaiting();
                lock.lock();
                if (!go) {
                    lock.unlock();
                    stop();
                    return false;
                }
            } else {
                job->done.wait(lock);
            }
        }
    }
    // The slot is freed; the local shared pointer keeps the Job alive until this method ends.
    jobs_[size_t(i)].reset();
    e.outcome = job->outcome;
    e.reason = job->reason;
    if (e.outcome == ConvertOutcome::Converted) {
        QString error;
        if (written_.contains(e.target)) {
            // Two sources that meet in one target: the first one's picture stays.
            e.outcome = ConvertOutcome::SameTarget;
            e.reason = QStringLiteral("its target %1 was written from an earlier entry").arg(e.target);
        } else if (!commitPicture(*job->file, &error)) {
            e.outcome = ConvertOutcome::Failed;
            e.reason = fileAndReason(e.target, error);
        } else {
            // Only a committed target is recorded, so after a failed commit a later entry with the
            // same target may still be written.
            written_.insert(e.target);
        }
    }
    job->file.reset(); // an uncommitted file is removed
    // Refills the window so it reaches window_ entries past the one just committed.
    startJobs(i + 1 + window_);
    return e.outcome == ConvertOutcome::Converted;
}

void BatchConverter::run()
{
    // Commits in list order, blocking on each entry with no keepWaiting, until the end or a stop.
    for (int i = 0; i < count() && !stopped_; ++i)
        commit(i);
}

int BatchConverter::convertedCount() const
{
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [](const ConvertEntry& e) { return e.outcome == ConvertOutcome::Converted; }));
}

QString BatchConverter::report() const
{
    // Each part shows at most 30 lines, e.g. 45 failures give 30 lines and "... and 15 more.".
    constexpr int kMaxLines = 30;
    // One part of the message: its heading, then one line per entry, at most kMaxLines.
    struct Part {
        QStringList lines;
        int left = 0;
        void add(const QString& line)
        {
            if (lines.size() < kMaxLines)
                lines << line;
            else
                ++left;
        }
        QString text(const QString& heading) const
        {
            if (lines.isEmpty())
                return {};
            QString out = heading + lines.join(QLatin1Char('\n'));
            if (left > 0)
                out += QStringLiteral("\n... and %1 more.").arg(left);
            return out;
        }
    };
    Part notConverted, listedTwice;
    for (const ConvertEntry& e : entries_) {
        // A repeat is reported under listedTwice when its first entry was converted, with the
        // failures when that entry was decided otherwise, and not at all when it was stopped or
        // never reached.
        if (e.outcome == ConvertOutcome::ListedTwice) {
            const ConvertEntry& first = entries_[size_t(e.sameAs)];
            // Entries are numbered from 1, so sameAs 0 reads "entry 1"; the first entry's name is
            // added only when it is spelled differently.
            const QString line = e.source + QStringLiteral(" - the same file as entry %1").arg(e.sameAs + 1)
                                 + (first.source == e.source ? QString() : QStringLiteral(", ") + first.source);
            if (first.outcome == ConvertOutcome::Converted)
                listedTwice.add(line);
            else if (first.outcome != ConvertOutcome::Stopped && first.outcome != ConvertOutcome::Waiting)
                notConverted.add(line + QStringLiteral(", which was not converted"));
            continue;
        }
        if (e.outcome == ConvertOutcome::Converted || e.outcome == ConvertOutcome::Stopped
            || e.outcome == ConvertOutcome::Waiting)
            continue;
        notConverted.add(e.source + QStringLiteral(" - ") + e.reason);
    }
    QStringList parts;
    // Empty parts are skipped and the rest are separated by a blank line; with nothing to report
    // the result is an empty string.
    for (const QString& part : {notConverted.text(QStringLiteral("These pictures were not converted:\n")),
                                listedTwice.text(QStringLiteral("These pictures are listed twice and were converted once:\n"))})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace vv
