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

// A moment's wait in a loop that polls, kind to the core's other thread.
inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

// A report's own thread: it replaces the report, then writes each entry handed over, one write
// each, in order. The scan's thread hands over without waiting; this one waits a moment for the
// next entry before it sleeps, so that handing over rarely costs a wake-up.
class ReportOutput::Aside {
public:
    Aside(ReportOutput& out, Report& report, std::string head, std::string tail)
        : out_(out)
        , report_(report)
        , head_(std::move(head))
        , tailBytes_(std::move(tail))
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
        out_.start(report_, head_);
        std::deque<std::string> batch;
        for (;;) {
            bool ending;
            {
                std::unique_lock lock(mutex_);
                if (queue_.empty() && !ending_) {
                    lock.unlock();
                    for (int spin = 0; spin < 400 && !work_.load(std::memory_order_acquire); ++spin)
                        pause();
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
                out_.append(report_, bytes);
            batch.clear();
            if (ending) {
                if (tail_ && !tailBytes_.empty())
                    out_.append(report_, tailBytes_);
                report_.file.close();
                return;
            }
        }
    }

    ReportOutput& out_;
    Report& report_;
    const std::string head_;
    const std::string tailBytes_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<std::string> queue_;
    std::atomic<bool> work_{false};
    bool sleeping_ = false;
    bool ending_ = false;
    bool tail_ = false;
    std::thread thread_; // last: it starts at once
};

ReportOutput::ReportOutput(const std::string& folder, bool aside)
    : aside_(aside)
{
    text_.path = folder + kTextReportFile;
    html_.path = folder + kHtmlReportFile;
}

ReportOutput::~ReportOutput()
{
    endAside(false);
}

void ReportOutput::endAside(bool tail)
{
    if (textAside_)
        textAside_->end(false);
    if (htmlAside_)
        htmlAside_->end(tail);
    textAside_.reset();
    htmlAside_.reset();
}

void ReportOutput::prepare()
{
    endAside(false);
    {
        std::lock_guard lock(failuresMutex_);
        failures_.clear();
    }
    finished_ = false;
    if (aside_) {
        textAside_ = std::make_unique<Aside>(*this, text_, std::string(), std::string());
        htmlAside_ = std::make_unique<Aside>(*this, html_, htmlHeadText(), htmlTailText());
    } else {
        start(text_, {});
        start(html_, htmlHeadText());
    }
}

void ReportOutput::add(std::string text, std::string html)
{
    if (textAside_) {
        textAside_->push(std::move(text));
        htmlAside_->push(std::move(html));
    } else {
        append(text_, text);
        append(html_, html);
    }
}

void ReportOutput::finish()
{
    if (textAside_)
        endAside(!finished_);
    else if (!finished_)
        append(html_, htmlTailText());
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
