#pragma once
// One budget of decoded bytes and worker threads for the paths that decode many pictures at
// once: the main view's decode-ahead, the thumbnail page and batch conversion. Each worker
// asks for what its picture will need before it decodes; a picture that needs more than is
// free waits, and one larger than the whole budget waits until nothing else runs and then runs
// alone. Requests are granted in the order they were made, so a large picture is never passed
// over for ever by a stream of small ones.

#include <QtGlobal>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vv {

class DecodeBudget {
public:
    // What a worker holds while it decodes; handed back when destroyed or released.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept { *this = std::move(other); }
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share() { release(); }

        bool held() const { return owner_ != nullptr; }
        qint64 bytes() const { return bytes_; }
        int threads() const { return threads_; }
        void release();

    private:
        friend class DecodeBudget;
        DecodeBudget* owner_ = nullptr;
        qint64 bytes_ = 0;
        int threads_ = 0;
    };

    // The figures the program runs with: a gigabyte of decoded pixels (the cap of one picture)
    // and one worker per core.
    static qint64 defaultBytes();
    static int defaultThreads();

    explicit DecodeBudget(qint64 bytes = defaultBytes(), int threads = defaultThreads());
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;
    ~DecodeBudget() = default; // every share must be gone first

    // Waits until `bytes` and `threads` are free (a request larger than the whole budget: until
    // nothing is held), in the order of asking, then holds them. `stopped` is asked while
    // waiting (whenever the budget changes, after wake(), and every few milliseconds), with the
    // budget's lock held, so it only reads flags; when it answers true the wait ends with a
    // share that holds nothing.
    Share acquire(qint64 bytes, int threads = 1, const std::function<bool()>& stopped = {});
    // Up to `threads` threads, only as many as are free now and only when nobody waits.
    Share tryThreads(int threads);
    // Has every waiter ask its stop condition again (an owner that cancels its work calls it).
    void wake();

    qint64 totalBytes() const { return totalBytes_; }
    int totalThreads() const { return totalThreads_; }
    qint64 bytesInUse() const;
    int threadsInUse() const;
    int waiting() const;

private:
    bool fits(qint64 bytes, int threads) const;
    void give(qint64 bytes, int threads);

    const qint64 totalBytes_;
    const int totalThreads_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    qint64 bytesInUse_ = 0;
    int threadsInUse_ = 0;
    std::deque<std::uint64_t> queue_; // tickets of the waiters, oldest first
    std::uint64_t nextTicket_ = 0;
};

// The budget shared by the program's decoding workers where no owner hands one over: the main
// view's decode-ahead, the thumbnail viewer and batch conversion are made by windows that have
// none to give yet. Tests and the bench make budgets of their own.
DecodeBudget& programDecodeBudget();

} // namespace vv
