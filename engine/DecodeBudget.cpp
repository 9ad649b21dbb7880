#include "DecodeBudget.h"

#include "ImageTypes.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <utility>

namespace vv {

DecodeBudget::Share& DecodeBudget::Share::operator=(Share&& other) noexcept
{
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        threads_ = std::exchange(other.threads_, 0);
    }
    return *this;
}

void DecodeBudget::Share::release()
{
    DecodeBudget* owner = std::exchange(owner_, nullptr);
    if (!owner)
        return;
    {
        std::lock_guard lock(owner->mutex_);
        owner->bytesInUse_ -= bytes_;
        owner->threadsInUse_ -= threads_;
    }
    owner->changed_.notify_all();
    bytes_ = 0;
    threads_ = 0;
}

qint64 DecodeBudget::defaultBytes()
{
    return kMaxPixels * 4;
}

int DecodeBudget::defaultThreads()
{
    return std::max(1, QThread::idealThreadCount());
}

DecodeBudget::DecodeBudget(qint64 bytes, int threads)
    : totalBytes_(std::max<qint64>(1, bytes))
    , totalThreads_(std::max(1, threads))
{
}

bool DecodeBudget::fits(qint64 bytes, int threads) const
{
    // Whatever is asked for fits an idle budget: that is how a request larger than the whole
    // runs, alone, and while it runs nothing else fits.
    const bool bytesFree = bytesInUse_ == 0 || bytesInUse_ + bytes <= totalBytes_;
    const bool threadsFree = threadsInUse_ == 0 || threadsInUse_ + threads <= totalThreads_;
    return bytesFree && threadsFree;
}

void DecodeBudget::give(qint64 bytes, int threads)
{
    bytesInUse_ += bytes;
    threadsInUse_ += threads;
}

DecodeBudget::Share DecodeBudget::acquire(qint64 bytes, int threads, const std::function<bool()>& stopped)
{
    bytes = std::max<qint64>(0, bytes);
    threads = std::max(0, threads);
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    queue_.push_back(ticket);
    for (;;) {
        if (queue_.front() == ticket && fits(bytes, threads)) {
            queue_.pop_front();
            give(bytes, threads);
            Share share;
            share.owner_ = this;
            share.bytes_ = bytes;
            share.threads_ = threads;
            lock.unlock();
            changed_.notify_all(); // the next in line may fit as well
            return share;
        }
        if (stopped && stopped()) {
            queue_.erase(std::find(queue_.begin(), queue_.end(), ticket));
            lock.unlock();
            changed_.notify_all(); // whoever was behind may be first now
            return {};
        }
        // The time limit only bounds how late a stop condition that nobody announced is seen.
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
}

DecodeBudget::Share DecodeBudget::tryThreads(int threads)
{
    std::lock_guard lock(mutex_);
    const int n = std::min(threads, totalThreads_ - threadsInUse_);
    if (!queue_.empty() || n <= 0)
        return {};
    give(0, n);
    Share share;
    share.owner_ = this;
    share.threads_ = n;
    return share;
}

void DecodeBudget::wake()
{
    {
        std::lock_guard lock(mutex_); // a waiter between its check and its wait still hears this
    }
    changed_.notify_all();
}

qint64 DecodeBudget::bytesInUse() const
{
    std::lock_guard lock(mutex_);
    return bytesInUse_;
}

int DecodeBudget::threadsInUse() const
{
    std::lock_guard lock(mutex_);
    return threadsInUse_;
}

int DecodeBudget::waiting() const
{
    std::lock_guard lock(mutex_);
    return int(queue_.size());
}

DecodeBudget& programDecodeBudget()
{
    // Never destroyed: a worker that outlives the process's static objects may still give its
    // share back.
    static DecodeBudget* const budget = new DecodeBudget;
    return *budget;
}

} // namespace vv
