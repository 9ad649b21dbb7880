#include "ReportOutput.h"

#include "ReportText.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

namespace vv::stats {

namespace {

std::string reasonOf(int error)
{
    const std::string words = writing::errorWords(error);
    return words.empty() || words == "Unknown error" ? std::string("the file could not be written") : words;
}

} // namespace

// The HTML report's own thread: it replaces the report, then writes each block handed over, one
// write each, in order. The scan's thread hands over without waiting; this one waits a moment
// for the next block before it sleeps, so that handing over rarely costs a wake-up.
class ReportOutput::Aside {
public:
    explicit Aside(ReportOutput& out)
        : out_(out)
        , thread_([this] { run(); })
    {
    }

    void push(std::string bytes)
    {
        bool wake;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(bytes));
            wake = sleeping_;
        }
        work_.store(true, std::memory_order_release);
        if (wake)
            more_.notify_one();
    }

    // Writes what was handed over, the tail too when asked, and ends the thread.
    void end(bool tail)
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            tail_ = tail;
        }
        work_.store(true, std::memory_order_release);
        more_.notify_one();
        thread_.join();
    }

private:
    void run()
    {
        out_.start(out_.html_, htmlHeadText());
        std::deque<std::string> batch;
        for (;;) {
            bool ending;
            {
                std::unique_lock lock(mutex_);
                if (queue_.empty() && !ending_) {
                    lock.unlock();
                    for (int spin = 0; spin < 4000 && !work_.load(std::memory_order_acquire); ++spin)
                        std::this_thread::yield();
                    lock.lock();
                    sleeping_ = true;
                    more_.wait(lock, [&] { return !queue_.empty() || ending_; });
                    sleeping_ = false;
                }
                batch.swap(queue_);
                work_.store(false, std::memory_order_relaxed);
                ending = ending_;
            }
            for (const std::string& bytes : batch)
                out_.append(out_.html_, bytes);
            batch.clear();
            if (ending) {
                if (tail_)
                    out_.append(out_.html_, htmlTailText());
                out_.html_.file.close();
                return;
            }
        }
    }

    ReportOutput& out_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::string> queue_;
    std::atomic<bool> work_{false};
    bool sleeping_ = false;
    bool ending_ = false;
    bool tail_ = false;
    std::thread thread_; // last: it starts at once
};

ReportOutput::ReportOutput(const std::string& folder, bool htmlAside)
    : htmlAside_(htmlAside)
{
    text_.path = folder + kTextReportFile;
    html_.path = folder + kHtmlReportFile;
}

ReportOutput::~ReportOutput()
{
    if (aside_)
        aside_->end(false);
}

void ReportOutput::prepare()
{
    if (aside_) {
        aside_->end(false);
        aside_.reset();
    }
    {
        std::lock_guard lock(failuresMutex_);
        failures_.clear();
    }
    finished_ = false;
    if (htmlAside_)
        aside_ = std::make_unique<Aside>(*this);
    start(text_, {});
    if (!aside_)
        start(html_, htmlHeadText());
}

void ReportOutput::add(std::string_view text, std::string html)
{
    append(text_, text);
    if (aside_)
        aside_->push(std::move(html));
    else
        append(html_, html);
}

void ReportOutput::finish()
{
    if (aside_) {
        aside_->end(!finished_);
        aside_.reset();
    } else if (!finished_) {
        append(html_, htmlTailText());
    }
    finished_ = true;
    text_.file.close();
    html_.file.close();
}

std::vector<ReportOutput::Failure> ReportOutput::failures() const
{
    std::lock_guard lock(failuresMutex_);
    return failures_;
}

void ReportOutput::start(Report& report, std::string_view bytes)
{
    report.failed = false;
    report.file.close();
    // Replaced whole first: an append never lands on an earlier scan's report.
    int error = writing::saveWhole(report.path, bytes.data(), bytes.size());
    if (!error)
        error = report.file.open(report.path);
    if (error)
        fail(report, error);
}

void ReportOutput::append(Report& report, std::string_view bytes)
{
    if (report.failed)
        return;
    if (const int error = report.file.append(bytes.data(), bytes.size()))
        fail(report, error);
}

void ReportOutput::fail(Report& report, int error)
{
    report.failed = true;
    report.file.close();
    std::lock_guard lock(failuresMutex_);
    failures_.push_back({report.path, reasonOf(error)});
}

} // namespace vv::stats
